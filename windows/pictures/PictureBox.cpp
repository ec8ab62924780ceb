/*
 * Draws a picture at its top-left corner on a background colour, scaled when setScale asks, with
 * an optional sunken frame and a focus frame. In pannable mode it turns mouse drags, arrow keys,
 * the wheel and + and - into panned and zoomed signals and leaves the moving and zooming to
 * whoever listens. A drag lives in m_dragFrom from a left press to its release. Part-turns of the
 * wheel add up in m_wheelAngle. The focus policy the box had before it became pannable is kept so
 * that it can be given back.
 */
#include "PictureBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <cmath>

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

void PictureBox::setScale(double scale) {
    m_scale = scale;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        const QRect inside = contentsRect();
        painter.fillRect(inside, m_background);
        painter.setClipRect(inside);
        // At exactly 1 the image is copied pixel for pixel. Any other scale draws it into its size
        // times the scale, with smoothing: a 200×100 image at 0.5 fills 100×50.
        if (m_scale == 1) {
            painter.drawImage(inside.topLeft(), m_image);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(inside.topLeft(), QSizeF(m_image.size()) * m_scale), m_image);
        }
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            // One pixel inside the contents, so the focus frame sits on the picture and not on the
            // border.
            focus.rect = inside.adjusted(1, 1, -1, -1);
            focus.backgroundColor = m_background;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
    QFrame::paintEvent(event);
}

namespace {

/// How much closer one notch of the wheel, or one press of +, brings the picture.
constexpr double kZoomStep = 1.25;

} // namespace

void PictureBox::setPannable(bool pannable) {
    // Asked again while the picture is dragged (every move repaints it), a drag goes on.
    if (pannable == m_pannable)
        return;
    m_pannable = pannable;
    // A drag begun before the switch does not go on afterwards.
    m_dragFrom.reset();
    if (pannable) {
        setCursor(Qt::OpenHandCursor);
        // The arrow keys and + and - need the keyboard; a box that takes it already (for its menu) keeps its policy.
        if (!(focusPolicy() & Qt::TabFocus)) {
            // The old policy is saved only when it is changed, so turning panning off gives back
            // only what was taken.
            m_focusPolicyBefore = focusPolicy();
            setFocusPolicy(Qt::StrongFocus);
        }
    } else {
        unsetCursor();
        if (m_focusPolicyBefore) {
            setFocusPolicy(*m_focusPolicyBefore);
            m_focusPolicyBefore.reset();
        }
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (m_pannable && event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    if (m_pannable && m_dragFrom) {
        // Screen pixels are turned into picture pixels: at scale 0.5 a 10-pixel drag reports 20.
        // The start point then moves up, so each signal carries only the distance since the last
        // move.
        const QPointF distance = (event->position() - *m_dragFrom) / m_scale;
        m_dragFrom = event->position();
        if (!distance.isNull())
            emit panned(distance);
        event->accept();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pannable && m_dragFrom && event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
        setCursor(Qt::OpenHandCursor);
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void PictureBox::wheelEvent(QWheelEvent* event) {
    if (!m_pannable) {
        QFrame::wheelEvent(event);
        return;
    }
    // A notch is 120 eighths of a degree; finer wheels and touch pads send less at a time.
    m_wheelAngle += event->angleDelta().y();
    // Integer division truncates toward zero, so the remainder keeps its sign. For example, 100
    // and then 50 make 150, which is one notch with 30 left over; -150 is minus one notch, which
    // gives a factor of 0.8.
    const int notches = m_wheelAngle / 120;
    m_wheelAngle -= notches * 120;
    if (notches != 0)
        emit zoomed(std::pow(kZoomStep, notches));
    event->accept();
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    if (m_pannable) {
        QPointF step;
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal: // + without Shift on many keyboards
            emit zoomed(kZoomStep);
            return;
        case Qt::Key_Minus:
            emit zoomed(1 / kZoomStep);
            return;
        case Qt::Key_Left:
            step = {-1, 0};
            break;
        case Qt::Key_Right:
            step = {1, 0};
            break;
        case Qt::Key_Up:
            step = {0, -1};
            break;
        case Qt::Key_Down:
            step = {0, 1};
            break;
        default:
            break;
        }
        // Any other key falls through to the Shift+F10 check and then to QFrame.
        if (!step.isNull()) {
            emit panned(step);
            return;
        }
    }
#ifndef Q_OS_WIN
    // Windows turns Shift+F10 into a context menu event by itself; elsewhere only the menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier &&
        contextMenuPolicy() != Qt::NoContextMenu) {
        const QPoint centre = contentsRect().center();
        // A menu opened from the keyboard appears at the centre of the contents.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, mapToGlobal(centre));
        QApplication::sendEvent(this, &menu);
        return;
    }
#endif
    QFrame::keyPressEvent(event);
}

} // namespace tellura
