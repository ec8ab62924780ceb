#include "Face.h"

#include "SkewPicBox.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace tellura {

namespace {

double cross(QPointF a, QPointF b) {
    return a.x() * b.y() - a.y() * b.x();
}

double dot(QPointF a, QPointF b) {
    return a.x() * b.x() + a.y() * b.y();
}

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

/// One edge of a face tested against a point.
struct EdgeTest {
    double value; ///< positive on the face's side of the edge, negative on the other, zero on its line
    bool topLeft; ///< whether the face lies below the edge, or to its right when the edge is vertical
};

/// Tests `p` against the edge from `a` to `b` of a face whose corners run clockwise on screen (orientation +1) or
/// anticlockwise (−1). The edge function is worked out from the two end points taken in one fixed order (the smaller
/// x first, then the smaller y), so that both faces sharing the edge compute the very same number and only its sign
/// differs.
EdgeTest edgeTest(QPointF a, QPointF b, QPointF p, double orientation) {
    const bool swap = a.x() > b.x() || (a.x() == b.x() && a.y() > b.y());
    const QPointF first = swap ? b : a, second = swap ? a : b;
    const QPointF d = second - first;
    const double canonical = cross(d, p - first);
    // From a to b the edge function changes sign with the order; inside is where it has the face's orientation.
    const double sign = (swap ? -1.0 : 1.0) * orientation;
    // The inward normal: (−d.y, d.x) turned to the inside.
    const double normalX = -d.y() * sign, normalY = d.x() * sign;
    return {canonical * sign, normalY > 0 || (normalY == 0 && normalX > 0)};
}

/// A slant's directions: the line its top edge runs along and the line its left edge runs along (unsigned).
struct Directions {
    QPointF top;
    QPointF left;
};

/// The direction pairs a slant allows: one for walls and the television, two for the floor (which of its 2:1 lines
/// the top edge takes). Free has none.
std::vector<Directions> directionsOf(Slant slant) {
    switch (slant) {
    case Slant::WallRising:
        return {{QPointF(2, -1), QPointF(0, 1)}};
    case Slant::WallFalling:
        return {{QPointF(2, 1), QPointF(0, 1)}};
    case Slant::Television:
        return {{QPointF(1, -skewSlope(kSkewAngle)), QPointF(0, 1)}};
    case Slant::Floor:
        return {{QPointF(2, 1), QPointF(2, -1)}, {QPointF(2, -1), QPointF(2, 1)}};
    case Slant::Free:
        break;
    }
    return {};
}

/// The angle between the lines of u and d, in radians (0 to π/2).
double lineAngle(QPointF u, QPointF d) {
    return std::atan2(std::abs(cross(u, d)), std::abs(dot(u, d)));
}

/// Whether a vector lies along a line (to rounding); a zero vector lies along every line.
bool along(QPointF v, QPointF line) {
    return std::abs(cross(v, line)) <= 1e-12 * length(v) * length(line);
}

/// The pair whose `top` (or `left`) line lies nearest to v.
const Directions& nearest(const std::vector<Directions>& pairs, QPointF v, bool byTop) {
    const Directions* best = &pairs.front();
    for (const Directions& pair : pairs)
        if (lineAngle(v, byTop ? pair.top : pair.left) < lineAngle(v, byTop ? best->top : best->left))
            best = &pair;
    return *best;
}

QPointF projected(QPointF v, QPointF line) {
    return line * (dot(v, line) / dot(line, line));
}

/// The orientation of a face's edges: +1 when the picture is laid unmirrored (or the face is degenerate), −1 when
/// mirrored.
double orientationOf(QPointF top, QPointF left) {
    return cross(top, left) < 0 ? -1.0 : 1.0;
}

/// `old` made to run along `line`: unchanged if it already does; otherwise its length along the line, turned so that
/// together with `other` the face keeps `orientation` (other is the top edge when old is the left one, or the other
/// way round, as `isLeft` says). When `other` gives no turn (it is zero), old keeps the side it pointed to.
QPointF alignedEdge(QPointF old, QPointF line, QPointF other, double orientation, bool isLeft) {
    if (along(old, line))
        return old;
    const QPointF unit = line / length(line);
    const QPointF edge = unit * length(old);
    const double turn = isLeft ? cross(other, edge) : cross(edge, other);
    if (turn != 0)
        return turn * orientation > 0 ? edge : -edge;
    return dot(edge, old) >= 0 ? edge : -edge;
}

Face fromEdges(QPointF topLeft, QPointF top, QPointF left) {
    return Face{topLeft, topLeft + top, topLeft + left};
}

QString quoted(QStringView text) {
    return QStringLiteral("“%1”").arg(text);
}

} // namespace

Face Face::scaled(double factor) const {
    return Face{topLeft * factor, topRight * factor, bottomLeft * factor};
}

Face Face::translated(QPointF offset) const {
    return Face{topLeft + offset, topRight + offset, bottomLeft + offset};
}

double Face::area() const {
    return std::abs(cross(topEdge(), leftEdge()));
}

bool Face::isDegenerate() const {
    // A millionth of a pixel: far below anything that covers a pixel's centre, far above rounding noise.
    return !(finite(topLeft) && finite(topRight) && finite(bottomLeft)) || !(area() > 1e-6);
}

bool Face::isMirrored() const {
    return cross(topEdge(), leftEdge()) < 0;
}

QRectF Face::bounds() const {
    const QPointF corners[] = {topLeft, topRight, bottomLeft, bottomRight()};
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPointF& c : corners) {
        left = std::min(left, c.x());
        right = std::max(right, c.x());
        top = std::min(top, c.y());
        bottom = std::max(bottom, c.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRect Face::pixelBounds(QSize spriteSize) const {
    if (isDegenerate() || spriteSize.isEmpty())
        return {};
    const QRectF b = bounds();
    // Pixel i's centre i + ½ can lie in [left, right] only for ceil(left − ½) <= i <= floor(right − ½).
    const auto clampTo = [](double v, int limit) { return int(std::clamp(v, -1.0, double(limit))); };
    const int x0 = clampTo(std::ceil(b.left() - 0.5), spriteSize.width());
    const int x1 = clampTo(std::floor(b.right() - 0.5), spriteSize.width() - 1);
    const int y0 = clampTo(std::ceil(b.top() - 0.5), spriteSize.height());
    const int y1 = clampTo(std::floor(b.bottom() - 0.5), spriteSize.height() - 1);
    const QRect r(QPoint(std::max(x0, 0), std::max(y0, 0)), QPoint(x1, y1));
    return r.isValid() ? r : QRect();
}

bool Face::contains(QPointF point) const {
    if (isDegenerate() || !finite(point))
        return false;
    const double orientation = isMirrored() ? -1.0 : 1.0;
    const QPointF corners[] = {topLeft, topRight, bottomRight(), bottomLeft};
    for (int i = 0; i < 4; ++i) {
        const EdgeTest test = edgeTest(corners[i], corners[(i + 1) % 4], point, orientation);
        if (test.value < 0 || (test.value == 0 && !test.topLeft))
            return false;
    }
    return true;
}

QSizeF Face::shape() const {
    return QSizeF(length(topEdge()), length(leftEdge()));
}

Face screenFace(const TileConfig& tile, QSize screenSize) {
    const double slope = skewSlope(kSkewAngle);
    const auto map = [&](double u, double v) {
        return QPointF(tile.destinationX + u, tile.destinationY + v - (u - 0.5) * slope);
    };
    return Face{map(0, 0), map(screenSize.width(), 0), map(0, screenSize.height())};
}

Face moveHandle(const Face& face, FaceHandle handle, QPointF point, Slant slant) {
    const std::vector<Directions> pairs = directionsOf(slant);
    const QPointF top = face.topEdge(), left = face.leftEdge();
    const double orientation = orientationOf(top, left);
    switch (handle) {
    case FaceHandle::Move:
        return face.translated(point - face.topLeft);
    case FaceHandle::TopRight: {
        if (pairs.empty())
            return Face{face.topLeft, point, face.bottomLeft};
        const Directions& pair = nearest(pairs, point - face.topLeft, true);
        const QPointF newTop = projected(point - face.topLeft, pair.top);
        return fromEdges(face.topLeft, newTop, alignedEdge(left, pair.left, newTop, orientation, true));
    }
    case FaceHandle::BottomLeft: {
        if (pairs.empty())
            return Face{face.topLeft, face.topRight, point};
        const Directions& pair = nearest(pairs, point - face.topLeft, false);
        const QPointF newLeft = projected(point - face.topLeft, pair.left);
        return fromEdges(face.topLeft, alignedEdge(top, pair.top, newLeft, orientation, false), newLeft);
    }
    case FaceHandle::TopLeft: {
        QPointF a = top, b = left;
        if (!pairs.empty()) {
            const Directions& pair = nearest(pairs, top, true);
            a = pair.top;
            b = pair.left;
        }
        const double det = cross(a, b);
        if (!(std::abs(det) > 1e-12 * length(a) * length(b)) || !finite(point))
            return Face{point, face.topRight, face.bottomLeft}; // no directions to keep: the corner alone moves
        // bottomRight − point = α a + β b, solved by Cramer's rule.
        const QPointF rest = face.bottomRight() - point;
        const double alpha = cross(rest, b) / det, beta = cross(a, rest) / det;
        return fromEdges(point, alpha * a, beta * b);
    }
    }
    return face;
}

QPointF handlePoint(const Face& face, FaceHandle handle) {
    switch (handle) {
    case FaceHandle::TopRight:
        return face.topRight;
    case FaceHandle::BottomLeft:
        return face.bottomLeft;
    case FaceHandle::TopLeft:
    case FaceHandle::Move:
        break;
    }
    return face.topLeft;
}

QPointF faceMiddle(const Face& face) {
    return face.topLeft + (face.topEdge() + face.leftEdge()) / 2;
}

Face withCorner(const Face& face, FaceHandle corner, QPointF point) {
    Face moved = face;
    (corner == FaceHandle::TopRight     ? moved.topRight
     : corner == FaceHandle::BottomLeft ? moved.bottomLeft
                                        : moved.topLeft) = point;
    return moved;
}

Face steppedHandle(const Face& face, FaceHandle handle, QPointF step, Slant slant) {
    const QPointF from = handlePoint(face, handle);
    const Face moved = moveHandle(face, handle, from + step, slant);
    // How far the handle went along the step's direction, for each step asked: under a slant a corner slides along a
    // line, and the step is stretched so that it goes one whole step that way.
    const double along = dot(handlePoint(moved, handle) - from, step) / dot(step, step);
    if (!(along > 1e-9))
        return face;
    if (std::abs(along - 1) > 1e-9)
        return moveHandle(face, handle, from + step / along, slant);
    return moved;
}

Face startingFace(QSize frame) {
    // An even width, so that the top edge's rise of half the width ends on a whole pixel too.
    const double width = std::max(4.0, 2 * std::round(frame.width() / 4.0));
    const double height = std::max(4.0, std::round(std::min(frame.height() / 3.0, width)));
    // The middle of the face lies half its top edge's rise and half its height below topLeft.
    const QPointF topLeft(std::round((frame.width() - width) / 2),
                          std::round(frame.height() / 2.0 - (height - width / 2) / 2));
    return Face{topLeft, topLeft + QPointF(width, -width / 2), topLeft + QPointF(0, height)};
}

bool coversAPixel(const Face& face, QSize spriteSize) {
    if (face.isDegenerate())
        return false;
    const QRect pixels = face.pixelBounds(spriteSize);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (face.containsPixel(x, y))
                return true;
    return false;
}

Face withSlant(const Face& face, Slant slant) {
    const std::vector<Directions> pairs = directionsOf(slant);
    if (pairs.empty())
        return face;
    const QPointF top = face.topEdge(), left = face.leftEdge();
    const Directions& pair = nearest(pairs, top, true);
    QPointF newTop = top;
    if (!along(top, pair.top)) {
        newTop = pair.top * (length(top) / length(pair.top));
        if (dot(newTop, top) < 0)
            newTop = -newTop;
    }
    return fromEdges(face.topLeft, newTop, alignedEdge(left, pair.left, newTop, orientationOf(top, left), true));
}

Slant slantOf(const Face& face) {
    if (face.isDegenerate())
        return Slant::Free;
    constexpr double tolerance = 0.1 * std::numbers::pi / 180;
    Slant best = Slant::Free;
    double bestDeviation = tolerance;
    for (Slant slant : {Slant::WallRising, Slant::WallFalling, Slant::Television, Slant::Floor}) {
        for (const Directions& pair : directionsOf(slant)) {
            const double deviation =
                std::max(lineAngle(face.topEdge(), pair.top), lineAngle(face.leftEdge(), pair.left));
            if (deviation <= bestDeviation) {
                best = slant;
                bestDeviation = deviation;
            }
        }
    }
    return best;
}

FaceParse parseFace(QStringView text, QSize spriteSize) {
    const QList<QStringView> parts = text.split(u',');
    if (parts.size() != 6) {
        return {std::nullopt, QStringLiteral("A face is six numbers separated by commas, X0,Y0,X1,Y1,X2,Y2 (its "
                                             "top-left, top-right and bottom-left corners); %1 has %2.")
                                  .arg(quoted(text))
                                  .arg(text.trimmed().isEmpty() ? 0 : parts.size())};
    }
    std::array<double, 6> v{};
    const QLocale c = QLocale::c();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const QStringView part = parts[qsizetype(i)].trimmed();
        bool ok = false;
        v[i] = c.toDouble(part, &ok);
        if (part.isEmpty())
            return {std::nullopt,
                    QStringLiteral("The face %1 has an empty place where a number should be.").arg(quoted(text))};
        if (!ok)
            return {std::nullopt,
                    QStringLiteral("The face %1 holds %2, which is not a number.").arg(quoted(text), quoted(part))};
        if (!std::isfinite(v[i]))
            return {
                std::nullopt,
                QStringLiteral("The face %1 holds %2, which is not a finite number.").arg(quoted(text), quoted(part))};
        if (v[i] < kFaceCornerMin || v[i] > kFaceCornerMax)
            return {std::nullopt, QStringLiteral("The face %1 holds %2, which lies too far: a corner's numbers go from "
                                                 "%3 to %4.")
                                      .arg(quoted(text), quoted(part))
                                      .arg(kFaceCornerMin)
                                      .arg(kFaceCornerMax)};
    }
    const Face face{QPointF(v[0], v[1]), QPointF(v[2], v[3]), QPointF(v[4], v[5])};
    if (face.isDegenerate())
        return {std::nullopt,
                QStringLiteral("The face %1 has no area: its three corners lie on one line.").arg(quoted(text))};
    const QRectF sprite(QPointF(0, 0), QSizeF(spriteSize));
    if (!face.bounds().intersects(sprite))
        return {std::nullopt, QStringLiteral("The face %1 lies wholly outside the %2 × %3 sprite.")
                                  .arg(quoted(text))
                                  .arg(spriteSize.width())
                                  .arg(spriteSize.height())};
    if (coversAPixel(face, spriteSize))
        return {face, {}};
    return {std::nullopt, QStringLiteral("The face %1 covers no pixel of the %2 × %3 sprite: it holds no pixel's "
                                         "centre.")
                              .arg(quoted(text))
                              .arg(spriteSize.width())
                              .arg(spriteSize.height())};
}

QString formatFace(const Face& face) {
    QString text;
    const double values[] = {face.topLeft.x(),  face.topLeft.y(),    face.topRight.x(),
                             face.topRight.y(), face.bottomLeft.x(), face.bottomLeft.y()};
    for (double v : values) {
        if (!text.isEmpty())
            text += u',';
        char buffer[32];
        // The shortest digits that read back to the same double; a negative zero is written as 0.
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v == 0 ? 0.0 : v);
        text += error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QStringLiteral("nan");
    }
    return text;
}

} // namespace tellura
