#pragma once

#include "Catalogue.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <optional>

namespace tellura {

/// A flat face of an object in a sprite, onto which a picture is laid: a parallelogram given by three corners in
/// sprite pixels of the large zoom (fractions allowed). The picture's top-left corner goes to `topLeft`, its top-right
/// corner to `topRight` and its bottom-left corner to `bottomLeft`; the fourth corner follows.
///
/// Coordinates are continuous: sprite pixel (i, j) covers [i, i + 1) × [j, j + 1), so its centre is (i + ½, j + ½).
/// A pixel belongs to the face when its centre does (see contains()). The medium and small zooms use the face
/// scaled(0.5) and scaled(0.25).
struct Face {
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomLeft;

    /// topRight + bottomLeft − topLeft: where the picture's bottom-right corner goes.
    QPointF bottomRight() const { return topRight + bottomLeft - topLeft; }
    /// The top edge (from topLeft to topRight) and the left edge (from topLeft to bottomLeft).
    QPointF topEdge() const { return topRight - topLeft; }
    QPointF leftEdge() const { return bottomLeft - topLeft; }

    /// Every corner multiplied by `factor`: scaled(0.5) is the face on the medium zoom, scaled(0.25) on the small one.
    Face scaled(double factor) const;
    /// The face moved by `offset`.
    Face translated(QPointF offset) const;

    /// The area in square pixels; never negative (a mirrored face has the area of its mirror image).
    double area() const;
    /// True when the face has no area to speak of (its corners on one line, or not finite), so that nothing can be
    /// painted into it.
    bool isDegenerate() const;
    /// True when the picture lands mirrored: going from the top edge to the left edge turns the other way than on
    /// the picture.
    bool isMirrored() const;

    /// The smallest rectangle holding the four corners.
    QRectF bounds() const;
    /// The pixels of a sprite of `spriteSize` whose centres may lie in the face (those of bounds(), clipped to the
    /// sprite); empty when there are none.
    QRect pixelBounds(QSize spriteSize) const;

    /// Whether `point` lies in the face. The inside is open on two sides and closed on the other two, by the rule
    /// rasterisers use: a point exactly on an edge belongs to the face when the face lies below that edge (a top
    /// edge), or to its right when the edge is vertical (a left edge). Every edge is worked out from its two end
    /// points in the same order whichever face it belongs to, so two faces that share an edge (the same two corner
    /// points, in either order) on opposite sides never both claim a point, and together leave none of its points
    /// out. A degenerate face contains nothing.
    bool contains(QPointF point) const;
    /// Whether the centre of sprite pixel (x, y) lies in the face.
    bool containsPixel(int x, int y) const { return contains(QPointF(x + 0.5, y + 0.5)); }

    /// The face's shape for framing: the lengths of its top and left edges, in pixels.
    QSizeF shape() const;

    /// Where the point of the unit square (s, t) lands: (0, 0) is topLeft, (1, 0) topRight, (0, 1) bottomLeft.
    QPointF at(double s, double t) const { return topLeft + s * topEdge() + t * leftEdge(); }

    friend bool operator==(const Face&, const Face&) = default;
};

/// The face into which SkewPicBox puts a screen-image box of `screenSize` on `tile`. The transfer puts box pixel
/// (x, y) at column destinationX + x and at the pixel nearest to row destinationY + y − x · slope (slope =
/// skewSlope(kSkewAngle)); as a continuous map that is box point (u, v) → (destinationX + u, destinationY + v −
/// (u − ½) · slope), since pixel (x, y)'s centre (x + ½, y + ½) must land on the centre of the pixel it is put on.
/// Every pixel the transfer writes has its centre in this face or within half a pixel of its top or bottom edge.
Face screenFace(const TileConfig& tile, QSize screenSize);

/// The slant of a face as the game draws flat things, which the face's handles keep while they are dragged.
enum class Slant {
    WallRising,  ///< on a wall running up to the right: vertical sides, the top edge one row up for every two columns
    WallFalling, ///< on a wall running down to the right: vertical sides, one row down for every two columns
    Television,  ///< a television's screen: vertical sides, the top edge rising skewSlope(kSkewAngle) a column
    Floor,       ///< on the floor: a diamond whose edges all run one row for every two columns
    Free,        ///< any parallelogram
};

/// The handles of a face that a maker drags.
enum class FaceHandle { TopLeft, TopRight, BottomLeft, Move };

/// The face after its `handle` is dragged to `point` (in the same pixels as the face), keeping `slant`:
///
/// - TopRight: topLeft and the left edge stay; the top edge turns and stretches so that topRight comes as near to
///   `point` as the slant allows. Walls and the television keep the top edge on their slope through topLeft
///   (topRight is `point` projected square onto that line); the floor takes whichever of its two 2:1 directions
///   lies nearer to `point`, and its left edge then runs along the other one. Free puts topRight at `point`.
/// - BottomLeft: the same with the two edges' roles swapped (walls and the television keep it vertical).
/// - TopLeft: the opposite corner (bottomRight) stays, and so do the directions of the two edges; topLeft goes to
///   `point` exactly and the other two corners slide along their edges' lines. Free keeps the face's own directions.
/// - Move: the whole face moves, unchanged, so that topLeft lands on `point`.
///
/// Whenever the slant fixes an edge's direction and the face does not have it yet, that edge keeps its length and
/// takes the slant's direction, turned whichever way keeps the picture unmirrored (or as mirrored as it was). The
/// result may be degenerate (a corner dragged onto the opposite edge): callers check isDegenerate().
Face moveHandle(const Face& face, FaceHandle handle, QPointF point, Slant slant);

/// Where a handle is: its corner, and for the move handle the top-left corner it carries.
QPointF handlePoint(const Face& face, FaceHandle handle);

/// The middle of the face, where its move handle is drawn.
QPointF faceMiddle(const Face& face);

/// The face with `corner` put exactly at `point` and the other two corners where they were; the move handle stands
/// for the top-left corner. No slant is kept: this is a corner typed in as numbers.
Face withCorner(const Face& face, FaceHandle corner, QPointF point);

/// The face after `handle` is moved by `step` as an arrow key moves it, keeping `slant`: under a slant that lets the
/// corner slide only along a line, the step is stretched along that line so that the handle goes one whole step in
/// the step's direction (a wall's top-right corner taken a pixel to the right also goes half a pixel up). The face is
/// returned as it was when the handle cannot go that way at all (a wall's bottom-left corner taken sideways). The
/// result may be degenerate, as moveHandle's.
Face steppedHandle(const Face& face, FaceHandle handle, QPointF step, Slant slant);

/// A face to start with on a frame of `frame` pixels: on a wall rising to the right (the top edge one row up for
/// every two columns), half the frame wide (at least 4 pixels), in its middle, its corners on whole pixels. It always
/// covers a pixel of the frame.
Face startingFace(QSize frame);

/// Whether the face holds the centre of at least one pixel of a sprite of `spriteSize`.
bool coversAPixel(const Face& face, QSize spriteSize);

/// The face reshaped to `slant`: topLeft and both edges' lengths stay, the edges take the slant's directions (for the
/// floor, the diamond nearer the face's own top edge), turned so that the picture stays as mirrored as it was.
/// Free returns the face unchanged.
Face withSlant(const Face& face, Slant slant);

/// The slant a face has, so that a face read from a file shows it: the one whose edge directions are nearest to the
/// face's, when both edges are within a tenth of a degree of them (close enough for corners written with two
/// decimals on the smallest screen, and far enough from the television's 27° to tell it from a wall's 26.57°).
/// Free for any other face and for a degenerate one.
Slant slantOf(const Face& face);

/// The largest frame, across or down, that a face is laid on: far beyond any sprite of the game (a television's large
/// frame is 136 × 384), and what the faces file checks a face against when it does not know the frame.
inline constexpr int kLargestFrameSide = 4096;

/// How far a face's corners may lie, in large-zoom pixels, each way: from -kLargestFrameSide to 2 × kLargestFrameSide,
/// so that a face may reach past the largest frame by its size and no farther. The window's number fields, the
/// composer's --face and the faces file keep to it alike (parseFace).
inline constexpr double kFaceCornerMin = -kLargestFrameSide;
inline constexpr double kFaceCornerMax = 2.0 * kLargestFrameSide;

/// The outcome of reading a face from its text form: the face, or the reason it was refused as a sentence for the
/// user.
struct FaceParse {
    std::optional<Face> face;
    QString error;
};

/// Reads a face from its text form "X0,Y0,X1,Y1,X2,Y2": topLeft, topRight and bottomLeft in large-zoom pixels, as
/// the composer's --face takes it and the faces file holds it. Spaces around the numbers are allowed; a decimal point
/// is a full stop. Refused, with the reason: not six numbers, a number that is not finite or lies beyond kFaceCornerMin
/// to kFaceCornerMax, a face with no area, and a face that covers no pixel centre of a sprite of `spriteSize` (wholly
/// outside it, or too thin to cover one).
FaceParse parseFace(QStringView text, QSize spriteSize = kSpriteSize);

/// The text form of a face, each number written in the fewest digits that read back to it exactly.
QString formatFace(const Face& face);

} // namespace tellura
