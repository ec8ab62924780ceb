/*
 * Provides the common base for the program's windows. Each window has a fixed client size, a
 * built-in background picture chosen by FormSize, and light-grey palette colours. The window's
 * name becomes its object name, the window deletes itself when closed, and it is centred on its
 * screen the first time it is shown.
 */
#include "FormWindow.h"

#include "Colour.h"
#include "Composer.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QScreen>

namespace tellura {

QSize FormWindow::clientSize(FormSize size) {
    // These are client-area sizes in pixels. The window frame is added around them.
    return size == FormSize::Large ? QSize(814, 563) : QSize(749, 472);
}

FormWindow::FormWindow(const QString& name, FormSize size, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_background(QPixmap::fromImage(builtInPicture(size == FormSize::Large
                                                         ? QStringLiteral(":/assets/backgrounds/large.bmp")
                                                         : QStringLiteral(":/assets/backgrounds/normal.bmp")))) {
    setObjectName(name);
    // Closing destroys the widget, so after Unload any stored pointer to the window dangles.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tellura!"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/tellura.ico")));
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
    QPainter painter(this);
    // The grey fill covers any part of the client area that the background picture does not reach.
    painter.fillRect(rect(), QColor(kLightGrey));
    painter.drawPixmap(0, 0, m_background);
}

void FormWindow::showEvent(QShowEvent* event) {
    // Only the first show centres the window. A window shown again keeps the position it was left
    // in.
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen()) {
            // frameGeometry() is not known before the window manager decorates the window; centre the client area
            // and leave the caption bar above it.
            QRect placed(QPoint(0, 0), size());
            placed.moveCenter(where->availableGeometry().center());
            move(placed.topLeft());
        }
    }
    QWidget::showEvent(event);
}

} // namespace tellura
