// The large frame with the face over it, and the handles a maker drags.

#include "FaceCanvas.h"

#include "Colour.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tellura {

namespace {

/// How near, in screen pixels, the mouse must come to a handle to take it.
constexpr double kHandleReach = 7;

/// The size of the canvas with no frame: a television's large frame at twice its size.
constexpr QSize kEmptySize(272, 384);

// The three corners that carry a square handle, in the order they are drawn and tested; the fourth
// corner follows from them through bottomRight(), so it has no handle of its own.
constexpr FaceHandle kCorners[] = {FaceHandle::TopLeft, FaceHandle::TopRight, FaceHandle::BottomLeft};

} // namespace

FaceCanvas::FaceCanvas(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FaceCanvas"));
    // Strong focus lets a click or Tab give the canvas the keyboard, which keyPressEvent needs for
    // the arrow keys and the space bar.
    setFocusPolicy(Qt::StrongFocus);
    // Tracking makes mouseMoveEvent run with no button held, so the cursor can change over a
    // handle before anything is taken.
    setMouseTracking(true);
    // Every paint covers the whole widget: either the hint's grey fill, or the frame drawn at
    // exactly the fixed size fit() gives. Qt therefore need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("The sprite's large frame and the face"));
    setToolTip(QStringLiteral("Drag a corner of the face, or its middle to move it (the picture's top edge is "
                              "orange).\nThe arrow keys move the handle taken last by a pixel, with Shift by ten; "
                              "the space bar takes the next handle."));
    setAccessibleDescription(QStringLiteral("The large frame of the sprite and the face on which the picture "
                                            "is laid. ") +
                             toolTip());
    fit();
}

void FaceCanvas::setFrame(const QImage& frame) {
    // Compared before m_frame is replaced; only a change of size resizes the widget, so painting
    // the picture again on a frame of the same size does not call setFixedSize.
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    if (m_frame.isNull())
        m_dragged.reset();
    if (resized)
        fit();
    update();
}

void FaceCanvas::setFace(const Face& face) {
    if (face == m_face)
        return;
    m_face = face;
    update();
}

void FaceCanvas::setChosenHandle(FaceHandle handle) {
    m_chosen = handle;
    update();
}

void FaceCanvas::setZoom(int zoom) {
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    fit();
}

void FaceCanvas::setProblem(const QString& problem) {
    m_problem = problem;
    update();
}

void FaceCanvas::fit() {
    // The size is fixed, so a scroll area around the canvas scrolls rather than shrinking it: a
    // 136 × 192 frame at zoom 3 makes the canvas 408 × 576.
    setFixedSize(m_frame.isNull() ? kEmptySize : m_frame.size() * m_zoom);
    update();
}

void FaceCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), QColor(kLightGrey));
        painter.setPen(Qt::black);
        const QString hint = m_problem.isEmpty() ? QStringLiteral("Open the folder you exported the object to with "
                                                                  "\u201cExport Folder\u2026\u201d, or one exported "
                                                                  "sprite with \u201cSprite\u2026\u201d. You can also "
                                                                  "drop either here.")
                                                 : m_problem;
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, hint);
        return;
    }
    // Each sprite pixel a square of zoom × zoom screen pixels, as the game's pixels are.
    painter.drawImage(QRect(QPoint(0, 0), m_frame.size() * m_zoom), m_frame);

    // Corners in order around the face; the first two points are the picture's top edge, which the
    // orange line below marks.
    const QPolygonF outline{onScreen(m_face.topLeft), onScreen(m_face.topRight), onScreen(m_face.bottomRight()),
                            onScreen(m_face.bottomLeft)};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A dark wide line under a thin dashed white one keeps the outline visible on both light and
    // dark sprite pixels.
    painter.setPen(QPen(QColor(0, 0, 0, 170), 3));
    painter.drawPolygon(outline);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawPolygon(outline);
    // The picture's top edge, so that it is plain which way up the picture goes.
    painter.setPen(QPen(QColor(255, 140, 0), 2));
    painter.drawLine(outline[0], outline[1]);

    const auto handleBrush = [this](FaceHandle handle) {
        return handle == m_chosen ? QColor(255, 140, 0) : QColor(Qt::white);
    };
    painter.setPen(QPen(Qt::black, 1));
    // Each corner handle is a 9 × 9 square centred on its screen point, filled orange when it is
    // the handle taken.
    for (const FaceHandle corner : kCorners) {
        painter.setBrush(handleBrush(corner));
        const QPointF at = onScreen(handlePoint(m_face, corner));
        painter.drawRect(QRectF(at - QPointF(4.5, 4.5), QSizeF(9, 9)));
    }
    painter.setBrush(handleBrush(FaceHandle::Move));
    const QPointF middle = onScreen(faceMiddle(m_face));
    painter.drawEllipse(middle, 5.5, 5.5);
    painter.drawLine(middle - QPointF(3, 0), middle + QPointF(3, 0));
    painter.drawLine(middle - QPointF(0, 3), middle + QPointF(0, 3));
}

void FaceCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_frame.isNull())
        return QWidget::mousePressEvent(event);
    // A press away from every handle and outside the face starts nothing, and it is not passed on
    // to QWidget.
    const std::optional<FaceHandle> handle = handleAt(event->position());
    if (!handle)
        return;
    m_dragged = handle;
    // The face and the mouse position at the press are kept, so that every move is measured from
    // them and not from the move before.
    m_dragFrom = m_face;
    m_pressedAt = event->position();
    emit handleTaken(*handle);
}

void FaceCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragged) {
        const std::optional<FaceHandle> handle = m_frame.isNull() ? std::nullopt : handleAt(event->position());
        setCursor(!handle ? Qt::ArrowCursor : *handle == FaceHandle::Move ? Qt::SizeAllCursor : Qt::CrossCursor);
        return;
    }
    // The handle keeps where it was taken relative to the mouse, so it does not jump to the pointer.
    const QPointF moved = (event->position() - m_pressedAt) / m_zoom;
    // At zoom 3, a mouse 30 screen pixels right of the press puts the handle 10 sprite pixels
    // right of where it was in m_dragFrom. The canvas does not move the face itself; it shows the
    // new face only when setFace is called back.
    emit handleDragged(*m_dragged, m_dragFrom, handlePoint(m_dragFrom, *m_dragged) + moved);
}

void FaceCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button ends a drag, as only the left button starts one.
    if (event->button() == Qt::LeftButton)
        m_dragged.reset();
}

void FaceCanvas::keyPressEvent(QKeyEvent* event) {
    // Steps are in sprite pixels, so one arrow press moves a handle by zoom screen pixels.
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    QPointF move;
    switch (event->key()) {
    case Qt::Key_Left:
        move = QPointF(-step, 0);
        break;
    case Qt::Key_Right:
        move = QPointF(step, 0);
        break;
    case Qt::Key_Up:
        move = QPointF(0, -step);
        break;
    case Qt::Key_Down:
        move = QPointF(0, step);
        break;
    case Qt::Key_Space: {
        // The handles in turn, for a maker without a mouse.
        const FaceHandle next[] = {FaceHandle::TopRight, FaceHandle::BottomLeft, FaceHandle::Move, FaceHandle::TopLeft};
        emit handleTaken(next[int(m_chosen)]);
        return;
    }
    default:
        return QWidget::keyPressEvent(event);
    }
    if (!m_frame.isNull())
        emit stepAsked(move);
}

std::optional<FaceHandle> FaceCanvas::handleAt(QPointF position) const {
    std::optional<FaceHandle> nearest;
    // Starting at the reach, a corner counts only within 7 screen pixels, whatever the zoom; with
    // <=, a tie goes to the corner tested later.
    double best = kHandleReach;
    for (const FaceHandle corner : kCorners) {
        const QPointF away = onScreen(handlePoint(m_face, corner)) - position;
        const double distance = std::hypot(away.x(), away.y());
        if (distance <= best) {
            best = distance;
            nearest = corner;
        }
    }
    // Corners come before the move handle, so a corner lying inside the face can still be taken.
    if (nearest)
        return nearest;
    const QPointF away = onScreen(faceMiddle(m_face)) - position;
    // The position is divided by the zoom so that it is tested against the face in sprite pixels.
    if (std::hypot(away.x(), away.y()) <= kHandleReach || m_face.contains(position / m_zoom))
        return FaceHandle::Move;
    return std::nullopt;
}

} // namespace tellura
