// Opening a big photo into the screen-image boxes of the televisions.
//
//   tellura_bench                                     runs the benchmarks (makes the 6000 × 4000 photo once, in the
//                                                     system's temporary folder)
//   tellura_bench --make-photo FILE                   writes the photo to FILE (to time djpeg on the same file)
//   tellura_bench --open-once FILE WIDTH HEIGHT       opens FILE into a WIDTH × HEIGHT box once and exits (to measure
//                                                     a whole process's peak memory with /usr/bin/time -v)

#include "PictureFiles.h"
#include "PictureSurface.h"
#include "Resample.h"
#include "ResampleDetail.h"

#include "SyntheticPhoto.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using namespace tellura;

constexpr QSize kPhotoSize(6000, 4000);

/// Something with a photograph's statistics: soft gradients, a few shapes with edges, and sensor-like grain, so that
/// the JPEG decoder has real entropy-coded data to work through (about 1 bit per pixel at quality 90).
QImage makePhoto() {
    return bench::syntheticPhoto(kPhotoSize, 2024, 60, 100, 900);
}

bool writePhoto(const QString& path) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(makePhoto());
}

const QString& photoPath() {
    static const QString path = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("tellura-bench-photo-6000x4000.jpg"));
        if (!QFileInfo::exists(file) && !writePhoto(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            std::exit(1);
        }
        return file;
    }();
    return path;
}

/// Open Image as the screen editor does it: decode for the box, then paint into the whole box.
QImage openIntoBox(const QString& path, QSize box) {
    QImage base(box, QImage::Format_RGB32);
    base.fill(Qt::black);
    PictureSurface surface(base);
    surface.PaintPicture(LoadPicture(path, box), 0, 0, surface.ScaleWidth(), surface.ScaleHeight());
    return surface.Image();
}

void BM_OpenPhotoIntoBox(benchmark::State& state) {
    const QSize box(int(state.range(0)), int(state.range(1)));
    const QString& path = photoPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(openIntoBox(path, box));
    state.SetLabel(QStringLiteral("6000x4000 JPEG into %1x%2").arg(box.width()).arg(box.height()).toStdString());
}
BENCHMARK(BM_OpenPhotoIntoBox)
    ->Args({15, 15})
    ->Args({44, 41})
    ->Args({95, 65})
    ->Args({99, 68})
    ->Unit(benchmark::kMillisecond);

/// The yardstick: libjpeg-turbo's own tool decoding the same file at 1/8 scale, as a whole process (its start-up is
/// about a millisecond). Compare with the 99 × 68 case above, in real time.
void BM_DjpegEighthForComparison(benchmark::State& state) {
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg is not installed (Debian: libjpeg-turbo-progs)");
        return;
    }
    const QString& path = photoPath();
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(djpeg, {QStringLiteral("-scale"), QStringLiteral("1/8"), QStringLiteral("-bmp"), path});
        process.waitForFinished(-1);
    }
}
BENCHMARK(BM_DjpegEighthForComparison)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The final squeeze alone, from what the JPEG decoder hands over at 1/8 scale: the Lanczos squeeze the screens use,
/// and beside it, as the reference of the same run, the plain area average it replaced.
void BM_ResampleEighthPhoto(benchmark::State& state) {
    const QImage eighth = LoadPicture(photoPath(), QSize(99, 68));
    for (auto _ : state)
        benchmark::DoNotOptimize(resample(eighth, QSize(99, 68)));
    state.SetLabel(QStringLiteral("%1x%2 to 99x68").arg(eighth.width()).arg(eighth.height()).toStdString());
}
BENCHMARK(BM_ResampleEighthPhoto)->Unit(benchmark::kMillisecond);

/// The same squeeze on its plain path, without SSE2: what the SSE2 path buys is the ratio of the two.
void BM_ResampleEighthPhotoPlain(benchmark::State& state) {
    const QImage eighth = LoadPicture(photoPath(), QSize(99, 68));
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::resamplePlain(eighth, QSize(99, 68)));
}
BENCHMARK(BM_ResampleEighthPhotoPlain)->Unit(benchmark::kMillisecond);

void BM_AreaAverageEighthPhotoForComparison(benchmark::State& state) {
    const QImage eighth = LoadPicture(photoPath(), QSize(99, 68));
    for (auto _ : state)
        benchmark::DoNotOptimize(resampleAreaAverage(eighth, QSize(99, 68)));
}
BENCHMARK(BM_AreaAverageEighthPhotoForComparison)->Unit(benchmark::kMillisecond);

/// Save TV: a 136 × 384 canvas with a photo on its screen, reduced to 8 bits.
void BM_EncodeCanvas8Bit(benchmark::State& state) {
    QImage canvas(136, 384, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 0));
    const QImage screen = openIntoBox(photoPath(), QSize(99, 68));
    QPainter(&canvas).drawImage(18, 240, screen);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeBitmap(canvas, BitmapDepth::Indexed8));
}
BENCHMARK(BM_EncodeCanvas8Bit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make-photo") == 0)
        return writePhoto(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 5 && std::strcmp(argv[1], "--open-once") == 0) {
        try {
            const QImage screen =
                openIntoBox(QString::fromLocal8Bit(argv[2]), QSize(std::atoi(argv[3]), std::atoi(argv[4])));
            std::printf("%dx%d, first pixel #%06x\n", screen.width(), screen.height(), screen.pixel(0, 0) & 0xffffff);
            return 0;
        } catch (const PictureError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("tellura_bench [benchmark options]\n"
                    "tellura_bench --make-photo FILE\n"
                    "tellura_bench --open-once FILE WIDTH HEIGHT\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
