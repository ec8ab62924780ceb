// Save TV's encoders: a Wall Mount sprite with a photograph on its screen, written as an 8-bit bitmap (the colour
// table is chosen by libimagequant) and, as the yardstick measured in the same run, as a 24-bit bitmap (a plain copy).
//
//   tellura_bench_encode --benchmark_filter=EncodeSprite
//
// CPU time is the whole process's (libimagequant may run threads of its own). Compare the two lines: the 8-bit
// encode's cost is its ratio to the 24-bit one.

#include "Catalogue.h"
#include "Composer.h"
#include "PictureFiles.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace tellura;

/// Soft gradients, shapes with edges and grain: thousands of colours, as a photograph has.
QImage makePhoto(QSize size) {
    QImage photo(size, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(0.6, QColor(200, 210, 230));
    sky.setColorAt(1, QColor(60, 90, 40));
    painter.fillRect(photo.rect(), sky);
    QRandomGenerator random(77);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        const QColor colour(random.bounded(256), random.bounded(256), random.bounded(256));
        QRadialGradient blob(random.bounded(size.width()), random.bounded(size.height()), 20 + random.bounded(200));
        blob.setColorAt(0, colour);
        blob.setColorAt(1, colour.darker(250));
        painter.setBrush(blob);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(blob.center(), blob.radius(), blob.radius() * 0.7);
    }
    painter.end();
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int grain = int(random.bounded(17)) - 8;
            row[x] = qRgb(std::clamp(qRed(row[x]) + grain, 0, 255), std::clamp(qGreen(row[x]) + grain, 0, 255),
                          std::clamp(qBlue(row[x]) + grain, 0, 255));
        }
    }
    return photo;
}

struct Sprite {
    QImage canvas;
    QImage spriteTemplate;
};

/// The Superstar Wall Mount's left sprite with the photo on its screen, as Save TV gets it.
const Sprite& wallMountSprite() {
    static const Sprite sprite = [] {
        QTemporaryDir folder;
        const QString photo = folder.filePath(QStringLiteral("photo.png"));
        if (!folder.isValid() || !makePhoto(QSize(600, 400)).save(photo)) {
            std::fprintf(stderr, "cannot write the photo\n");
            std::exit(1);
        }
        const EditorConfig* config = findEditorConfig(ExpansionMode::Superstar, TelevisionModel::WallMount);
        const SaveTarget* row = config->saveTarget(Channel::News, TileSide::Left);
        return Sprite{composeSprite(*config, *row, photo), builtInPicture(config->tiles.front().templateResource)};
    }();
    return sprite;
}

void BM_EncodeSprite8Bit(benchmark::State& state) {
    const Sprite& sprite = wallMountSprite();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeBitmap(sprite.canvas, BitmapDepth::Indexed8));
}
BENCHMARK(BM_EncodeSprite8Bit)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

/// As Save TV does it: the template's colours keep fixed places in the table.
void BM_EncodeSprite8BitKeepingTemplate(benchmark::State& state) {
    const Sprite& sprite = wallMountSprite();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeBitmap(sprite.canvas, BitmapDepth::Indexed8, sprite.spriteTemplate));
}
BENCHMARK(BM_EncodeSprite8BitKeepingTemplate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_EncodeSprite24Bit(benchmark::State& state) {
    const Sprite& sprite = wallMountSprite();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeBitmap(sprite.canvas, BitmapDepth::Rgb24));
}
BENCHMARK(BM_EncodeSprite24Bit)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
