#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace tellura {

/// Resizes `source` to exactly `size` with area-averaging (a box filter): each output pixel is the area-weighted mean
/// of the source pixels it covers, so fine stripes become their average colour rather than moiré. Enlarging
/// interpolates between neighbouring pixels' areas the same way (each output pixel covers a fraction of a source
/// pixel). Works on premultiplied ARGB, so transparent pixels do not bleed colour; the result is
/// Format_ARGB32_Premultiplied. A source already of `size` is returned unchanged (converted to that format).
QImage resampleAreaAverage(const QImage& source, QSize size);

/// The part inside `window` (in the coordinates of the resized picture) of resampleAreaAverage(source, size), computed
/// without making the rest: painting a picture that reaches far beyond a surface costs only what is visible.
QImage resampleAreaAverage(const QImage& source, QSize size, const QRect& window);

} // namespace tellura
