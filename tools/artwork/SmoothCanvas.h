#pragma once

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <functional>
#include <vector>

namespace tellura::artwork {

/// The colour of a shape at a point given in the shape's own coordinates.
using Shader = std::function<QColor(QPointF)>;

/// A gradient along the line from `start` to `stop`, padded beyond its ends.
Shader linearGradient(QPointF start, QPointF stop, const QGradientStops& stops);
/// A gradient from `centre` (stop 0) out to `radius` (stop 1), padded beyond.
Shader radialGradient(QPointF centre, double radius, const QGradientStops& stops);

/// Antialiased drawing that comes out the same to the bit on every machine.
///
/// Qt's painter chooses processor-specific blending code at run time, which may change the last bit of an
/// antialiased edge or a gradient from one machine to the next; the committed artwork must be redrawable anywhere.
/// This canvas fills shapes exactly at `samples` x `samples` points per pixel (a point is inside when the shape's
/// outline crosses the line left of it an odd number of times), blends with integer arithmetic, and averages the
/// points of each pixel.
class SmoothCanvas {
public:
    SmoothCanvas(int width, int height, QColor background, int samples = 4);

    /// Fills `path`, whose coordinates `toPixels` maps to output pixels; curves are flattened finely first.
    void fill(const QPainterPath& path, const QTransform& toPixels, const Shader& shader);
    void fill(const QPainterPath& path, const QTransform& toPixels, QColor colour);

    /// The averaged picture.
    QImage image() const;
    /// The averaged picture with its see-through parts, for a canvas begun on a see-through background.
    QImage imageWithAlpha() const;

private:
    int m_width;
    int m_height;
    int m_samples;
    std::vector<QRgb> m_points; // (width * samples) x (height * samples), row by row
};

/// Path helpers: a rectangle with rounded corners, an ellipse, a polygon.
QPainterPath roundedRect(const QRectF& rect, double radius);
QPainterPath ellipse(QPointF centre, double radiusX, double radiusY);
QPainterPath polygon(const std::vector<QPointF>& corners);

} // namespace tellura::artwork
