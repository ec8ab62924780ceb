#pragma once

#include "Colour.h"

#include <QFrame>
#include <QImage>
#include <optional>

namespace tellura {

/// Shows a picture from its top-left corner, unscaled or at the scale of a window drawn smaller than designed
/// (setScale), inside an optional sunken 2-pixel border, on a background colour that shows only where the picture does
/// not cover the box. A box that takes the keyboard focus shows a focus
/// frame while it has it, and opens its context menu on Shift+F10 as well as on the menu key.
///
/// A box can let the user move and zoom what it shows (setPannable): dragging with the mouse or pressing the arrow
/// keys reports how far to move, in pixels of the picture; the mouse wheel and the + and - keys report how much to
/// zoom.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(bool border, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    void setBackgroundColour(const QColor& colour);
    /// Draws the picture `scale` times its size, smoothly; the picture itself stays as it is.
    void setScale(double scale);

    /// Whether dragging, the arrow keys, the wheel and + and - move and zoom what the box shows.
    void setPannable(bool pannable);
    bool isPannable() const { return m_pannable; }

signals:
    /// The user dragged what the box shows by `distance` pixels of the picture (or pressed an arrow key: one pixel).
    void panned(QPointF distance);
    /// The user asked to see `factor` times closer (above 1) or farther (below 1), by the wheel or + and -.
    void zoomed(double factor);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QImage m_image;
    QColor m_background{kLightGrey};
    double m_scale = 1;
    bool m_pannable = false;
    std::optional<QPointF> m_dragFrom;
    std::optional<Qt::FocusPolicy> m_focusPolicyBefore; ///< while pannable, when the box did not take the keyboard
    int m_wheelAngle = 0;                               ///< eighths of a degree not yet turned into a zoom step
};

} // namespace tellura
