// One frame of the window for any object while a handle is dragged, with a 24-megapixel photo open: the face moved,
// the large frame composed and painted at 2×, the picture box redrawn, and, with the preview open, the three zooms
// composed, masked and painted in it. Beside it, measured in the same run, the reference: the face sampler alone laying
// the photo on the large, medium and small frames (bench_face's drag frame). Runs on the offscreen platform.
//
//   tellura_bench_faceeditor        runs the benchmarks (the photo is drawn and the window opened before the first)

#include "Catalogue.h"
#include "Face.h"
#include "FaceEditor.h"
#include "FaceSampler.h"
#include "Framing.h"
#include "TestExports.h"

#include "SyntheticPhoto.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

using namespace tellura;

const QImage& photo() {
    static const QImage picture = bench::syntheticPhoto(QSize(6000, 4000), 2024, 60, 100, 900);
    return picture;
}

/// The window, open on an export of one sprite in three zooms (136 × 384 and its halves), with the photo pasted in.
FaceEditor& editor() {
    static QTemporaryDir folder;
    static FaceEditor* window = [] {
        testing::writeExport(folder.path(), QStringLiteral("Painting"),
                             {{QStringLiteral("painting"),
                               {testing::exportFrame(0, 0, QStringLiteral("painting_large_p.bmp")),
                                testing::exportFrame(1, 0, QStringLiteral("painting_medium_p.bmp")),
                                testing::exportFrame(2, 0, QStringLiteral("painting_small_p.bmp"))}}});
        auto* made = new FaceEditor;
        made->show();
        made->openExportFolder(folder.path());
        made->setPicture(photo());
        return made;
    }();
    return *window;
}

/// One frame of a drag in the window: the top-right handle a little further each frame, then every widget that shows
/// the face painted at once (as the next paint event would).
void BM_WindowDragFrame(benchmark::State& state) {
    FaceEditor& window = editor();
    const bool preview = state.range(0) != 0;
    if (preview)
        window.showPreview();
    QWidget* canvas = window.findChild<QWidget*>(QStringLiteral("FaceCanvas"));
    QWidget* box = window.findChild<QWidget*>(QStringLiteral("CutBox"));
    QWidget* previewWindow = window.findChild<QWidget*>(QStringLiteral("PreviewWindow"));
    window.setSlant(Slant::WallRising);
    window.setFace(Face{QPointF(18, 160), QPointF(118, 110), QPointF(18, 230)});
    window.chooseHandle(FaceHandle::TopRight);
    int step = 0;
    for (auto _ : state) {
        // Out and back, a pixel a frame.
        window.stepHandle(QPointF(++step % 8 < 4 ? 1 : -1, 0));
        canvas->repaint();
        box->repaint();
        if (preview)
            previewWindow->repaint();
    }
    if (previewWindow)
        previewWindow->hide();
    state.SetLabel(preview ? "6000x4000 photo, face 100x70, frame at 2x, picture box, preview of three zooms"
                           : "6000x4000 photo, face 100x70, frame at 2x, picture box");
}
BENCHMARK(BM_WindowDragFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The reference: the face sampler alone, the photo laid on fresh copies of the three frames (bench_face's frame).
void BM_FaceSamplerReference(benchmark::State& state) {
    const PreparedPicture picture(photo());
    const Face face{QPointF(18, 160), QPointF(118, 110), QPointF(18, 230)};
    QImage templates[] = {QImage(kSpriteSize, QImage::Format_RGB32), QImage(kSpriteSize / 2, QImage::Format_RGB32),
                          QImage(kSpriteSize / 4, QImage::Format_RGB32)};
    for (QImage& each : templates) {
        each.fill(qRgb(255, 255, 0));
        QImage warm = each.copy(); // the halvings are made here, once, as when the photo is opened
        paintOnFace(warm, int(&each - templates), face, picture, FramingChoice{});
    }
    int step = 0;
    for (auto _ : state) {
        const Face moved = moveHandle(face, FaceHandle::TopRight, face.topRight + QPointF(++step % 8 < 4 ? 0.5 : 0, 0),
                                      Slant::WallRising);
        for (int zoom = 0; zoom < kZoomCount; ++zoom) {
            QImage frame = templates[zoom].copy();
            paintOnFace(frame, zoom, moved, picture, FramingChoice{});
            benchmark::DoNotOptimize(frame.constBits());
        }
    }
}
BENCHMARK(BM_FaceSamplerReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
