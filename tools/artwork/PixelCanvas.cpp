/*
 * Exact, unblended pixel drawing for the television sprites. Every operation ends in set, which
 * writes a pixel only inside both the clip box and the image, and shapes fill the pixels whose
 * centres they contain. FrontFace turns a canvas column and a row offset k into a canvas row
 * through transferRow, so faces drawn with it follow the same slanted rows as the pasted screen
 * picture.
 */
#include "PixelCanvas.h"

#include "Catalogue.h"
#include "SkewPicBox.h"

#include <algorithm>
#include <cmath>

namespace tellura::artwork {

double transferSlope() {
    return skewSlope(kSkewAngle);
}

int transferRow(int x, int y, int destinationY) {
    const float row = skewRow(x, y, transferSlope(), destinationY);
    // Adding 0.5 and flooring rounds halves upward: 12.5 gives 13, and -2.5 gives -2.
    return int(std::floor(double(row) + 0.5));
}

PixelCanvas::PixelCanvas(int width, int height, QRgb background)
    : m_image(width, height, QImage::Format_RGB32)
    , m_clip(0, 0, width, height) {
    m_image.fill(background);
}

void PixelCanvas::set(int x, int y, QRgb colour) {
    // The clip can be set to a box that reaches past the image, so both tests are needed before
    // writing.
    if (m_clip.contains(x, y) && m_image.rect().contains(x, y))
        m_image.setPixel(x, y, colour);
}

QRgb PixelCanvas::at(int x, int y) const {
    // There is no bounds or clip test here, so callers keep (x, y) inside the image. The alpha
    // byte is forced to 255 so that results compare equal to qRgb colours.
    return m_image.pixel(x, y) | 0xff000000u;
}

void PixelCanvas::fillRect(const QRect& rect, QRgb colour) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            set(x, y, colour);
}

void PixelCanvas::fillPolygon(const std::vector<QPointF>& corners, QRgb colour) {
    if (corners.size() < 3)
        return;
    double top = corners.front().y(), bottom = top;
    for (const QPointF& p : corners) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    std::vector<double> crossings;
    // Extra rows at either end find no crossings and draw nothing.
    for (int y = int(std::floor(top)); y <= int(std::ceil(bottom)); ++y) {
        const double sampleY = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const QPointF a = corners[i];
            const QPointF b = corners[(i + 1) % corners.size()];
            // Half-open in y so that a vertex shared by two edges is counted once.
            if ((a.y() <= sampleY) != (b.y() <= sampleY))
                crossings.push_back(a.x() + (sampleY - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixel x is inside when its centre x + 0.5 lies in [left, right).
            const int first = int(std::ceil(crossings[i] - 0.5));
            // Example: crossings 2.3 and 5.5 give first 2 and last 4, since centre 4.5 is below
            // 5.5 and centre 5.5 is not.
            const int last = int(std::ceil(crossings[i + 1] - 0.5)) - 1;
            for (int x = first; x <= last; ++x)
                set(x, y, colour);
        }
    }
}

void PixelCanvas::fillEllipse(QPointF centre, double radiusX, double radiusY, QRgb colour) {
    for (int y = int(std::floor(centre.y() - radiusY)); y <= int(std::ceil(centre.y() + radiusY)); ++y) {
        for (int x = int(std::floor(centre.x() - radiusX)); x <= int(std::ceil(centre.x() + radiusX)); ++x) {
            const double dx = (x + 0.5 - centre.x()) / radiusX;
            const double dy = (y + 0.5 - centre.y()) / radiusY;
            // Tested at the pixel centre: with centre (10, 10) and radii 2 and 1, pixel (11, 10)
            // gives 0.5625 + 0.25, so it is inside.
            if (dx * dx + dy * dy <= 1.0)
                set(x, y, colour);
        }
    }
}

double FrontFace::edgeY(double x, double k) const {
    // At x = column + 0.5 this is destinationY + k - (column - destinationX) * slope, the
    // unrounded counterpart of row(). Each column to the right sits one slope higher.
    return m_destinationY + k - (x - 0.5 - m_destinationX) * transferSlope();
}

void FrontFace::pixel(int column, int k, QRgb colour) {
    // Goes through set, so the canvas clip decides which parts of a face appear.
    m_canvas.set(column, row(column, k), colour);
}

void FrontFace::span(int column, int kTop, int kBottom, QRgb colour) {
    for (int k = kTop; k <= kBottom; ++k)
        pixel(column, k, colour);
}

void FrontFace::fill(int columnLeft, int columnRight, int kTop, int kBottom, QRgb colour) {
    for (int column = columnLeft; column <= columnRight; ++column)
        span(column, kTop, kBottom, colour);
}

} // namespace tellura::artwork
