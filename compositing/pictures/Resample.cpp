#include "Resample.h"

#include "Lanczos.h"
#include "ResampleDetail.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TELLURA_SSE2
#endif

namespace tellura {

namespace {

/// Which source pixels each target pixel of one axis reads, and how much of each. Both the first and the last pixel
/// read never decrease from one target pixel to the next, which lets the squeeze read the source row by row once.
struct AxisWeights {
    std::vector<int> first;      // first source pixel read by each target pixel of the window
    std::vector<int> count;      // how many
    std::vector<std::size_t> at; // where its weights start in `weights`
    std::vector<float> weights;

    int begin() const { return first.front(); }
    int end() const { return first.back() + count.back(); }
    /// One past the last source pixel that target pixel j reads.
    int end(int j) const { return first[std::size_t(j)] + count[std::size_t(j)]; }
};

/// The most target pixels that any one source pixel contributes to.
int mostOpenRows(const AxisWeights& w) {
    const int targets = int(w.first.size());
    int most = 1, lo = 0, hi = 0; // target pixels [lo, hi) read source pixel i
    for (int i = w.begin(); i < w.end(); ++i) {
        while (hi < targets && w.first[std::size_t(hi)] <= i)
            ++hi;
        while (lo < hi && w.end(lo) <= i)
            ++lo;
        most = std::max(most, hi - lo);
    }
    return most;
}

/// Box weights: see resampleAreaAverage. In units of 1/T source pixel every edge is an integer (the target pixel
/// covers [j · S, (j + 1) · S), source pixel i covers [i · T, (i + 1) · T)), so the overlaps are exact and only the
/// final division rounds. The cut is always the whole source.
AxisWeights areaWeights(int sourceLength, double /*cutStart*/, double /*cutLength*/, int targetLength, int from,
                        int to) {
    AxisWeights w;
    const qint64 s = sourceLength, t = targetLength;
    for (qint64 j = from; j < to; ++j) {
        const qint64 lo = j * s, hi = (j + 1) * s;
        const qint64 i0 = lo / t, i1 = std::min((hi + t - 1) / t, s);
        w.first.push_back(int(i0));
        w.count.push_back(int(i1 - i0));
        w.at.push_back(w.weights.size());
        for (qint64 i = i0; i < i1; ++i) {
            const qint64 overlap = std::min(hi, (i + 1) * t) - std::max(lo, i * t);
            w.weights.push_back(float(double(overlap) / double(s)));
        }
    }
    return w;
}

constexpr double kLobes = kLanczosLobes;

/// Lanczos weights: see resample() for the convention. The target's length spans the part of the source from
/// `cutStart` to `cutStart + cutLength`; a centre beyond the source's edge is read as if on it.
AxisWeights lanczosWeights(int sourceLength, double cutStart, double cutLength, int targetLength, int from, int to) {
    AxisWeights w;
    const double scale = cutLength / double(targetLength);
    const double stretch = std::max(scale, 1.0);
    const double reach = kLobes * stretch;
    std::vector<double> raw;
    for (qint64 j = from; j < to; ++j) {
        // With the whole source as the cut (start 0, length S) this is (j + ½) · S / T to the bit, as it always was.
        const double centre = std::clamp(cutStart + (double(j) + 0.5) * scale, 0.0, double(sourceLength));
        // Pixels whose centres lie strictly within `reach` of the centre; the lobes end in zeros at ±reach.
        // Clamped before they become integers, so that the reach of a cut far larger than the source stays defined.
        const qint64 i0 = qint64(std::max(0.0, std::floor(centre - reach - 0.5) + 1));
        const qint64 i1 = qint64(std::min(double(sourceLength), std::ceil(centre + reach - 0.5)));
        raw.clear();
        double sum = 0;
        for (qint64 i = i0; i < i1; ++i) {
            raw.push_back(lanczos((double(i) + 0.5 - centre) / stretch));
            sum += raw.back();
        }
        w.first.push_back(int(i0));
        w.count.push_back(int(raw.size()));
        w.at.push_back(w.weights.size());
        for (double r : raw)
            w.weights.push_back(float(r / sum));
    }
    return w;
}

/// Source rows as premultiplied ARGB. 32-bit pictures are read in place; others are converted a band of rows at a
/// time, so that a huge palette or grey picture is never converted whole.
class RowSource {
public:
    explicit RowSource(const QImage& image)
        : m_image(image)
        , m_direct(image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32) {}

    const QRgb* row(int y) {
        if (m_direct)
            return reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        if (y < m_bandStart || y >= m_bandStart + m_band.height()) {
            const int rows = std::clamp(256 * 1024 / std::max(1, m_image.width()), 1, m_image.height() - y);
            m_band = m_image.copy(0, y, m_image.width(), rows).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            m_bandStart = y;
        }
        return reinterpret_cast<const QRgb*>(m_band.constScanLine(y - m_bandStart));
    }

private:
    const QImage& m_image;
    const bool m_direct;
    QImage m_band;
    int m_bandStart = 0;
};

std::uint8_t toByte(float v) {
    return std::uint8_t(std::clamp(int(std::floor(v + 0.5f)), 0, 255));
}

/// One pixel's premultiplied channels while it is filtered, in the order of a QRgb's bytes in memory.
struct Pixel {
    float b, g, r, a;
};
static_assert(sizeof(Pixel) == 4 * sizeof(float), "the squeeze loads a pixel's four channels at once");

/// Widens a row of QRgb to Pixels; with `sse2`, four at a time where the processor has SSE2.
void toPixels(const QRgb* row, std::vector<Pixel>& line, bool sse2) {
    std::size_t i = 0;
#ifdef TELLURA_SSE2
    // Four pixels at a time: the bytes widened to 16 and then 32 bits, each pixel's four converted at once.
    const __m128i zero = _mm_setzero_si128();
    for (; sse2 && i + 4 <= line.size(); i += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
        auto* out = reinterpret_cast<float*>(line.data() + i);
        _mm_storeu_ps(out, _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)));
        _mm_storeu_ps(out + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)));
        _mm_storeu_ps(out + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)));
        _mm_storeu_ps(out + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)));
    }
#else
    Q_UNUSED(sse2);
#endif
    for (; i < line.size(); ++i)
        line[i] = Pixel{float(qBlue(row[i])), float(qGreen(row[i])), float(qRed(row[i])), float(qAlpha(row[i]))};
}

/// Adds w · p to s, channel by channel.
inline void addWeighted(Pixel& s, float w, const Pixel& p) {
    s.a += w * p.a;
    s.r += w * p.r;
    s.g += w * p.g;
    s.b += w * p.b;
}

/// Squeezes one row across: target pixel x is the sum over k of weight k times source pixel first + k, added in the
/// order of k. `line` holds the row's pixels from source column `firstColumn` on. With `sse2`, four target pixels at
/// a time where the processor has SSE2, to the same bits.
void squeezeAcross(const AxisWeights& across, const std::vector<Pixel>& line, int firstColumn, Pixel* out, bool sse2) {
    const std::size_t width = across.first.size();
    const auto pixelsOf = [&](std::size_t x) { return line.data() + (across.first[x] - firstColumn); };
    const auto weightsOf = [&](std::size_t x) { return across.weights.data() + across.at[x]; };
    std::size_t x = 0;
#ifdef TELLURA_SSE2
    // Four target pixels at a time, each one's four channels in one register. Every sum keeps its own order of
    // additions, and a multiplication and an addition are rounded one by one in the registers as in the plain loop,
    // so the result is the same to the bit; but the processor works on four independent sums at once instead of
    // waiting for each addition to finish before it can start the next. It halves the squeeze: a photo decoded
    // at 1/8 squeezed into the Wall Mount's box takes 1.38 ms of CPU against 2.74 ms on the plain path (medians of 25,
    // BM_ResampleEighthPhoto against BM_ResampleEighthPhotoPlain in bench/bench_loadpicture.cpp, in one run).
    const auto load = [](const Pixel* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); };
    const auto add = [](__m128 s, float w, __m128 p) { return _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(w), p)); };
    for (; sse2 && x + 4 <= width; x += 4) {
        const Pixel* p[4] = {pixelsOf(x), pixelsOf(x + 1), pixelsOf(x + 2), pixelsOf(x + 3)};
        const float* w[4] = {weightsOf(x), weightsOf(x + 1), weightsOf(x + 2), weightsOf(x + 3)};
        const int count[4] = {across.count[x], across.count[x + 1], across.count[x + 2], across.count[x + 3]};
        const int together = std::min(std::min(count[0], count[1]), std::min(count[2], count[3]));
        __m128 s[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
        for (int k = 0; k < together; ++k) {
            s[0] = add(s[0], w[0][k], load(p[0] + k));
            s[1] = add(s[1], w[1][k], load(p[1] + k));
            s[2] = add(s[2], w[2][k], load(p[2] + k));
            s[3] = add(s[3], w[3][k], load(p[3] + k));
        }
        for (std::size_t i = 0; i < 4; ++i) {
            for (int k = together; k < count[i]; ++k)
                s[i] = add(s[i], w[i][k], load(p[i] + k));
            _mm_storeu_ps(reinterpret_cast<float*>(out + x + i), s[i]);
        }
    }
#else
    Q_UNUSED(sse2);
#endif
    for (; x < width; ++x) {
        const Pixel* p = pixelsOf(x);
        const float* w = weightsOf(x);
        Pixel s{0, 0, 0, 0};
        for (int k = 0; k < across.count[x]; ++k)
            addWeighted(s, w[k], p[k]);
        out[x] = s;
    }
}

/// Which source pixels the target pixels [from, to) of one axis read, when the target's length spans the part of the
/// source from cutStart to cutStart + cutLength.
using WeightsOf = AxisWeights (*)(int sourceLength, double cutStart, double cutLength, int targetLength, int from,
                                  int to);

/// The whole of a picture as a cut.
QRectF wholeOf(const QImage& source) {
    return QRectF(0, 0, source.width(), source.height());
}

/// The separable squeeze of the `cut` of the source: source rows are read once each, top to bottom. A row is squeezed
/// across into `across` values and added, with its vertical weight, to every target row it contributes to. Memory is
/// the window's size plus one row, whatever the source's. `sse2` false takes the plain path of every step.
QImage resampleWith(const QImage& source, const QRectF& cut, QSize size, const QRect& window, WeightsOf weightsOf,
                    bool sse2 = true) {
    const QRect visible = window & QRect(QPoint(0, 0), size);
    if (source.isNull() || visible.isEmpty())
        return {};
    // Compared exactly: QRectF's own comparison allows for rounding.
    const QRectF whole = wholeOf(source);
    const bool wholeCut =
        cut.x() == whole.x() && cut.y() == whole.y() && cut.width() == whole.width() && cut.height() == whole.height();
    if (wholeCut && source.size() == size && visible.size() == size)
        return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const AxisWeights across =
        weightsOf(source.width(), cut.x(), cut.width(), size.width(), visible.left(), visible.right() + 1);
    const AxisWeights down =
        weightsOf(source.height(), cut.y(), cut.height(), size.height(), visible.top(), visible.bottom() + 1);
    const int outWidth = visible.width(), outHeight = visible.height();

    QImage out(visible.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};

    // Target rows are summed in a ring of as many rows as are ever open at once: row j in slot j % ringRows, written
    // out and cleared as soon as its last source row is in.
    const int ringRows = mostOpenRows(down);
    std::vector<Pixel> sums(std::size_t(ringRows) * std::size_t(outWidth), Pixel{0, 0, 0, 0});
    const auto slot = [&](int j) { return sums.data() + std::size_t(j % ringRows) * std::size_t(outWidth); };
    std::vector<Pixel> squeezed(static_cast<std::size_t>(outWidth));
    const int firstColumn = across.begin();
    std::vector<Pixel> line(std::size_t(across.end() - firstColumn));
    RowSource rows(source);
    int firstTarget = 0; // the first target row not yet written out
    for (int y = down.begin(); y < down.end(); ++y) {
        const QRgb* row = rows.row(y) + firstColumn;
        toPixels(row, line, sse2);
        squeezeAcross(across, line, firstColumn, squeezed.data(), sse2);
        for (int j = firstTarget; j < outHeight && down.first[std::size_t(j)] <= y; ++j) {
            const std::size_t ji = std::size_t(j);
            const float weight = down.weights[down.at[ji] + std::size_t(y - down.first[ji])];
            Pixel* sum = slot(j);
            for (std::size_t i = 0; i < squeezed.size(); ++i)
                addWeighted(sum[i], weight, squeezed[i]);
        }
        for (; firstTarget < outHeight && down.end(firstTarget) <= y + 1; ++firstTarget) {
            Pixel* sum = slot(firstTarget);
            auto* target = reinterpret_cast<QRgb*>(out.scanLine(firstTarget));
            for (int x = 0; x < outWidth; ++x) {
                const std::uint8_t a = toByte(sum[x].a);
                // Rounding each channel on its own, or a filter lobe overshooting an edge, could lift a colour above
                // its alpha; premultiplied pixels forbid it.
                target[x] = qRgba(std::min(toByte(sum[x].r), a), std::min(toByte(sum[x].g), a),
                                  std::min(toByte(sum[x].b), a), a);
            }
            std::fill(sum, sum + outWidth, Pixel{0, 0, 0, 0});
        }
    }
    return out;
}

} // namespace

QImage resample(const QImage& source, QSize size) {
    return resample(source, size, QRect(QPoint(0, 0), size));
}

QImage resample(const QImage& source, QSize size, const QRect& window) {
    return resampleWith(source, wholeOf(source), size, window, lanczosWeights);
}

QImage resample(const QImage& source, const QRectF& cut, QSize size) {
    if (!(std::isfinite(cut.x()) && std::isfinite(cut.y()) && std::isfinite(cut.width()) &&
          std::isfinite(cut.height()) && cut.width() > 0 && cut.height() > 0))
        return {};
    return resampleWith(source, cut, size, QRect(QPoint(0, 0), size), lanczosWeights);
}

QImage resampleAreaAverage(const QImage& source, QSize size) {
    return resampleAreaAverage(source, size, QRect(QPoint(0, 0), size));
}

QImage resampleAreaAverage(const QImage& source, QSize size, const QRect& window) {
    return resampleWith(source, wholeOf(source), size, window, areaWeights);
}

QImage shrinkIndexed8(const QImage& image, QSize size) {
    std::array<QRgb, 256> colours;
    colours.fill(qRgb(0, 0, 0)); // indices beyond the table show black, as Qt shows them
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i)
        colours[std::size_t(i)] = qPremultiply(table[i]);

    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    const int width = image.width(), height = image.height();
    std::vector<int> columnOf(static_cast<std::size_t>(width));
    std::vector<quint64> columnCount(std::size_t(size.width()), 0);
    for (int x = 0; x < width; ++x) {
        columnOf[std::size_t(x)] = int(qint64(x) * size.width() / width);
        ++columnCount[std::size_t(columnOf[std::size_t(x)])];
    }
    std::vector<quint64> sums(std::size_t(size.width()) * 4);
    int y = 0;
    for (int j = 0; j < size.height(); ++j) {
        const int blockStart = y, blockEnd = int((qint64(j) + 1) * height / size.height());
        std::fill(sums.begin(), sums.end(), 0);
        for (; y < blockEnd; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                const QRgb c = colours[line[x]];
                quint64* sum = sums.data() + std::size_t(columnOf[std::size_t(x)]) * 4;
                sum[0] += qAlpha(c);
                sum[1] += qRed(c);
                sum[2] += qGreen(c);
                sum[3] += qBlue(c);
            }
        }
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < size.width(); ++i) {
            const quint64 n = columnCount[std::size_t(i)] * quint64(blockEnd - blockStart);
            const quint64* sum = sums.data() + std::size_t(i) * 4;
            auto mean = [n](quint64 total) { return int((total + n / 2) / n); };
            target[i] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
        }
    }
    return out;
}

namespace detail {

QImage resamplePlain(const QImage& source, QSize size) {
    return resampleWith(source, wholeOf(source), size, QRect(QPoint(0, 0), size), lanczosWeights, false);
}

} // namespace detail

} // namespace tellura
