#include "FaceSampler.h"

#include "Lanczos.h"
#include "PictureSurface.h"
#include "Resample.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace tellura {

namespace {

/// The length of an axis of `length` pixels halved `times` times, rounding up, never below 1.
int halved(int length, int times) {
    for (int i = 0; i < times && length > 1; ++i)
        length = (length + 1) / 2;
    return length;
}

/// How often an axis of `length` pixels can be halved while its pixels stay at least as fine as a filter `width`
/// pixels of the picture wide: the coarsest halving whose pixel, length / halved(length, k) picture pixels, is no
/// wider than the filter.
int halvingsFor(int length, double width) {
    int times = 0;
    for (int current = length; current > 1; ++times) {
        const int next = (current + 1) / 2;
        if (!(double(length) / double(next) <= width))
            break;
        current = next;
    }
    return times;
}

/// A 2 × 2 matrix [[a, b], [c, d]] acting on column vectors.
struct Matrix {
    double a, b, c, d;

    double determinant() const { return a * d - b * c; }
    Matrix inverse() const {
        const double det = determinant();
        return {d / det, -b / det, -c / det, a / det};
    }
    QPointF operator*(QPointF v) const { return QPointF(a * v.x() + b * v.y(), c * v.x() + d * v.y()); }
};

bool finite(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d);
}

/// Everything about a face and a placement that the sampler works out once: where the face's unit square lies on
/// the target, and the map from the sprite back into the picture.
struct Mapping {
    Matrix toUnit;      ///< sprite offset from the face's topLeft → the face's unit square (s, t)
    Matrix toPicture;   ///< sprite offset → picture offset, the inverse of the map J·: picture → sprite
    QPointF pictureAt;  ///< the picture point at the face's topLeft
    QRectF innerUnit;   ///< the inner rectangle in the unit square
    bool wholeInner;    ///< the inner rectangle is the whole target: no band to paint
    Matrix forward;     ///< picture offset → sprite offset (M)
    bool valid = false; ///< false when the face or the placement leaves nothing to paint
};

Mapping mappingOf(const Face& face, const Placement& placement) {
    Mapping m{};
    const QRectF& cut = placement.cut;
    const QRectF& inner = placement.inner;
    const QSizeF target = placement.target;
    if (face.isDegenerate() || !(cut.width() > 0 && cut.height() > 0) || !(inner.width() > 0 && inner.height() > 0) ||
        !(target.width() > 0 && target.height() > 0))
        return m;
    const QPointF top = face.topEdge(), left = face.leftEdge();
    const Matrix unitToSprite{top.x(), left.x(), top.y(), left.y()};
    m.toUnit = unitToSprite.inverse();
    m.innerUnit = QRectF(inner.x() / target.width(), inner.y() / target.height(), inner.width() / target.width(),
                         inner.height() / target.height());
    m.wholeInner =
        inner.left() <= 0 && inner.top() <= 0 && inner.right() >= target.width() && inner.bottom() >= target.height();
    // A picture pixel is (inner width / target width) / cut width of the unit square across, and likewise down.
    const double across = m.innerUnit.width() / cut.width(), down = m.innerUnit.height() / cut.height();
    m.forward = Matrix{top.x() * across, left.x() * down, top.y() * across, left.y() * down};
    m.toPicture = m.forward.inverse();
    // The face's topLeft is unit point (0, 0), which lies innerUnit.topLeft() before the cut's top-left corner.
    m.pictureAt = cut.topLeft() - QPointF(m.innerUnit.left() * cut.width() / m.innerUnit.width(),
                                          m.innerUnit.top() * cut.height() / m.innerUnit.height());
    m.valid = finite(m.toUnit) && finite(m.toPicture) && finite(m.forward) && std::isfinite(m.pictureAt.x()) &&
              std::isfinite(m.pictureAt.y());
    return m;
}

QSizeF filterWidths(const Matrix& forward) {
    const Matrix j = forward.inverse();
    const double ru = std::max(std::abs(j.a), std::abs(j.b)), rv = std::max(std::abs(j.c), std::abs(j.d));
    double c = 1;
    for (int k0 = -4; k0 <= 4; ++k0) {
        for (int k1 = -4; k1 <= 4; ++k1) {
            if (k0 == 0 && k1 == 0)
                continue;
            // b = Mᵀk: its u part is column 0 of M against k, its v part column 1.
            const double bu = std::abs(forward.a * k0 + forward.c * k1);
            const double bv = std::abs(forward.b * k0 + forward.d * k1);
            const double boundU = bu > 0 ? 1 / (bu * ru) : std::numeric_limits<double>::infinity();
            const double boundV = bv > 0 ? 1 / (bv * rv) : std::numeric_limits<double>::infinity();
            c = std::max(c, std::min(boundU, boundV));
        }
    }
    return QSizeF(std::max(1.0, c * ru), std::max(1.0, c * rv));
}

/// The filter along one axis of a level: for one sample, the first pixel read and the weights of the pixels from it.
///
/// The weights are lanczos3(x) = sin(πx) sin(πx / 3) / (π²x² / 3) at x = (i + ½ − c) / f. From one pixel to the
/// next both sines turn through a fixed angle, so they are stepped (sin(a + d) = sin a cos d + cos a sin d) instead of
/// taken anew: a sample costs two sines and two cosines an axis instead of two sines a tap. That takes a frame of a
/// drag from about 2.0 to about 1.25 times the reference's time (BM_FaceDragFrame/0 against
/// BM_ChangeScreenWallMountReference, in the same run), a third less. The stepped sines stay within 1e-15 of the
/// direct ones.
class AxisFilter {
public:
    int first = 0;
    std::vector<float> weights;

    /// A filter `stretch` pixels wide on an axis `length` pixels long.
    AxisFilter(double stretch, int length)
        : m_stretch(stretch)
        , m_length(length)
        , m_turnCos(std::cos(std::numbers::pi / stretch))
        , m_turnSin(std::sin(std::numbers::pi / stretch))
        , m_thirdCos(std::cos(std::numbers::pi / stretch / kLanczosLobes))
        , m_thirdSin(std::sin(std::numbers::pi / stretch / kLanczosLobes)) {}

    /// The weights for a sample at `centre` (in the level's pixels, with pixel i's centre at i + ½), as resample()
    /// weighs a target pixel.
    void set(double centre) {
        const double c = std::clamp(centre, 0.0, double(m_length));
        const double reach = kLanczosLobes * m_stretch;
        first = int(std::max(0.0, std::floor(c - reach - 0.5) + 1));
        const int end = int(std::min(double(m_length), std::ceil(c + reach - 0.5)));
        const double x0 = (double(first) + 0.5 - c) / m_stretch;
        double sine = std::sin(std::numbers::pi * x0), cosine = std::cos(std::numbers::pi * x0);
        double third = std::sin(std::numbers::pi * x0 / kLanczosLobes);
        double thirdCosine = std::cos(std::numbers::pi * x0 / kLanczosLobes);
        m_raw.clear();
        double sum = 0;
        for (int i = first; i < end; ++i) {
            const double x = (double(i) + 0.5 - c) / m_stretch;
            double w = 0;
            if (std::abs(x) < 1e-8)
                w = 1;
            else if (std::abs(x) < kLanczosLobes)
                w = kLanczosLobes * sine * third / (std::numbers::pi * std::numbers::pi * x * x);
            m_raw.push_back(w);
            sum += w;
            const double nextSine = sine * m_turnCos + cosine * m_turnSin;
            cosine = cosine * m_turnCos - sine * m_turnSin;
            sine = nextSine;
            const double nextThird = third * m_thirdCos + thirdCosine * m_thirdSin;
            thirdCosine = thirdCosine * m_thirdCos - third * m_thirdSin;
            third = nextThird;
        }
        weights.resize(m_raw.size());
        for (std::size_t i = 0; i < m_raw.size(); ++i)
            weights[i] = float(m_raw[i] / sum);
    }

private:
    double m_stretch;
    int m_length;
    double m_turnCos, m_turnSin;   // the turn of sin(πx) from one pixel to the next
    double m_thirdCos, m_thirdSin; // and of sin(πx / 3)
    std::vector<double> m_raw;
};

std::uint8_t toByte(float v) {
    return std::uint8_t(std::clamp(int(std::floor(v + 0.5f)), 0, 255));
}

/// Source-over of a premultiplied pixel onto an opaque one, as PictureSurface::PaintPicture composes.
QRgb over(QRgb top, QRgb below) {
    const int alpha = qAlpha(top);
    if (alpha == 255)
        return top;
    if (alpha == 0)
        return qRgb(qRed(below), qGreen(below), qBlue(below));
    const int rest = 255 - alpha;
    auto mix = [rest](int t, int b) { return t + (b * rest + 127) / 255; };
    return qRgb(mix(qRed(top), qRed(below)), mix(qGreen(top), qGreen(below)), mix(qBlue(top), qBlue(below)));
}

} // namespace

struct PreparedPicture::Shared {
    QImage picture;
    bool alpha = false;
    QMutex mutex;
    std::map<std::pair<int, int>, QImage> levels; // the halvings made so far; (0, 0) is not among them

    QImage level(int across, int down) {
        if (across == 0 && down == 0)
            return picture;
        const auto found = levels.find({across, down});
        if (found != levels.end())
            return found->second;
        // The parent is fixed by the level alone, so the same picture always makes the same bytes.
        const QImage parent = across > 0 && down > 0 ? level(across - 1, down - 1)
                              : across > 0           ? level(across - 1, 0)
                                                     : level(0, down - 1);
        const QImage made = resample(parent, QSize(halved(picture.width(), across), halved(picture.height(), down)));
        levels.emplace(std::pair(across, down), made);
        return made;
    }
};

PreparedPicture::PreparedPicture(const QImage& picture) {
    if (picture.isNull())
        return;
    m_shared = std::make_shared<Shared>();
    m_shared->alpha = picture.hasAlphaChannel();
    const QImage::Format format = m_shared->alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    m_shared->picture = picture.format() == format ? picture : picture.convertToFormat(format);
}

QSize PreparedPicture::size() const {
    return m_shared ? m_shared->picture.size() : QSize();
}

bool PreparedPicture::hasAlphaChannel() const {
    return m_shared && m_shared->alpha;
}

QSize PreparedPicture::levelSize(int across, int down) const {
    if (!m_shared)
        return {};
    return QSize(halved(m_shared->picture.width(), across), halved(m_shared->picture.height(), down));
}

QImage PreparedPicture::level(int across, int down) const {
    if (!m_shared || across < 0 || down < 0)
        return {};
    const QMutexLocker lock(&m_shared->mutex);
    return m_shared->level(across, down);
}

QSizeF faceFilterWidths(const Face& face, const Placement& placement) {
    const Mapping m = mappingOf(face, placement);
    return m.valid ? filterWidths(m.forward) : QSizeF(1, 1);
}

void paintFace(QImage& sprite, const Face& face, const PreparedPicture& picture, const Placement& placement,
               std::optional<QRgb> under, QRgb band) {
    if (picture.isNull() || sprite.format() != QImage::Format_RGB32)
        return;
    const Mapping m = mappingOf(face, placement);
    const QRect pixels = face.pixelBounds(sprite.size());
    if (!m.valid || pixels.isEmpty())
        return;

    const QSizeF widths = filterWidths(m.forward);
    const QSize full = picture.size();
    const int across = halvingsFor(full.width(), widths.width());
    const int down = halvingsFor(full.height(), widths.height());
    const QImage level = picture.level(across, down);
    if (level.isNull())
        return;
    // The level's pixels per picture pixel, and the filter's width left to make up in them (1 to 2).
    const double scaleU = double(level.width()) / full.width(), scaleV = double(level.height()) / full.height();
    const double stretchU = std::max(1.0, widths.width() * scaleU);
    const double stretchV = std::max(1.0, widths.height() * scaleV);
    const bool alpha = picture.hasAlphaChannel();

    AxisFilter filterU(stretchU, level.width()), filterV(stretchV, level.height());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(sprite.scanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            if (!face.contains(centre))
                continue;
            const QPointF offset = centre - face.topLeft;
            if (!m.wholeInner) {
                const QPointF unit = m.toUnit * offset;
                if (unit.x() < m.innerUnit.left() || unit.x() >= m.innerUnit.right() || unit.y() < m.innerUnit.top() ||
                    unit.y() >= m.innerUnit.bottom()) {
                    row[x] = band;
                    continue;
                }
            }
            const QPointF at = m.pictureAt + m.toPicture * offset;
            filterU.set(at.x() * scaleU);
            filterV.set(at.y() * scaleV);

            float b = 0, g = 0, r = 0, a = 0;
            for (std::size_t j = 0; j < filterV.weights.size(); ++j) {
                const auto* source =
                    reinterpret_cast<const QRgb*>(level.constScanLine(filterV.first + int(j))) + filterU.first;
                float rb = 0, rg = 0, rr = 0, ra = 0;
                for (std::size_t i = 0; i < filterU.weights.size(); ++i) {
                    const float w = filterU.weights[i];
                    const QRgb p = source[i];
                    rb += w * float(qBlue(p));
                    rg += w * float(qGreen(p));
                    rr += w * float(qRed(p));
                    ra += w * float(qAlpha(p));
                }
                const float w = filterV.weights[j];
                b += w * rb;
                g += w * rg;
                r += w * rr;
                a += w * ra;
            }
            const std::uint8_t alphaByte = alpha ? toByte(a) : 255;
            const QRgb sample = qRgba(std::min(toByte(r), alphaByte), std::min(toByte(g), alphaByte),
                                      std::min(toByte(b), alphaByte), alphaByte);
            row[x] = alpha ? over(sample, under.value_or(row[x])) : sample;
        }
    }
}

void paintFace(PictureSurface& sprite, const Face& face, const PreparedPicture& picture, const Placement& placement,
               std::optional<QRgb> under, QRgb band) {
    QImage painted = sprite.Image();
    paintFace(painted, face, picture, placement, under, band);
    // Only the face's pixels can have changed; the surface takes them one by one.
    const QRect pixels = face.pixelBounds(painted.size());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (painted.pixel(x, y) != sprite.Image().pixel(x, y))
                sprite.PSet(float(x), float(y), fromQRgb(painted.pixel(x, y)));
}

Placement facePlacement(const Face& face, QSize picture, const FramingChoice& choice) {
    return placement(QSizeF(picture), face.shape(), choice);
}

void paintOnFace(QImage& sprite, int zoom, const Face& face, const PreparedPicture& picture,
                 const FramingChoice& choice) {
    paintFace(sprite, face.scaled(1.0 / zoomFactor(zoom)), picture, facePlacement(face, picture.size(), choice));
}

} // namespace tellura
