// Writes the object drawing fuzzer's seeds: the sample objects made in code (tests/SampleObjects.h, never from the
// game's own objects): the wall painting (.iff) and the table on 2 x 2 tiles (.far with an .iff and an .spf).
// Run: make_objectdrawing_seeds fuzz/seeds-objectdrawing
#include "SampleObjects.h"

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_objectdrawing_seeds FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));
    const std::pair<const char*, QByteArray> seeds[] = {
        {"painting.iff", tellura::test::samplePaintingIff()},
        {"table.far", tellura::test::sampleTableArchive()},
    };
    for (const auto& [name, bytes] : seeds) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
