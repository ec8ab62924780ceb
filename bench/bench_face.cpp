// Faces while a maker drags them: one frame of a drag (a 24-megapixel photo laid on a wall face on the large, medium
// and small frames), and the fill framing's drag inside a screen box. Each beside the reference measured in the same
// run: today's "Change Screen" of the Wall Mount (squeeze into the box, shear onto both tiles), and the squeeze of the
// whole picture into the box.
//
//   tellura_bench_face                 runs the benchmarks (the photo is drawn once, in memory, before the first)

#include "Catalogue.h"
#include "ChangeScreen.h"
#include "Face.h"
#include "FaceSampler.h"
#include "Framing.h"
#include "PictureSurface.h"
#include "Resample.h"

#include "SyntheticPhoto.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tellura;

/// A 24-megapixel photograph, as a phone or camera takes it.
const QImage& photo() {
    static const QImage picture = bench::syntheticPhoto(QSize(6000, 4000), 2024, 60, 100, 900);
    return picture;
}

/// The photo prepared when it is opened: the halvings a face of about 100 × 70 needs at every zoom are made here,
/// outside the frames.
const PreparedPicture& preparedPhoto() {
    static const PreparedPicture prepared = [] {
        PreparedPicture p(photo());
        QImage sprite(kSpriteSize, QImage::Format_RGB32);
        for (double zoom : {1.0, 0.5, 0.25}) {
            const Face f = Face{QPointF(18, 120), QPointF(118, 70), QPointF(18, 190)}.scaled(zoom);
            paintFace(sprite, f, p, placement(QSizeF(p.size()), f.shape(), FramingChoice{}));
        }
        return p;
    }();
    return prepared;
}

/// The photo as the editor holds it for a screen box: decoded at an eighth (750 × 500) for a 99 × 68 box, or at half
/// (3000 × 2000), the largest it keeps.
QImage editorPicture(int eighths) {
    return resample(photo(), QSize(750 * eighths, 500 * eighths));
}

/// One frame of a drag: the wall face of about 100 × 70 laid on fresh copies of the large, medium and small frames.
void BM_FaceDragFrame(benchmark::State& state) {
    const PreparedPicture& picture = preparedPhoto();
    const Face face{QPointF(18, 120), QPointF(118, 70), QPointF(18, 190)};
    const auto yellow = [](QSize size) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(qRgb(255, 255, 0));
        return frame;
    };
    const QImage templates[] = {yellow(kSpriteSize), yellow(kSpriteSize / 2), yellow(kSpriteSize / 4)};
    const FramingChoice framing{Framing(state.range(0))};
    double nudge = 0;
    for (auto _ : state) {
        // Each frame the handle has moved a little.
        nudge = nudge > 3 ? 0 : nudge + 0.25;
        const Face moved = moveHandle(face, FaceHandle::TopRight, face.topRight + QPointF(nudge, 0), Slant::WallRising);
        const Placement place = placement(QSizeF(picture.size()), moved.shape(), framing);
        double scale = 1;
        for (const QImage& t : templates) {
            QImage frame = t.copy();
            paintFace(frame, moved.scaled(scale), picture, place);
            benchmark::DoNotOptimize(frame.constBits());
            scale /= 2;
        }
    }
    state.SetLabel(std::string("6000x4000 photo, wall face 100x70, three zooms, ") +
                   framingName(framing.mode).toStdString());
}
BENCHMARK(BM_FaceDragFrame)
    ->Arg(int(Framing::Squeeze))
    ->Arg(int(Framing::Fill))
    ->Arg(int(Framing::Fit))
    ->Unit(benchmark::kMillisecond);

/// The reference: "Change Screen" on the Wall Mount as the editor does it at every change today, from the picture it
/// holds for the box (750 × 500).
void BM_ChangeScreenWallMountReference(benchmark::State& state) {
    const QImage picture = editorPicture(1);
    const EditorConfig& config = *findEditorConfig(ExpansionMode::Superstar, TelevisionModel::WallMount);
    QImage blankBox(config.screenSize, QImage::Format_RGB32), blankSprite(kSpriteSize, QImage::Format_RGB32);
    blankBox.fill(Qt::black);
    blankSprite.fill(qRgb(255, 255, 0));
    for (auto _ : state) {
        PictureSurface box(blankBox), left(blankSprite), right(blankSprite);
        putPictureInScreenBox(box, picture);
        changeScreen(config, box, left, &right);
        benchmark::DoNotOptimize(right.Image().constBits());
    }
}
BENCHMARK(BM_ChangeScreenWallMountReference)->Unit(benchmark::kMillisecond);

/// The fill framing dragged in the Wall Mount's 99 × 68 box: one resampling of the moving cut from the picture the
/// editor holds (argument: its size in eighths of the photo).
void BM_FillDragInBox(benchmark::State& state) {
    const QImage picture = editorPicture(int(state.range(0)));
    const QSize box(99, 68);
    FramingChoice framing{Framing::Fill, {0.5, 0.5}, 1.5};
    for (auto _ : state) {
        framing.focus = focusAfterDrag(QSizeF(picture.size()), QSizeF(box), framing, QPointF(1, 0));
        if (framing.focus.x() >= 0.8)
            framing.focus.setX(0.2);
        const Placement place = pixelPlacement(picture.size(), box, framing);
        benchmark::DoNotOptimize(resample(picture, place.cut, box).constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2 picture").arg(picture.width()).arg(picture.height()).toStdString());
}
BENCHMARK(BM_FillDragInBox)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

/// The reference: the squeeze of the whole picture into the box, as Open Image does.
void BM_SqueezeIntoBoxReference(benchmark::State& state) {
    const QImage picture = editorPicture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(resample(picture, QSize(99, 68)).constBits());
    state.SetLabel(QStringLiteral("%1x%2 picture").arg(picture.width()).arg(picture.height()).toStdString());
}
BENCHMARK(BM_SqueezeIntoBoxReference)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

/// Once, when the photo is opened: the halvings the wall face needs on the three zooms (the frames above reuse them).
void BM_PrepareHalvingsOnOpen(benchmark::State& state) {
    const Face face{QPointF(18, 120), QPointF(118, 70), QPointF(18, 190)};
    QImage sprite(kSpriteSize, QImage::Format_RGB32);
    for (auto _ : state) {
        const PreparedPicture p(photo());
        for (double zoom : {1.0, 0.5, 0.25}) {
            const Face f = face.scaled(zoom);
            paintFace(sprite, f, p, placement(QSizeF(p.size()), f.shape(), FramingChoice{}));
        }
        benchmark::DoNotOptimize(sprite.constBits());
    }
}
BENCHMARK(BM_PrepareHalvingsOnOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
