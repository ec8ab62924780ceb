/*
 * Supersampled scan conversion with integer blending. The canvas keeps samples x samples points
 * per pixel. fill flattens a path into that grid, selects points whose centres lie inside by
 * even-odd crossing counts, and blends the shader's colour into each selected point. image or
 * imageWithAlpha then averages each pixel's points into the final picture. Shaders see positions
 * in the path's own coordinates, found by inverting the fill transform, and fills paint over one
 * another in call order.
 */
#include "SmoothCanvas.h"

#include <algorithm>
#include <cmath>

namespace tellura::artwork {

namespace {

// Stops must be non-empty and sorted by position. Before the first stop and after the last, the
// end colours are held, which is the padding the gradients promise.
QColor colourAt(const QGradientStops& stops, double t) {
    if (t <= stops.front().first)
        return stops.front().second;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            const auto& [t0, c0] = stops[i - 1];
            const auto& [t1, c1] = stops[i];
            // Two stops at the same position give the later colour outright instead of dividing by
            // zero.
            const double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
            // Each channel, alpha included, is mixed and rounded: going from 0 to 255 at f = 0.25
            // gives lround(63.75) = 64.
            auto mix = [f](int a, int b) { return int(std::lround(a + (b - a) * f)); };
            return QColor(mix(c0.red(), c1.red()), mix(c0.green(), c1.green()), mix(c0.blue(), c1.blue()),
                          mix(c0.alpha(), c1.alpha()));
        }
    }
    return stops.back().second;
}

} // namespace

Shader linearGradient(QPointF start, QPointF stop, const QGradientStops& stops) {
    const QPointF d = stop - start;
    // t is the point's projection onto start-to-stop divided by the squared length. From (0, 0) to
    // (0, 230), a point at y = 115 gets t = 0.5. A zero-length line gives t = 0, the first stop,
    // everywhere.
    const double length2 = d.x() * d.x() + d.y() * d.y();
    return [=](QPointF p) {
        const QPointF r = p - start;
        return colourAt(stops, length2 > 0 ? (r.x() * d.x() + r.y() * d.y()) / length2 : 0.0);
    };
}

Shader radialGradient(QPointF centre, double radius, const QGradientStops& stops) {
    return [=](QPointF p) {
        const QPointF r = p - centre;
        // Distance from the centre over the radius: a point 17 from a centre with radius 34 gets t
        // = 0.5.
        return colourAt(stops, std::sqrt(r.x() * r.x() + r.y() * r.y()) / radius);
    };
}

SmoothCanvas::SmoothCanvas(int width, int height, QColor background, int samples)
    : m_width(width)
    , m_height(height)
    , m_samples(samples)
    , m_points(std::size_t(width * samples) * std::size_t(height * samples), background.rgba()) {}

void SmoothCanvas::fill(const QPainterPath& path, const QTransform& toPixels, QColor colour) {
    fill(path, toPixels, [colour](QPointF) { return colour; });
}

void SmoothCanvas::fill(const QPainterPath& path, const QTransform& toPixels, const Shader& shader) {
    const QTransform toPoints = toPixels * QTransform::fromScale(m_samples, m_samples);
    bool invertible = false;
    // The shader is called in path coordinates, so pixel positions are mapped back with the
    // inverse. A transform that has no inverse draws nothing.
    const QTransform toShape = toPixels.inverted(&invertible);
    if (!invertible)
        return;

    struct Edge {
        QPointF a;
        QPointF b;
    };
    std::vector<Edge> edges;
    double top = 1e300;
    double bottom = -1e300;
    for (const QPolygonF& outline : path.toSubpathPolygons(toPoints)) {
        for (qsizetype i = 0; i < outline.size(); ++i) {
            const QPointF a = outline[i];
            const QPointF b = outline[(i + 1) % outline.size()];
            // Horizontal edges never straddle a sample row's centre and would divide by zero
            // below, so they are dropped.
            if (a.y() != b.y())
                edges.push_back({a, b});
            top = std::min(top, a.y());
            bottom = std::max(bottom, a.y());
        }
    }
    const int columns = m_width * m_samples;
    const int rows = m_height * m_samples;
    const int firstRow = std::max(0, int(std::floor(top)));
    // Rows outside the grid are skipped; columns are clamped the same way further down.
    const int lastRow = std::min(rows - 1, int(std::ceil(bottom)));
    std::vector<double> crossings;
    for (int y = firstRow; y <= lastRow; ++y) {
        const double sampleY = y + 0.5;
        crossings.clear();
        for (const Edge& e : edges)
            if ((e.a.y() <= sampleY) != (e.b.y() <= sampleY))
                crossings.push_back(e.a.x() + (sampleY - e.a.y()) * (e.b.x() - e.a.x()) / (e.b.y() - e.a.y()));
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // The pixel-centre rule is applied to points: crossings 2.3 and 5.5 cover points 2 to
            // 4.
            const int first = std::max(0, int(std::ceil(crossings[i] - 0.5)));
            const int last = std::min(columns - 1, int(std::ceil(crossings[i + 1] - 0.5)) - 1);
            for (int x = first; x <= last; ++x) {
                // Point centres are given in output pixels: with 4 samples, point column 5 lies at
                // 5.5 / 4 = 1.375.
                const QPointF pixel((x + 0.5) / m_samples, sampleY / m_samples);
                const QColor c = shader(toShape.map(pixel));
                QRgb& point = m_points[std::size_t(y) * std::size_t(columns) + std::size_t(x)];
                const int a = c.alpha();
                // An opaque point gets source-over with rounding and stays opaque. For a = 128,
                // source 255 over 0 gives (32640 + 127) / 255 = 128.
                if (qAlpha(point) == 255) {
                    auto over = [a](int source, int destination) {
                        return (source * a + destination * (255 - a) + 127) / 255;
                    };
                    point =
                        qRgb(over(c.red(), qRed(point)), over(c.green(), qGreen(point)), over(c.blue(), qBlue(point)));
                } else {
                    // On a see-through background (the icon) the shape's alpha adds to what is already there.
                    const int below = qAlpha(point) * (255 - a);
                    // Combined coverage is a + alpha below x (255 - a) / 255, so a = 128 over a
                    // point of alpha 0 gives 128.
                    const int alpha = (a * 255 + below + 127) / 255;
                    auto over = [&](int source, int destination) {
                        // Colours are weighted by their share of the new alpha, so over an empty
                        // point the source colour is kept. When both alphas are zero, the result
                        // is black with alpha 0 instead of a division by zero.
                        return alpha == 0 ? 0 : (source * a * 255 + destination * below + alpha * 127) / (alpha * 255);
                    };
                    point = qRgba(over(c.red(), qRed(point)), over(c.green(), qGreen(point)),
                                  over(c.blue(), qBlue(point)), alpha);
                }
            }
        }
    }
}

QImage SmoothCanvas::image() const {
    QImage out(m_width, m_height, QImage::Format_RGB32);
    const int columns = m_width * m_samples;
    const int count = m_samples * m_samples;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < m_samples; ++sy) {
                for (int sx = 0; sx < m_samples; ++sx) {
                    const QRgb p = m_points[std::size_t(y * m_samples + sy) * std::size_t(columns) +
                                            std::size_t(x * m_samples + sx)];
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            // Alpha is ignored here. Each channel is the rounded mean of the pixel's points, and
            // adding count / 2 makes halves round up.
            out.setPixel(x, y, qRgb((r + count / 2) / count, (g + count / 2) / count, (b + count / 2) / count));
        }
    }
    return out;
}

QImage SmoothCanvas::imageWithAlpha() const {
    QImage out(m_width, m_height, QImage::Format_ARGB32);
    const int columns = m_width * m_samples;
    const int count = m_samples * m_samples;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // Colours weighted by their alpha, so that see-through points do not darken an edge.
            qint64 r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < m_samples; ++sy) {
                for (int sx = 0; sx < m_samples; ++sx) {
                    const QRgb p = m_points[std::size_t(y * m_samples + sy) * std::size_t(columns) +
                                            std::size_t(x * m_samples + sx)];
                    r += qRed(p) * qAlpha(p);
                    g += qGreen(p) * qAlpha(p);
                    b += qBlue(p) * qAlpha(p);
                    a += qAlpha(p);
                }
            }
            // A pixel with no visible points has no colour to average, so it becomes transparent
            // black.
            if (a == 0) {
                out.setPixel(x, y, qRgba(0, 0, 0, 0));
                continue;
            }
            out.setPixel(
                x, y,
                qRgba(int((r + a / 2) / a), int((g + a / 2) / a), int((b + a / 2) / a), int((a + count / 2) / count)));
        }
    }
    return out;
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    // A radius of zero or less gives square corners.
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

QPainterPath ellipse(QPointF centre, double radiusX, double radiusY) {
    QPainterPath path;
    path.addEllipse(centre, radiusX, radiusY);
    return path;
}

QPainterPath polygon(const std::vector<QPointF>& corners) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(corners.begin(), corners.end())));
    // Closing the subpath joins the last corner to the first.
    path.closeSubpath();
    return path;
}

} // namespace tellura::artwork
