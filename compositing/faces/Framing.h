#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <optional>

namespace tellura {

/// How a picture is framed on a screen box or a face.
enum class Framing {
    Squeeze, ///< the whole picture, squeezed or stretched to the whole target (the program's first behaviour)
    Fill,    ///< the part of the picture with the target's shape fills the whole target; the rest is cut away
    Fit,     ///< the whole picture, its shape kept, as large as fits; the rest of the target is a black band
};

/// A framing, with the part of the picture it shows when the mode is Fill.
struct FramingChoice {
    Framing mode = Framing::Squeeze;
    /// Fill: where the shown part is centred, as fractions of the picture's width and height; the part is moved back
    /// inside the picture when it would leave it.
    QPointF focus{0.5, 0.5};
    /// Fill: 1 shows the largest part of the target's shape; Z shows a part Z times smaller in each direction.
    double zoom = 1;

    friend bool operator==(const FramingChoice&, const FramingChoice&) = default;
};

/// Where a picture goes on a target: the part `cut` of the picture (in picture pixels, fractions allowed) fills the
/// part `inner` of the target (in the target's units, from (0, 0) to `target`). Outside `inner`, the target shows the
/// band colour.
struct Placement {
    QRectF cut;
    QRectF inner;
    QSizeF target;

    friend bool operator==(const Placement&, const Placement&) = default;
};

/// The placement of a picture of `picture` pixels on a target of shape `target` (for a screen box its size in
/// pixels, for a face its edge lengths, Face::shape()):
/// - Squeeze: the whole picture on the whole target.
/// - Fill: the largest part of the target's shape inside the picture, made `zoom` times smaller, centred on `focus`
///   and moved back inside the picture if it leaves it, on the whole target.
/// - Fit: the whole picture on the largest part of the target of the picture's shape, centred.
/// An empty picture or target gives empty rectangles.
Placement placement(QSizeF picture, QSizeF target, const FramingChoice& choice);

/// placement() for a screen box of whole pixels: Fit's inner part is rounded to whole pixels (at least one each way,
/// the bands on either side differing by at most a pixel), so that the box and a face framed with the box's size
/// show the same picture on the same pixels.
Placement pixelPlacement(QSize picture, QSize box, const FramingChoice& choice);

/// The focus after the shown part of the picture is dragged by `distance` in target units (a part dragged to the
/// right shows what lies further right; to make the picture follow the mouse, pass the mouse's movement negated).
/// The part stops at the picture's edge; the focus returned is that of the part actually shown.
QPointF focusAfterDrag(QSizeF picture, QSizeF target, const FramingChoice& choice, QPointF distance);

/// The framing after zooming by `factor` (above 1 closer, below 1 further) around the centre of the part shown. The
/// zoom stays between 1 and kMaxFramingZoom, and the part inside the picture.
FramingChoice zoomedAround(QSizeF picture, QSizeF target, const FramingChoice& choice, double factor);

/// The closest zoomedAround() goes: a part a sixty-fourth of the largest across.
inline constexpr double kMaxFramingZoom = 64;

/// Why a framing cannot be used, as a sentence for the user, or an empty string when it can: the focus's two
/// numbers must lie within 0 to 1, and the zoom must be a finite number from 1 to kMaxFramingZoom. The composer's
/// command line and the faces file hold a framing to these bounds alike.
QString framingProblem(const FramingChoice& choice);

/// The framing modes' names in the composer and the faces file: "squeeze", "fill", "fit".
QString framingName(Framing mode);
/// The mode of that name (letter case ignored), or nothing.
std::optional<Framing> framingFromName(QStringView name);

} // namespace tellura
