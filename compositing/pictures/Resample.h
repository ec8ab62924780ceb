#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace tellura {

/// Resizes `source` to exactly `size` with a Lanczos filter of three lobes, the squeeze a picture gets on its way to a
/// television's screen. Squeezing widens the filter with the reduction, so everything finer than the small screen can
/// show (stripes, fine fabric, a zone plate) becomes its average colour instead of moiré, while edges stay sharp.
/// Enlarging interpolates with the same filter at its own width.
///
/// Sampling convention (the one place it is stated): source pixel i of an axis S pixels long has its centre at i + ½;
/// target pixel j of T sits at source coordinate c = (j + ½) · S / T. With f = max(S / T, 1), it reads the source
/// pixels whose centres lie within 3 f of c, each weighted by lanczos3((i + ½ − c) / f); the weights are scaled to sum
/// to 1, also where the picture's edge cuts the filter off. When T = S every target pixel is its source pixel.
///
/// Works on premultiplied ARGB, so transparent pixels do not bleed colour; the result is Format_ARGB32_Premultiplied.
/// A source already of `size` is returned unchanged (converted to that format). Memory is the size of the result
/// (plus one source row), whatever the size of the source.
QImage resample(const QImage& source, QSize size);

/// The part inside `window` (in the coordinates of the resized picture) of resample(source, size), computed without
/// making the rest: painting a picture that reaches far beyond a surface costs only what is visible.
QImage resample(const QImage& source, QSize size, const QRect& window);

/// Resizes the part `cut` of `source` (in source pixels, fractions allowed) to exactly `size`, with the filter and
/// convention of resample(source, size) taken over the cut: target pixel j of T sits at source coordinate
/// c = cutStart + (j + ½) · cutLength / T, and f = max(cutLength / T, 1). The filter reads only pixels of the source,
/// also around the cut (as far as its reach), with the weights scaled to sum to 1 where the picture's edge cuts it
/// off; a centre that falls beyond the picture's edge (a cut reaching outside it) is read as if on that edge. With the
/// whole source as the cut the arithmetic is that of resample(source, size), and so are the bytes. Empty for a cut that
/// is empty or not finite.
QImage resample(const QImage& source, const QRectF& cut, QSize size);

/// Resizes with area-averaging (a box filter): each target pixel is the area-weighted mean of the source pixels it
/// covers (target pixel j covers the source span [j · S / T, (j + 1) · S / T)). Cheaper than resample() but it leaves
/// moiré unless the reduction is by a whole factor; LoadPicture uses it to shrink huge palette pictures by a whole
/// factor before they are widened to 32 bits. Same formats and memory bound as resample().
QImage resampleAreaAverage(const QImage& source, QSize size);

/// The part inside `window` of resampleAreaAverage(source, size).
QImage resampleAreaAverage(const QImage& source, QSize size, const QRect& window);

/// Shrinks an 8-bit palette picture to `size` (no larger than the picture): each output pixel is the mean of the
/// block of source pixels it covers, block edges rounded down to whole pixels. Each source pixel is read once and
/// looked up in the colour table, which is far quicker than the general resampler for the hundreds of millions of
/// pixels that a tiny run-length bitmap can claim. The result is premultiplied ARGB; indices beyond the colour table
/// count as black.
QImage shrinkIndexed8(const QImage& image, QSize size);

} // namespace tellura
