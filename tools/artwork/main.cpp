// tellura-artwork ASSETS-DIR
//
// Draws every picture that the program ships (template sprites, switched-off screens, chooser thumbnails, window
// backgrounds, the icon and the installer's picture) and writes them under ASSETS-DIR. The drawings are deterministic:
// running it again writes the same bytes.
#include "Artwork.h"
#include "PictureFiles.h"

#include <QDir>
#include <QSaveFile>
#include <cstdio>
#include <stdexcept>

using namespace tellura;
using namespace tellura::artwork;

namespace {

// Resolves `file` under `root` and creates its parent folders first, so nested names such as
// "screens/cheap.bmp" can be saved into a fresh ASSETS-DIR. The native path is printed only after
// SavePicture returns.
void writePicture(const QDir& root, const QString& file, const QImage& image, BitmapDepth depth) {
    const QString path = root.filePath(file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    SavePicture(image, path, depth);
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
}

// Writes through QSaveFile, which writes to a temporary file and replaces `path` only on commit().
// A failed open, write or commit therefore leaves any earlier file as it was, and throws a
// runtime_error that main reports with status 1.
void writeFile(const QDir& root, const QString& file, const QByteArray& bytes) {
    const QString path = root.filePath(file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) < 0 || !out.commit())
        throw std::runtime_error(qPrintable(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString())));
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the assets folder, is accepted; anything else prints the usage and
    // exits with 2, before anything is drawn.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tellura-artwork ASSETS-DIR\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    try {
        for (const SpriteGeometry& geometry : spriteGeometries())
            writePicture(root, geometry.file, templateSprite(geometry), BitmapDepth::Indexed8);
        for (const char* name : {"cheap", "moderate", "expensive", "wallmount"})
            writePicture(root, QStringLiteral("screens/%1.bmp").arg(name), defaultScreen(name), BitmapDepth::Rgb24);
        // The base thumbnails are 100 pixels square and leave out the wall-mount set, which only
        // the Superstar list (90 pixels) includes.
        for (const char* name : {"expensive", "cheap", "moderate"})
            writePicture(root, QStringLiteral("thumbnails/base-%1.bmp").arg(name), thumbnail(name, 100),
                         BitmapDepth::Rgb24);
        for (const char* name : {"expensive", "cheap", "moderate", "wallmount"})
            writePicture(root, QStringLiteral("thumbnails/superstar-%1.bmp").arg(name), thumbnail(name, 90),
                         BitmapDepth::Rgb24);
        writePicture(root, "backgrounds/normal.bmp", background(false), BitmapDepth::Rgb24);
        writePicture(root, "backgrounds/large.bmp", background(true), BitmapDepth::Rgb24);
        // Not built into the programs: the Windows installer shows it.
        writePicture(root, "installer/finish.bmp", installerPicture(), BitmapDepth::Rgb24);

        // One .ico file, then PNG icons at six sizes, from 16 to 256 pixels.
        writeFile(root, "tellura.ico", iconFile());
        for (int side : {16, 32, 48, 64, 128, 256})
            writeFile(root, QStringLiteral("icons/tellura-%1.png").arg(side), iconPng(side));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
