#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <vector>

namespace tellura::artwork {

/// The slope of the game's screen faces as the skew transfer computes it: each picture column lands this many rows
/// higher than the one before (tan of 27 degrees, taken from the single-precision angle the transfer uses).
double transferSlope();

/// The canvas row on which the skew transfer puts row `y` of picture column `x`, when picture pixel (0, 0) lands on
/// row `destinationY`. Same arithmetic as the transfer, rounding included, so that drawn screens and pasted pictures
/// agree to the pixel.
int transferRow(int x, int y, int destinationY);

/// A true-colour image with a clip box and a few exact, antialiasing-free drawing operations. Sprites are drawn
/// with these so that every edge is where the arithmetic puts it and the palette stays small.
///
/// Continuous coordinates: pixel (x, y) covers [x, x + 1) x [y, y + 1); a polygon fills the pixels whose centres it
/// contains.
class PixelCanvas {
public:
    PixelCanvas(int width, int height, QRgb background);

    /// Only pixels inside `box` (inclusive bounds) are changed from now on.
    void setClip(const QRect& box) { m_clip = box; }
    void resetClip() { m_clip = m_image.rect(); }

    void set(int x, int y, QRgb colour);
    QRgb at(int x, int y) const;
    bool contains(int x, int y) const { return m_image.rect().contains(x, y); }
    void fillRect(const QRect& rect, QRgb colour);
    void fillPolygon(const std::vector<QPointF>& corners, QRgb colour);
    /// Sets the pixels of a filled ellipse with that centre and radii (continuous coordinates).
    void fillEllipse(QPointF centre, double radiusX, double radiusY, QRgb colour);

    const QImage& image() const { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

private:
    QImage m_image;
    QRect m_clip;
};

/// A face of a television that lies in the plane of its screen, addressed as the skew transfer addresses the screen:
/// by canvas column and by row offset `k` from the top of the pasted picture. A span from k = 0 to k = H - 1 over
/// the picture's columns is exactly the parallelogram that a pasted H-row picture covers.
class FrontFace {
public:
    FrontFace(PixelCanvas& canvas, int destinationX, int destinationY)
        : m_canvas(canvas)
        , m_destinationX(destinationX)
        , m_destinationY(destinationY) {}

    /// Canvas row of offset k in canvas column `column`.
    int row(int column, int k) const { return transferRow(column - m_destinationX, k, m_destinationY); }
    /// Continuous y of the top edge of offset k at continuous x (for polygons that meet this face).
    double edgeY(double x, double k) const;
    /// The game's isometric view in continuous coordinates: the point at continuous x and offset k of this face,
    /// moved `depth` back (up and to the left at the floor's slope of 1/2).
    QPointF project(double x, double k, double depth = 0) const { return {x - depth, edgeY(x, k) - depth / 2}; }

    void pixel(int column, int k, QRgb colour);
    void span(int column, int kTop, int kBottom, QRgb colour);
    void fill(int columnLeft, int columnRight, int kTop, int kBottom, QRgb colour);

    PixelCanvas& canvas() { return m_canvas; }
    int destinationX() const { return m_destinationX; }
    int destinationY() const { return m_destinationY; }

private:
    PixelCanvas& m_canvas;
    int m_destinationX;
    int m_destinationY;
};

} // namespace tellura::artwork
