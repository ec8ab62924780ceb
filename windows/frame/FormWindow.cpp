#include "FormWindow.h"

#include "BuiltInPictures.h"
#include "Colour.h"
#include "PictureFiles.h"
#include "ReadAhead.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace tellura {

QSize FormWindow::clientSize(FormSize size) {
    return size == FormSize::Large ? QSize(814, 563) : QSize(749, 472);
}

QRect FormWindow::screenArea(FormSize size) {
    // The background's screen starts at (50, 14); its top and left edges are shaded for 4 pixels under the bezel.
    return size == FormSize::Large ? QRect(QPoint(54, 18), QPoint(699, 523)) : QRect(QPoint(54, 18), QPoint(635, 431));
}

QPoint FormWindow::placeWithin(const QRect& available, const QSize& frameSize) {
    QRect placed(QPoint(0, 0), frameSize);
    placed.moveCenter(available.center());
    // Right and bottom first, so that a window too large for the area ends up with its top-left corner on it.
    placed.moveRight(std::min(placed.right(), available.right()));
    placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    return placed.topLeft();
}

QIcon FormWindow::programIcon() {
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull()) {
        // The icon theme's images, each read as the PNG it is. (Reading tellura.ico instead would have Qt's .ico
        // reader ask every installed image plug-in, and load each with its libraries, about its 256-pixel image.)
        for (const int side : {16, 32, 48, 64, 128, 256})
            icon.addPixmap(
                QPixmap::fromImage(builtInPicture(QStringLiteral(":/assets/icons/tellura-%1.png").arg(side))));
        QGuiApplication::setWindowIcon(icon);
    }
    return icon;
}

FormWindow::FormWindow(const QString& name, FormSize size, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_size(size) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tellura!"));
    // paintEvent covers the whole window, so Qt need not fill it with the background colour first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The icon is the application's (programIcon), which every window shows without setting it itself.
    setFixedSize(clientSize(size));

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(kLightGrey));
    palette.setColor(QPalette::Button, QColor(kLightGrey));
    setPalette(palette);
}

void FormWindow::Unload() {
    close();
}

void FormWindow::paintEvent(QPaintEvent*) {
    if (!m_backgroundTaken) {
        // Read at the first paint, not before: the program's first window takes the picture read meanwhile.
        m_backgroundTaken = true;
        try {
            m_background = QPixmap::fromImage(ReadAhead::background(m_size));
        } catch (const PictureError& error) { // only a broken build lacks it; the window stays grey
            qWarning("%s", qPrintable(error.message()));
        }
    }
    QPainter painter(this);
    // The window paints all of itself (see the constructor): grey where the picture does not reach.
    const QRect pictured = m_background.rect();
    if (!pictured.contains(rect()))
        painter.fillRect(QRegion(rect()).subtracted(pictured).boundingRect(), QColor(kLightGrey));
    painter.drawPixmap(0, 0, m_background);
    if (!m_iconAsked && QGuiApplication::windowIcon().isNull()) {
        // The program's first window: read the icon once this first picture of the window is on the screen.
        m_iconAsked = true;
        QTimer::singleShot(0, this, [] { programIcon(); });
    }
}

void FormWindow::whenShown(std::function<void()> work) {
    if (isVisible())
        work();
    else
        m_whenShown.push_back(std::move(work));
}

void FormWindow::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (!visible || !isVisible())
        return;
    // The work measures captions, and the first paint draws them.
    ReadAhead::fontsReady();
    const std::vector<std::function<void()>> work = std::exchange(m_whenShown, {});
    for (const auto& step : work)
        step();
    if (!m_focusPlaced) {
        m_focusPlaced = true;
        // The first control in tab order takes the keyboard, so that Tab, Return and the arrow keys work at once.
        for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(this) &&
                next->window() == this) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

void FormWindow::placeOnScreen() {
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    // Before the window manager has decorated the window its frame is not known: reckon with a caption bar and a
    // thin border, and place the window again once the real frame is known.
    QSize frameSize = frameGeometry().size();
    if (frameSize == size()) {
        const int border = 4;
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        frameSize += QSize(2 * border, caption + 2 * border);
    }
    // A window's position is that of its frame, whether or not the frame is known yet.
    move(placeWithin(where->availableGeometry(), frameSize));
}

bool FormWindow::event(QEvent* event) {
    // The first move or resize after the window manager framed the window: if the frame reaches past the free
    // area of the screen, place the window once more, now that its whole size is known. Later moves are the user's.
    // (Checked before the event is handled: a deferred delete ends this object there.)
    if (m_placed && !m_framePlaced && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        isVisible() && frameGeometry() != geometry()) {
        m_framePlaced = true;
        const QScreen* where = screen();
        if (where && !where->availableGeometry().contains(frameGeometry()))
            move(placeWithin(where->availableGeometry(), frameGeometry().size()));
    }
    return QWidget::event(event);
}

void FormWindow::showEvent(QShowEvent* event) {
    if (!m_placed) {
        m_placed = true;
        placeOnScreen();
    }
    QWidget::showEvent(event);
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press the focused button, as Space does; buttons outside dialogs leave these keys to us.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace tellura
