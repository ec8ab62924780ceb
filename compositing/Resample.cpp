#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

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
};

/// Box weights: see resampleAreaAverage. In units of 1/T source pixel every edge is an integer (the target pixel
/// covers [j · S, (j + 1) · S), source pixel i covers [i · T, (i + 1) · T)), so the overlaps are exact and only the
/// final division rounds.
AxisWeights areaWeights(int sourceLength, int targetLength, int from, int to) {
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

constexpr double kLobes = 3;

double sinc(double x) {
    if (x == 0)
        return 1;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos(double x) {
    return std::abs(x) < kLobes ? sinc(x) * sinc(x / kLobes) : 0.0;
}

/// Lanczos weights: see resample() for the convention.
AxisWeights lanczosWeights(int sourceLength, int targetLength, int from, int to) {
    AxisWeights w;
    const double scale = double(sourceLength) / double(targetLength);
    const double stretch = std::max(scale, 1.0);
    const double reach = kLobes * stretch;
    std::vector<double> raw;
    for (qint64 j = from; j < to; ++j) {
        const double centre = (double(j) + 0.5) * scale;
        // Pixels whose centres lie strictly within `reach` of the centre; the lobes end in zeros at ±reach.
        const qint64 i0 = std::max<qint64>(0, qint64(std::floor(centre - reach - 0.5)) + 1);
        const qint64 i1 = std::min<qint64>(sourceLength, qint64(std::ceil(centre + reach - 0.5)));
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

struct Pixel {
    float a, r, g, b;
};

/// The separable squeeze: source rows are read once each, top to bottom. A row is squeezed across into `across`
/// values and added, with its vertical weight, to every target row it contributes to. Memory is the window's size
/// plus one row, whatever the source's.
QImage resampleWith(const QImage& source, QSize size, const QRect& window,
                    AxisWeights (*weightsOf)(int sourceLength, int targetLength, int from, int to)) {
    const QRect visible = window & QRect(QPoint(0, 0), size);
    if (source.isNull() || visible.isEmpty())
        return {};
    if (source.size() == size && visible.size() == size)
        return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const AxisWeights across = weightsOf(source.width(), size.width(), visible.left(), visible.right() + 1);
    const AxisWeights down = weightsOf(source.height(), size.height(), visible.top(), visible.bottom() + 1);
    const int outWidth = visible.width(), outHeight = visible.height();

    QImage out(visible.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};

    std::vector<Pixel> sums(std::size_t(outWidth) * std::size_t(outHeight), Pixel{0, 0, 0, 0});
    std::vector<Pixel> squeezed(static_cast<std::size_t>(outWidth));
    const int firstColumn = across.begin();
    std::vector<Pixel> line(std::size_t(across.end() - firstColumn));
    RowSource rows(source);
    int firstTarget = 0; // the first target row that the rows still to come contribute to
    for (int y = down.begin(); y < down.end(); ++y) {
        while (firstTarget < outHeight &&
               down.first[std::size_t(firstTarget)] + down.count[std::size_t(firstTarget)] <= y)
            ++firstTarget;
        const QRgb* row = rows.row(y) + firstColumn;
        for (std::size_t i = 0; i < line.size(); ++i)
            line[i] = Pixel{float(qAlpha(row[i])), float(qRed(row[i])), float(qGreen(row[i])), float(qBlue(row[i]))};
        for (int x = 0; x < outWidth; ++x) {
            const std::size_t xi = std::size_t(x);
            const Pixel* p = line.data() + (across.first[xi] - firstColumn);
            const float* w = across.weights.data() + across.at[xi];
            Pixel s{0, 0, 0, 0};
            for (int k = 0; k < across.count[xi]; ++k) {
                s.a += w[k] * p[k].a;
                s.r += w[k] * p[k].r;
                s.g += w[k] * p[k].g;
                s.b += w[k] * p[k].b;
            }
            squeezed[xi] = s;
        }
        for (int j = firstTarget; j < outHeight && down.first[std::size_t(j)] <= y; ++j) {
            const std::size_t ji = std::size_t(j);
            const float weight = down.weights[down.at[ji] + std::size_t(y - down.first[ji])];
            Pixel* sum = sums.data() + ji * std::size_t(outWidth);
            for (std::size_t i = 0; i < squeezed.size(); ++i) {
                sum[i].a += weight * squeezed[i].a;
                sum[i].r += weight * squeezed[i].r;
                sum[i].g += weight * squeezed[i].g;
                sum[i].b += weight * squeezed[i].b;
            }
        }
    }

    for (int j = 0; j < outHeight; ++j) {
        const Pixel* sum = sums.data() + std::size_t(j) * std::size_t(outWidth);
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int x = 0; x < outWidth; ++x) {
            const std::uint8_t a = toByte(sum[x].a);
            // Rounding each channel on its own, or a filter lobe overshooting an edge, could lift a colour above its
            // alpha; premultiplied pixels forbid it.
            target[x] =
                qRgba(std::min(toByte(sum[x].r), a), std::min(toByte(sum[x].g), a), std::min(toByte(sum[x].b), a), a);
        }
    }
    return out;
}

} // namespace

QImage resample(const QImage& source, QSize size) {
    return resample(source, size, QRect(QPoint(0, 0), size));
}

QImage resample(const QImage& source, QSize size, const QRect& window) {
    return resampleWith(source, size, window, lanczosWeights);
}

QImage resampleAreaAverage(const QImage& source, QSize size) {
    return resampleAreaAverage(source, size, QRect(QPoint(0, 0), size));
}

QImage resampleAreaAverage(const QImage& source, QSize size, const QRect& window) {
    return resampleWith(source, size, window, areaWeights);
}

} // namespace tellura
