#include "Resample.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tellura {

namespace {

/// Which source pixels each target pixel of one axis reads, and how much of each.
///
/// Sampling convention: source pixel i covers [i, i + 1) and target pixel j of T covers the source span
/// [j · S / T, (j + 1) · S / T) of an axis S pixels long; a source pixel's weight is the length of its overlap with
/// that span divided by the span's length. In units of 1/T source pixel every edge is an integer (the target pixel
/// covers [j · S, (j + 1) · S), source pixel i covers [i · T, (i + 1) · T)), so the overlaps are exact and only the
/// final division rounds. When T = S every target pixel reads exactly one source pixel with weight 1.
struct AxisWeights {
    std::vector<int> first;      // first source pixel read by each target pixel of the window
    std::vector<int> count;      // how many
    std::vector<std::size_t> at; // where its weights start in `weights`
    std::vector<float> weights;
};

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
    return std::uint8_t(std::clamp(int(v + 0.5f), 0, 255));
}

} // namespace

QImage resampleAreaAverage(const QImage& source, QSize size) {
    return resampleAreaAverage(source, size, QRect(QPoint(0, 0), size));
}

QImage resampleAreaAverage(const QImage& source, QSize size, const QRect& window) {
    const QRect visible = window & QRect(QPoint(0, 0), size);
    if (source.isNull() || visible.isEmpty())
        return {};
    if (source.size() == size && visible.size() == size)
        return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const AxisWeights across = areaWeights(source.width(), size.width(), visible.left(), visible.right() + 1);
    const AxisWeights down = areaWeights(source.height(), size.height(), visible.top(), visible.bottom() + 1);
    const int outWidth = visible.width(), outHeight = visible.height();

    QImage out(visible.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};

    // Source rows are read once each, top to bottom: a row is squeezed across into `across` values and added, with
    // its vertical weight, to every target row whose span it overlaps. Memory is the target's size, whatever the
    // source's.
    std::vector<float> sums(std::size_t(outWidth) * std::size_t(outHeight) * 4, 0.0f);
    std::vector<float> squeezed(std::size_t(outWidth) * 4);
    RowSource rows(source);
    const int firstRow = down.first.front();
    const int endRow = down.first.back() + down.count.back();
    int firstTarget = 0; // the first target row whose span has not been passed yet
    for (int y = firstRow; y < endRow; ++y) {
        while (firstTarget < outHeight &&
               down.first[std::size_t(firstTarget)] + down.count[std::size_t(firstTarget)] <= y)
            ++firstTarget;
        const QRgb* line = rows.row(y);
        for (int x = 0; x < outWidth; ++x) {
            const std::size_t xi = std::size_t(x);
            const QRgb* p = line + across.first[xi];
            const float* w = across.weights.data() + across.at[xi];
            float a = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < across.count[xi]; ++k) {
                a += w[k] * float(qAlpha(p[k]));
                r += w[k] * float(qRed(p[k]));
                g += w[k] * float(qGreen(p[k]));
                b += w[k] * float(qBlue(p[k]));
            }
            squeezed[xi * 4 + 0] = a;
            squeezed[xi * 4 + 1] = r;
            squeezed[xi * 4 + 2] = g;
            squeezed[xi * 4 + 3] = b;
        }
        for (int j = firstTarget; j < outHeight && down.first[std::size_t(j)] <= y; ++j) {
            const std::size_t ji = std::size_t(j);
            const float weight = down.weights[down.at[ji] + std::size_t(y - down.first[ji])];
            float* sum = sums.data() + ji * std::size_t(outWidth) * 4;
            for (std::size_t i = 0; i < squeezed.size(); ++i)
                sum[i] += weight * squeezed[i];
        }
    }

    for (int j = 0; j < outHeight; ++j) {
        const float* sum = sums.data() + std::size_t(j) * std::size_t(outWidth) * 4;
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int x = 0; x < outWidth; ++x, sum += 4) {
            const std::uint8_t a = toByte(sum[0]);
            // Rounding each channel on its own could lift a colour above its alpha; premultiplied pixels forbid it.
            target[x] = qRgba(std::min(toByte(sum[1]), a), std::min(toByte(sum[2]), a), std::min(toByte(sum[3]), a), a);
        }
    }
    return out;
}

} // namespace tellura
