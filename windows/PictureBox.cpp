/*
 * Draws a picture unscaled in a QFrame's contents rectangle over a background colour, with a style
 * focus frame while the box has focus, and lets QFrame paint its border on top. On platforms other
 * than Windows, Shift+F10 is turned into a keyboard context-menu event.
 */
#include "PictureBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace tellura {

PictureBox::PictureBox(bool border, QWidget* parent)
    : QFrame(parent) {
    // A bordered box gets a 2-pixel sunken panel, so contentsRect() shrinks by 2 pixels on each
    // side; a borderless box uses its whole area.
    if (border) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void PictureBox::setImage(const QImage& image) {
    m_image = image;
    update();
}

void PictureBox::setBackgroundColour(const QColor& colour) {
    m_background = colour;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        const QRect inside = contentsRect();
        painter.fillRect(inside, m_background);
        // The clip stops a picture larger than the box from spilling over the frame border.
        painter.setClipRect(inside);
        painter.drawImage(inside.topLeft(), m_image);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            // The focus frame sits one pixel inside the contents, over the picture.
            focus.rect = inside.adjusted(1, 1, -1, -1);
            focus.backgroundColor = m_background;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
    QFrame::paintEvent(event);
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
#ifndef Q_OS_WIN
    // Windows turns Shift+F10 into a context menu event by itself; elsewhere only the menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier &&
        contextMenuPolicy() != Qt::NoContextMenu) {
        // The event is placed at the centre of the contents, the position a menu-key press
        // reports.
        const QPoint centre = contentsRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, mapToGlobal(centre));
        QApplication::sendEvent(this, &menu);
        // The key is consumed here; any other key, or Shift+F10 on a box with no context menu,
        // goes on to QFrame.
        return;
    }
#endif
    QFrame::keyPressEvent(event);
}

} // namespace tellura
