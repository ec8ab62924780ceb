// libFuzzer target: every file a user can open goes the whole way a picture goes in the program. It is opened for a
// screen box and as a sprite, squeezed into the box, sheared onto a television's sprite and saved by both bitmap
// encoders. A file may be refused with PictureError; anything else (a crash, a sanitizer report, a hang, an
// allocation beyond the limit) is a fault.

#include "Catalogue.h"
#include "ChangeScreen.h"
#include "PictureFiles.h"
#include "PictureSurface.h"
#include "SkewPicBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tellura;

namespace {

// Made once and never destroyed: libFuzzer ends the process with exit(), after which Qt cannot be taken down.
QCoreApplication* application = nullptr;
QTemporaryDir* scratch = nullptr;

/// LoadPicture reads files, so each input is written to the same scratch file.
QString writeInput(const std::uint8_t* data, std::size_t size) {
    const QString path = scratch->filePath(QStringLiteral("input"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        qFatal("cannot write the fuzzer's input file");
    return path;
}

void squeezeShearAndSave(const QImage& picture) {
    // The Wall Mount's screen box and the place of its screen on the left tile's sprite.
    QImage boxBase(99, 68, QImage::Format_RGB32);
    boxBase.fill(Qt::black);
    PictureSurface box(boxBase);
    putPictureInScreenBox(box, picture);
    QImage spriteBase(kSpriteSize, QImage::Format_RGB32);
    spriteBase.fill(qRgb(255, 255, 0));
    PictureSurface sprite(spriteBase);
    SkewPicBox(box, sprite, kSkewAngle, 0, 0, box.width() - 1, box.height() - 1, 18, 300);
    if (encodeBitmap(sprite.Image(), BitmapDepth::Indexed8).isEmpty() ||
        encodeBitmap(sprite.Image(), BitmapDepth::Rgb24).isEmpty())
        qFatal("an encoder gave nothing for a 136 x 384 sprite");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static int applicationArgc = *argc; // QCoreApplication keeps a reference to it
    application = new QCoreApplication(applicationArgc, *argv);
    scratch = new QTemporaryDir;
    if (!scratch->isValid())
        qFatal("no scratch folder for the fuzzer");
    std::atexit([] { scratch->remove(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = writeInput(data, size);
    try {
        squeezeShearAndSave(LoadPicture(path, QSize(99, 68)));
    } catch (const PictureError&) {
    }
    try {
        // A picture dropped on a canvas or given as a template: a sprite, checked by its header first.
        const QImage sprite = LoadSprite(path, kSpriteSize);
        PictureSurface canvas(sprite);
        if (canvas.width() != kSpriteSize.width() || canvas.height() != kSpriteSize.height())
            qFatal("LoadSprite gave a picture of the wrong size");
        encodeBitmap(canvas.Image(), BitmapDepth::Indexed8);
    } catch (const PictureError&) {
    }
    return 0;
}
