// Save TV's encoders: a Wall Mount sprite with a photograph on its screen, written as an 8-bit bitmap (the colour
// table is chosen by libimagequant) and, as the yardstick measured in the same run, as a 24-bit bitmap (a plain copy).
//
//   tellura_bench_encode --benchmark_filter=EncodeSprite
//
// CPU time is the whole process's (libimagequant may run threads of its own). Compare the two lines: the 8-bit
// encode's cost is its ratio to the 24-bit one.

#include "BuiltInPictures.h"
#include "Catalogue.h"
#include "ComposeSprite.h"
#include "PictureFiles.h"

#include "SyntheticPhoto.h"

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
    return bench::syntheticPhoto(size, 77, 40, 20, 200);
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
