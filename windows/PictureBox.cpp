#include "PictureBox.h"

#include <QPainter>

namespace tellura {

PictureBox::PictureBox(bool border, QWidget* parent)
    : QFrame(parent) {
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
        painter.setClipRect(inside);
        painter.drawImage(inside.topLeft(), m_image);
    }
    QFrame::paintEvent(event);
}

} // namespace tellura
