// "Save TV" into an export folder whose description lists the channel's sprite in every zoom ("All Zooms" in the
// object tool), beside the same save into an export of the large zoom only ("One Zoom"), measured in the same run.
// Each iteration is the whole save, the folder attached beforehand as in the editor: every file checked and read, the
// picture pasted onto each exported sprite, the 8-bit bitmaps encoded and written through temporary files.
//
//   tellura_bench_zooms                runs the benchmarks (the exports are written once into a temporary folder)

#include "Catalogue.h"
#include "ComposeSprite.h"
#include "ExportFolder.h"

#include "SyntheticPhoto.h"
#include "TestExports.h"

#include <benchmark/benchmark.h>

#include <QImageWriter>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace tellura;
using namespace tellura::testing;

struct Exports {
    QTemporaryDir folder;
    QString picture;
};

/// Exports of the News sprite's front view (the Superstar Cheap television's, and the left tile of the Wall Mount's):
/// one with every zoom, one with the large zoom alone; and a photo for the screen.
const Exports& exports() {
    static const std::unique_ptr<Exports> made = [] {
        auto out = std::make_unique<Exports>();
        for (const char* prefix : {"", "left-"}) {
            for (const int zooms : {1, 3}) {
                const QString name = QLatin1String(prefix) + QStringLiteral("News");
                ExportSprite news{name, {}};
                for (int zoom = 0; zoom < zooms; ++zoom)
                    news.frames.push_back(
                        exportFrame(zoom, 0, QStringLiteral("%1\\%1_%2_front_p.bmp").arg(name, zoomWord(zoom))));
                writeExport(out->folder.filePath(QStringLiteral("%1zooms-%2").arg(QLatin1String(prefix)).arg(zooms)),
                            QStringLiteral("MyTV"), {news});
            }
        }
        out->picture = out->folder.filePath(QStringLiteral("photo.jpg"));
        QImageWriter writer(out->picture, "jpeg");
        writer.setQuality(90);
        writer.write(bench::syntheticPhoto(QSize(1600, 1200), 7, 20, 40, 200));
        return out;
    }();
    return *made;
}

/// Saves the News channel of `window`'s television (its left tile on two) into the export with `state.range(0)`
/// zooms, as the editor's "Save TV" does.
void saveTv(benchmark::State& state, const char* window) {
    const Exports& made = exports();
    const EditorConfig& config = *findEditorConfig(window);
    const SaveTarget& row = *config.saveTarget(Channel::News, config.isTwoTile() ? TileSide::Left : TileSide::Only);
    const SpriteComposer composer(config, made.picture);
    ExportFolder folder(made.folder.filePath(QStringLiteral("%1zooms-%2")
                                                 .arg(config.isTwoTile() ? QStringLiteral("left-") : QString())
                                                 .arg(state.range(0))),
                        {toQString(row.defaultFileName)});
    if (folder.files(0).size() != std::size_t(state.range(0))) {
        state.SkipWithError("the export was not found through its description");
        return;
    }
    // The folder stays attached from one save to the next, as in the editor.
    for (auto _ : state) {
        folder.save(0, [&](const ExportedFile& file, const QImage& exported) {
            return composer.compose(row, &exported, file.zoom);
        });
    }
}

// The Cheap television's 15 × 15 screen: its sprites keep few colours, so the files' own costs weigh most.
void BM_SaveTvCheap(benchmark::State& state) {
    saveTv(state, "SS_Form4");
}
// The Wall Mount's 99 × 68 screen: a photo's colours are reduced to the 8-bit table.
void BM_SaveTvWallMount(benchmark::State& state) {
    saveTv(state, "SS_Form6");
}
// The whole process's CPU: the 8-bit encoder quantizes on threads of its own.
BENCHMARK(BM_SaveTvCheap)->ArgName("zooms")->Arg(1)->Arg(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTvWallMount)->ArgName("zooms")->Arg(1)->Arg(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
