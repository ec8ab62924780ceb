// The game's own objects drawn (../shared/real-objects, or the folder TELLURA_REAL_OBJECTS names), one benchmark each:
// - read/<file>: the file's bytes read from the disk, the yardstick;
// - draw/<file>: the file read from the disk and opened (archive, IFF files), every frame of every sprite decoded, and
//   every draw group's twelve images drawn (every view at every zoom);
// - whole/<file>: the file read and opened, and every object of it drawn whole (its tiles together) in every view at
//   every zoom.
// The target: PicnicUmbrellas.far (1.4 MB, two blankets of nine tiles) drawn in under 50 ms.
//
// --keep-freed-memory (glibc only) tells the allocator to keep freed memory rather than hand it back to the system, as
// tellura_bench_gamefiles does: each drawing takes 8 bytes a pixel (400 KB at the large zoom) and gives them back, and
// the system's page faults in taking them again are much of the time drawn here; the flag shows the drawing's own
// share.
//
// Peak memory is measured outside, on one pass of the same work with nothing else in the process:
//     tellura_bench_objectdrawing --draw-once FILE     (and --read-once FILE for the yardstick)
// under `/usr/bin/time -v` (maximum resident set size) or heaptrack (peak heap).

#include "ObjectDrawing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <set>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace tellura;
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

/// Reads and opens the file, decodes every frame and draws every draw group's twelve images; the number of pixels
/// drawn.
std::size_t drawEveryDrawGroup(const QString& path) {
    const ObjectFile object = ObjectFile::fromBytes(QFileInfo(path).fileName(), fileBytes(path));
    std::size_t pixels = 0;
    for (std::size_t p = 0; p < object.parts().size(); ++p) {
        SpriteLibrary sprites(object, p);
        for (const Chunk* chunk : object.parts()[p].iff.chunksOfType(kSpriteType))
            sprites.sprite(chunk->id());
        for (const Chunk* chunk : object.parts()[p].iff.chunksOfType(kDrawGroupType)) {
            const DrawGroup group = readDrawGroup(*chunk);
            for (int view = 0; view < kViewCount; ++view)
                for (int zoom = 0; zoom < 3; ++zoom)
                    pixels += drawDrawGroup(sprites, group, view, zoom).layers.size();
        }
    }
    return pixels;
}

/// Reads and opens the file and draws every object of it whole, in every view at every zoom.
std::size_t drawEveryObjectWhole(const QString& path) {
    const ObjectFile object = ObjectFile::fromBytes(QFileInfo(path).fileName(), fileBytes(path));
    std::size_t pixels = 0;
    for (std::size_t p = 0; p < object.parts().size(); ++p) {
        SpriteLibrary sprites(object, p);
        std::set<quint16> drawn; // a multi-tile object once, not once for each of its tiles
        for (const Chunk* chunk : object.parts()[p].iff.chunksOfType(kObjectType)) {
            const WholeObject whole = findWholeObject(object, chunk->id(), object.parts()[p].name);
            if (!drawn.insert(whole.isMultiTile() ? whole.leader.masterId : whole.leader.id).second)
                continue;
            for (int view = 0; view < kViewCount; ++view)
                for (int zoom = 0; zoom < 3; ++zoom)
                    pixels += std::size_t(drawWholeObject(sprites, whole, view, zoom).picture.sizeInBytes());
        }
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[1], "--draw-once") == 0 || std::strcmp(argv[1], "--read-once") == 0)) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        if (std::strcmp(argv[1], "--read-once") == 0) {
            std::printf("%lld bytes read\n", static_cast<long long>(fileBytes(path).size()));
        } else {
            const std::size_t layers = drawEveryDrawGroup(path);
            std::printf("%zu frames drawn, %zu bytes of whole objects\n", layers, drawEveryObjectWhole(path));
        }
        return 0;
    }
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
        const QString path = folder.filePath(file);
        const qint64 size = QFileInfo(path).size();
        benchmark::RegisterBenchmark(qPrintable("read/" + file), [path, size](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(fileBytes(path));
            state.SetBytesProcessed(qint64(state.iterations()) * size);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(qPrintable("draw/" + file), [path, size](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(drawEveryDrawGroup(path));
            state.SetBytesProcessed(qint64(state.iterations()) * size);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(qPrintable("whole/" + file), [path, size](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(drawEveryObjectWhole(path));
            state.SetBytesProcessed(qint64(state.iterations()) * size);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
