#include "FormWindow.h"

#include "BuiltInPictures.h"
#include "Colour.h"
#include "PictureFiles.h"
#include "ReadAhead.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tellura {

namespace {

/// The frame that the window system drew around a window of the program, once one has been seen framed.
QMargins g_seenFrame;

/// A frame at least as large as most desktops draw around a window: a window that fits with it fits.
constexpr QMargins kRoomyFrame(8, 38, 8, 8);

/// The screen where the user works: that of the program's active window, else the one under the mouse pointer.
QScreen* screenForNewWindow() {
    if (const QWidget* active = QApplication::activeWindow(); active && active->screen())
        return active->screen();
    if (QScreen* pointed = QGuiApplication::screenAt(QCursor::pos()))
        return pointed;
    return QGuiApplication::primaryScreen();
}

/// The application's style with the parts it draws at a fixed size (option circles, check boxes, scroll bars, the
/// margins of buttons) at the scale of a window drawn smaller than designed, to go with its smaller boxes and fonts.
class ScaledStyle : public QProxyStyle {
public:
    explicit ScaledStyle(double scale)
        : QProxyStyle(QApplication::style()->name())
        , m_scale(scale) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_RadioButtonLabelSpacing:
        case PM_CheckBoxLabelSpacing:
        case PM_ScrollBarExtent:
        case PM_ScrollBarSliderMin:
        case PM_ButtonMargin:
        case PM_ButtonIconSize:
        case PM_SmallIconSize:
            return std::max(1, qRound(size * m_scale));
        default:
            return size;
        }
    }

private:
    double m_scale;
};

} // namespace

QSize FormWindow::clientSize(FormSize size) {
    return size == FormSize::Large ? QSize(814, 563) : QSize(749, 472);
}

QRect FormWindow::screenArea(FormSize size) {
    // The background's screen starts at (50, 14); its top and left edges are shaded for 4 pixels under the bezel.
    return size == FormSize::Large ? QRect(QPoint(54, 18), QPoint(699, 523)) : QRect(QPoint(54, 18), QPoint(635, 431));
}

QRect FormWindow::screenArea() const {
    // The pixels that lie wholly on the screen once the picture is drawn at the window's scale.
    const QRect designed = screenArea(m_size);
    const auto inner = [this](int from, int to) {
        return std::pair(int(std::ceil(from * m_scale)), int(std::floor((to + 1) * m_scale)) - 1);
    };
    const auto [left, right] = inner(designed.left(), designed.right());
    const auto [top, bottom] = inner(designed.top(), designed.bottom());
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

double FormWindow::fittingScale(const QRect& available, const QSize& client, const QMargins& frame) {
    const QSize room = available.size().shrunkBy(frame);
    if (room.width() >= client.width() && room.height() >= client.height())
        return 1;
    const double scale = std::min(double(room.width()) / client.width(), double(room.height()) / client.height());
    return std::clamp(scale, kSmallestScale, 1.0);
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

FormWindow::FormWindow(const QString& name, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_size(FormSize::Normal) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tellura!"));
    // paintEvent covers the whole window, so Qt need not fill it with the background colour first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The icon is the application's (programIcon), which every window shows without setting it itself.
    if (!parent) {
        // Made on that screen, where placeOnScreen centres it when it is first shown.
        QScreen* where = screenForNewWindow();
        setScreen(where);
        move(where->availableGeometry().topLeft());
    }

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(kLightGrey));
    palette.setColor(QPalette::Button, QColor(kLightGrey));
    setPalette(palette);
}

FormWindow::FormWindow(const QString& name, FormSize size, QWidget* parent)
    : FormWindow(name, parent) {
    m_size = size;
    const QSize client = clientSize(size);
    if (const QScreen* where = screen()) {
        const QRect available = where->availableGeometry();
        // Most windows fit with room to spare whatever the frame; only one that may not asks for its frame.
        m_scale = fittingScale(available, client, kRoomyFrame);
        if (m_scale < 1)
            m_scale = fittingScale(available, client, expectedFrame());
    }
    if (m_scale < 1)
        m_controlStyle = std::make_unique<ScaledStyle>(m_scale);
    setFixedSize(int(client.width() * m_scale), int(client.height() * m_scale));
}

FormWindow::~FormWindow() {
    // The controls go before the style they are drawn with.
    if (m_controlStyle)
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

QMargins FormWindow::expectedFrame() {
    if (!g_seenFrame.isNull())
        return g_seenFrame;
    // Windows knows the frame as soon as the window exists; under X11 it is known only once a window manager has
    // framed a window.
    create();
    const QMargins platform = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    return platform.isNull() ? kRoomyFrame : platform;
}

void FormWindow::Unload() {
    close();
}

void FormWindow::paintEvent(QPaintEvent*) {
    if (!m_backgroundTaken) {
        // Read at the first paint, not before: the program's first window takes the picture read meanwhile.
        m_backgroundTaken = true;
        try {
            QImage picture = ReadAhead::background(m_size);
            if (m_scale != 1) {
                // Drawn once at the window's scale, in the screen's own pixels.
                const qreal ratio = devicePixelRatioF();
                picture = picture.scaled((QSizeF(picture.size()) * m_scale * ratio).toSize(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
                picture.setDevicePixelRatio(ratio);
            }
            m_background = QPixmap::fromImage(picture);
        } catch (const PictureError& error) { // only a broken build lacks it; the window stays grey
            qWarning("%s", qPrintable(error.message()));
        }
    }
    QPainter painter(this);
    // The window paints all of itself (see the constructor): grey where the picture does not reach.
    const QRect pictured(QPoint(0, 0), m_background.deviceIndependentSize().toSize());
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
        const QRect inner = geometry();
        const QRect outer = frameGeometry();
        g_seenFrame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                               outer.bottom() - inner.bottom());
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
