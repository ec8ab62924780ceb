#pragma once

#include "Face.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

namespace tellura {

/// The large frame of a sprite, zoomed, with a face drawn over it: its outline (the picture's top edge marked), a
/// handle at each of its three corners and a move handle in its middle. The maker takes a handle with the mouse (or
/// the space bar, which takes the next one), drags it, and moves it with the arrow keys; the canvas says so through
/// its signals and shows whatever face and frame it is given back. Without a frame it shows a hint instead.
class FaceCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FaceCanvas(QWidget* parent = nullptr);

    /// The frame shown, Format_RGB32; a null frame shows the hint. The canvas takes the frame's size at its zoom.
    void setFrame(const QImage& frame);
    void setFace(const Face& face);
    /// The handle drawn as taken.
    void setChosenHandle(FaceHandle handle);
    /// How many screen pixels show one sprite pixel.
    void setZoom(int zoom);
    int zoom() const { return m_zoom; }
    /// Why no frame can be shown, in place of the hint on opening one; empty for the hint.
    void setProblem(const QString& problem);

    /// Where sprite point `p` is drawn, in the canvas's pixels.
    QPointF onScreen(QPointF p) const { return p * m_zoom; }

signals:
    /// A handle was taken: clicked, or the next one with the space bar.
    void handleTaken(FaceHandle handle);
    /// The handle taken is being dragged: it would go to `point` (sprite pixels) from the face `from` it had when the
    /// mouse went down.
    void handleDragged(FaceHandle handle, const Face& from, QPointF point);
    /// An arrow key asks the handle taken to move by `step` sprite pixels.
    void stepAsked(QPointF step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// The handle under `position`: the nearest corner within reach, else the move handle, which the whole inside of
    /// the face also takes.
    std::optional<FaceHandle> handleAt(QPointF position) const;
    void fit();

    QImage m_frame;
    Face m_face;
    FaceHandle m_chosen = FaceHandle::Move;
    int m_zoom = 2;
    QString m_problem;

    std::optional<FaceHandle> m_dragged;
    Face m_dragFrom;
    QPointF m_pressedAt;
};

} // namespace tellura
