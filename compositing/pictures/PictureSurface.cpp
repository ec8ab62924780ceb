#include "PictureSurface.h"

#include "Resample.h"

#include <algorithm>
#include <cmath>

namespace tellura {

namespace {

QImage drawnLayerOf(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32);
}

/// The pixel a coordinate falls in: floor(v + 0.5), halves rounding up. Far-out values are clamped first so that the
/// conversion to int is always defined; they lie outside every surface either way.
int nearestPixel(double v) {
    return int(std::floor(std::clamp(v, -1e9, 1e9) + 0.5));
}

/// Source-over of a premultiplied pixel onto an opaque one.
QRgb over(QRgb top, QRgb below) {
    const int alpha = qAlpha(top);
    if (alpha == 255)
        return top;
    if (alpha == 0)
        return below;
    const int rest = 255 - alpha;
    auto mix = [rest](int t, int b) { return t + (b * rest + 127) / 255; };
    return qRgb(mix(qRed(top), qRed(below)), mix(qGreen(top), qGreen(below)), mix(qBlue(top), qBlue(below)));
}

} // namespace

PictureSurface::PictureSurface(const QImage& basePicture)
    : m_base(basePicture)
    , m_drawn(drawnLayerOf(basePicture))
    , m_scaleWidth(basePicture.width())
    , m_scaleHeight(basePicture.height()) {}

void PictureSurface::setUserScale(double scaleWidth, double scaleHeight) {
    if (!(std::isfinite(scaleWidth) && std::isfinite(scaleHeight) && scaleWidth > 0 && scaleHeight > 0))
        return;
    m_scaleWidth = scaleWidth;
    m_scaleHeight = scaleHeight;
}

Colour PictureSurface::GetPixel(int x, int y) const {
    if (!m_drawn.valid(x, y))
        return 0xFFFFFFFF;
    return fromQRgb(reinterpret_cast<const QRgb*>(m_drawn.constScanLine(y))[x]);
}

void PictureSurface::PSet(float x, float y, Colour colour) {
    // Adding 0.5 in double is exact for every float, so a row such as 281.4999 is never rounded up by the addition.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    const int px = nearestPixel(double(x));
    const int py = nearestPixel(double(y));
    if (!m_drawn.valid(px, py))
        return;
    reinterpret_cast<QRgb*>(m_drawn.scanLine(py))[px] = toQRgb(colour);
}

void PictureSurface::Cls() {
    m_drawn = drawnLayerOf(m_base);
}

void PictureSurface::PaintPicture(const QImage& picture, double x, double y, double width, double height) {
    if (isNull() || picture.isNull())
        return;
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height)))
        return;
    // User scale to pixels; the rectangle's edges go to the nearest pixel edge, like PSet's coordinates.
    const double toPixelsX = this->width() / m_scaleWidth, toPixelsY = this->height() / m_scaleHeight;
    const int left = nearestPixel(x * toPixelsX), right = nearestPixel((x + width) * toPixelsX);
    const int top = nearestPixel(y * toPixelsY), bottom = nearestPixel((y + height) * toPixelsY);
    if (right <= left || bottom <= top)
        return;
    const QRect target(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const QRect visible = target & m_drawn.rect();
    if (visible.isEmpty())
        return;

    const QImage part = resample(picture, target.size(), visible.translated(-target.topLeft()));
    if (part.isNull())
        return;
    for (int row = 0; row < part.height(); ++row) {
        const auto* src = reinterpret_cast<const QRgb*>(part.constScanLine(row));
        auto* dst = reinterpret_cast<QRgb*>(m_drawn.scanLine(visible.top() + row)) + visible.left();
        for (int col = 0; col < part.width(); ++col)
            dst[col] = over(src[col], dst[col]);
    }
}

bool PictureSurface::replaceBasePicture(const QImage& basePicture) {
    if (basePicture.isNull() || basePicture.size() != m_drawn.size())
        return false;
    m_base = basePicture;
    Cls();
    return true;
}

} // namespace tellura
