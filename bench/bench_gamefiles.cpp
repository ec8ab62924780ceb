// The game's own objects (../shared/real-objects, or the folder TELLURA_REAL_OBJECTS names), one benchmark each:
// - read/<file>: the file's bytes read as the program opens them (archive, IFF files, resource maps) and every frame of
//   every sprite decoded;
// - write/<file>: one pixel of one frame changed, that sprite encoded again (the other frames keep their bytes), put
//   back in its IFF file and the whole file's new bytes made (archive and resource map included).
// The yardstick is read/<file> of the same run: writing should cost at most twice as much. Both work on the bytes in
// memory, so the disk does not blur the comparison. Nothing is drawn here: drawing the draw groups is the compositing
// layer's work.
//
// --keep-freed-memory (glibc only) tells the allocator to keep freed memory rather than hand it back to the system.
// With the allocator as it comes, each write's output (the whole file, 50 KB to 1.4 MB) is returned to the system at
// the end of its iteration and taken again in the next, and on a virtual machine those trims and page faults can cost
// more than the writing itself; the flag shows the library's own share.

#include "ObjectFile.h"
#include "Sprite.h"
#include "WallSprite.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace tellura::game;

namespace {

QString objectsFolder() {
    const QByteArray fromEnvironment = qgetenv("TELLURA_REAL_OBJECTS");
    return fromEnvironment.isEmpty() ? QStringLiteral(TELLURA_REAL_OBJECTS_DIR)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::size_t readAndDecode(const QString& name, const QByteArray& bytes) {
    const ObjectFile object = ObjectFile::fromBytes(name, bytes);
    std::size_t pixels = 0;
    for (const ObjectFile::Part& part : object.parts()) {
        for (const Chunk* chunk : part.iff.chunksOfType(kSpriteType))
            for (const SpriteFrame& frame : readSprite(*chunk).frames)
                pixels += frame.drawn.size();
        for (const Chunk* chunk : part.iff.chunksOfType(kWallSpriteType))
            for (const WallSprite::Frame& frame : readWallSprite(*chunk).frames)
                pixels += frame.drawn.size();
    }
    return pixels;
}

void measureRead(benchmark::State& state, const QString& name, const QByteArray& bytes) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readAndDecode(name, bytes));
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

/// The first part with a sprite that draws a pixel, the sprite and its frame; false when the file has none.
bool firstDrawnFrame(const ObjectFile& object, std::size_t& part, Sprite& sprite, std::size_t& frame) {
    for (part = 0; part < object.parts().size(); ++part)
        for (const Chunk* chunk : object.parts()[part].iff.chunksOfType(kSpriteType)) {
            sprite = readSprite(*chunk);
            for (frame = 0; frame < sprite.frames.size(); ++frame)
                if (!sprite.frames[frame].drawn.empty())
                    return true;
        }
    return false;
}

void measureWrite(benchmark::State& state, const QString& name, const QByteArray& bytes) {
    const ObjectFile object = ObjectFile::fromBytes(name, bytes);
    std::size_t part = 0, frame = 0;
    Sprite sprite;
    if (!firstDrawnFrame(object, part, sprite, frame)) {
        state.SkipWithError("no sprite draws anything in this file");
        return;
    }
    SpriteFrame& changed = sprite.frames[frame];
    const std::size_t pixel =
        std::size_t(std::find(changed.drawn.begin(), changed.drawn.end(), 1) - changed.drawn.begin());
    std::uint8_t colour = std::uint8_t(changed.colour[pixel] + 1);
    if (colour == changed.transparentIndex)
        ++colour;
    changed.colour[pixel] = colour;
    for (auto _ : state) {
        ObjectFile copy = object;
        copy.parts()[part].iff.replaceContent(kSpriteType, sprite.id, encodeSprite(sprite));
        benchmark::DoNotOptimize(copy.save());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--keep-freed-memory") == 0) {
#ifdef __GLIBC__
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
            mallopt(M_MMAP_THRESHOLD, 1 << 30);
#else
            std::fprintf(stderr, "--keep-freed-memory needs glibc; ignored.\n");
#endif
            std::memmove(argv + i, argv + i + 1, sizeof(char*) * std::size_t(argc - i));
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    const QDir folder(objectsFolder());
    const QStringList files = folder.entryList({"*.far", "*.flr", "*.wll"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "The game's objects are not in %s (set TELLURA_REAL_OBJECTS): nothing to measure.\n",
                     qPrintable(folder.path()));
        return 0;
    }
    for (const QString& file : files) {
        const QByteArray bytes = fileBytes(folder.filePath(file));
        benchmark::RegisterBenchmark(qPrintable("read/" + file), measureRead, file, bytes)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(qPrintable("write/" + file), measureWrite, file, bytes)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
