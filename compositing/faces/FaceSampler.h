#pragma once

#include "Face.h"
#include "Framing.h"

#include <QImage>
#include <QSize>
#include <QSizeF>

#include <memory>
#include <optional>

namespace tellura {

class PictureSurface;

/// A picture made ready to be painted into faces again and again (while a maker drags a face's handles): it keeps the
/// picture and, made on first use and kept from then on, its halvings, so that a face far smaller than the picture
/// reads a few pixels of a reduced copy instead of thousands of the original.
///
/// Level (a, d) is the picture halved a times across and d times down, each axis's length rounded up (never below 1);
/// level (0, 0) is the picture itself. Each level is resample() of the one before it (halved on both axes while both
/// need it, then on the one left), so it is band-limited as the squeeze is, and the same picture always gives the same
/// levels. Copies share the levels; using one from several threads is safe.
class PreparedPicture {
public:
    PreparedPicture() = default;
    explicit PreparedPicture(const QImage& picture);

    bool isNull() const { return m_shared == nullptr; }
    /// The picture's own size (level 0).
    QSize size() const;
    /// Whether the picture has see-through parts to compose over something.
    bool hasAlphaChannel() const;

    /// The size of level (across, down), without making it.
    QSize levelSize(int across, int down) const;
    /// Level (across, down) in Format_ARGB32_Premultiplied or Format_RGB32, made now if it was not yet.
    QImage level(int across, int down) const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

/// The widths, in the picture's pixels along its two axes, of the filter that the face sampler uses for one face and
/// placement, before any halving: the reach that lets no detail finer than the face's pixels can show turn into
/// moiré, and never below one pixel (an enlarged picture is interpolated with the filter at its own width).
///
/// The face's pixel centres, taken back into the picture, form a lattice whose basis is the columns of J, the inverse
/// of the 2 × 2 matrix M that takes picture pixels to sprite pixels. A separable filter of widths (s_u, s_v) lets
/// nothing alias when no vector b = Mᵀk of the reciprocal lattice (k a non-zero pair of integers) has both |b_u| <
/// 1 / s_u and |b_v| < 1 / s_v. Starting from r_u = max(|J00|, |J01|) and r_v = max(|J10|, |J11|), exact when the
/// picture's u follows the sprite's x alone (a wall, the television), the widths are c · r with the smallest c ≥ 1
/// that passes the test for every k with |k_i| ≤ 4. For each k the test fails exactly for
/// c < min(1 / (|b_u| r_u), 1 / (|b_v| r_v)), so c is the largest of these bounds (and 1): no search is needed.
/// The television's sheared screen gives (picture width / box width, picture height / box height), as the squeeze
/// into its box; the floor's diamond twice what its columns and rows alone would give.
QSizeF faceFilterWidths(const Face& face, const Placement& placement);

/// Paints `placement`'s cut of `picture` into `face` on `sprite` (Format_RGB32, in the sprite's own pixel grid: a
/// medium frame takes the face scaled(0.5)). The cut fills the part of the face that the placement's inner rectangle
/// takes of its target; the rest of the face is painted `band`.
///
/// Each sprite pixel whose centre lies in the face (Face::contains) is taken back through the inverse of the affine
/// map into the picture, and gets one filtered sample there: a Lanczos filter of three lobes, separable in the
/// picture's axes, of the widths faceFilterWidths() gives, read from the coarsest halving whose pixels are still at
/// least as fine as those widths, on each axis on its own (so the filter spans 1 to 2 of the halving's pixels: at most
/// 12 taps an axis, however narrow or wide the face is against the picture). As in resample(), pixel i of an axis has
/// its centre at i + ½, the weights are lanczos3((i + ½ − c) / f) for the pixels whose centres lie within 3 f of the
/// sample c, scaled to sum to 1 also where the picture's edge cuts the filter off, and a sample beyond the edge is
/// read as if on it. No other pixel of the sprite changes; a sprite in another format than Format_RGB32 is left as it
/// is.
///
/// Rounding, so that the same inputs always give the same bytes: the weights are computed in double and kept in
/// single precision, the sums are single precision in a fixed order (along each picture row, then down the rows), and
/// each premultiplied channel is rounded to the nearest integer (halves up), clamped to 0 to 255 and never above the
/// alpha. A picture with see-through parts is then composed over `under` when given (the screen box's grey for the
/// televisions), otherwise over the sprite's own pixel, as PaintPicture composes: c + (below · (255 − α) + 127) / 255.
void paintFace(QImage& sprite, const Face& face, const PreparedPicture& picture, const Placement& placement,
               std::optional<QRgb> under = std::nullopt, QRgb band = qRgb(0, 0, 0));

/// paintFace() on the drawn layer of a sprite's surface.
void paintFace(PictureSurface& sprite, const Face& face, const PreparedPicture& picture, const Placement& placement,
               std::optional<QRgb> under = std::nullopt, QRgb band = qRgb(0, 0, 0));

/// The placement of a picture of `picture` pixels on `face` framed as `choice`: the face's own shape (Face::shape) at
/// the large zoom decides the cut, so that every zoom shows the same part of the picture.
Placement facePlacement(const Face& face, QSize picture, const FramingChoice& choice);

/// Paints `picture` framed as `choice` into `face` (given in large-zoom pixels) on `sprite`, the frame of `zoom` (0
/// large, 1 medium, 2 small; the face is scaled to it): the picture's see-through parts show the sprite's own pixels,
/// and Fit's bands are black.
void paintOnFace(QImage& sprite, int zoom, const Face& face, const PreparedPicture& picture,
                 const FramingChoice& choice);

} // namespace tellura
