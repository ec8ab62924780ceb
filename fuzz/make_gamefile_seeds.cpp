// Writes the game file fuzzer's seeds: small files built in code (never from the game's own objects) that reach every
// reader: an object .iff with its map first, an archive with an .iff and an .spf whose map is last, a floor, a wall
// and draw groups of the older versions. Run: make_gamefile_seeds fuzz/seeds-gamefiles
#include "GameFileBuilder.h"

#include <QDir>
#include <QFile>
#include <cstdio>

using namespace tellura::test;
using Px = FrameBuilder::Pixels;

namespace {

// 216 zero bytes with four little-endian fields set, at offsets 0, 6, 8 and 28; every other byte
// stays zero.
QByteArray objectContent() {
    QByteArray content(216, '\0');
    qToLittleEndian<quint32>(138, content.data());
    qToLittleEndian<quint16>(100, content.data() + 6);
    qToLittleEndian<quint16>(1, content.data() + 8);
    qToLittleEndian<quint32>(0x12345678, content.data() + 28);
    return content;
}

// Three frames, the first and last the same bytes and an empty 0 x 0 frame between, so a reader
// meets a repeated frame and one with no rows; the last argument is 72 bytes of 0x5A.
QByteArray sprite(quint32 palette) {
    const QByteArray a =
        FrameBuilder(6, 4, 7, 255, 10, 20, 0x1234)
            .row({{1, 2, QByteArray("\x05\x10\x06\x11", 4)}, {3, 1, {}}, {2, 1, QByteArray("\x07\x12\x0F\xB0", 4)}})
            .emptyRows(1)
            .row({{3, 2, {}}, {2, 2, QByteArray("\x01\x02\x03\x04\x05\x06", 6)}})
            .row({{6, 3, QByteArray("\x08\x09\x0A\xB0", 4)}})
            .end();
    const QByteArray empty = FrameBuilder(0, 0, 7, 255).end();
    return spriteContent(palette, {a, empty, a}, QByteArray(2 * 48 - 24, '\x5A'));
}

// Version 20004 with two images of direction 0x01, zoom 1 then 2, each holding one sprite: SPR2 id
// 100, frame 1 then 0, x -5, y 7, z bits 0, flags 1 (mirrored), then the 8 trailing bytes, 32
// bytes a sprite as readDrawGroup takes them.
QByteArray drawGroup20004() {
    QByteArray out = le16(20004) + le32(2);
    for (int zoom = 1; zoom <= 2; ++zoom)
        out += le32(1) + le32(quint32(zoom)) + le32(1) + le32(100) + le32(quint32(2 - zoom)) + le32(quint32(-5)) +
               le32(7) + le32(0) + le32(1) + QByteArray(8, '\0');
    return out;
}

// One image of one sprite in the 20000–20002 layout: type 0xFFFD, SPR2 id 100, frame 0, flags 0, x
// -3, y 4; version 20001 adds the 4 bytes its 16-byte sprite needs, the others take 12. The bytes
// 0x10, 0x03 are the image's direction and zoom.
QByteArray drawGroupOld(quint16 version) {
    const QByteArray sprite = le16(0xFFFD) + le16(100) + le16(0) + le16(0) + le16(quint16(-3)) + le16(4) +
                              (version == 20001 ? le32(0) : QByteArray());
    return le16(version) + le16(1) + le16(1) + QByteArray("\x10\x03", 2) + sprite;
}

QByteArray wallSprite(bool bigEndian) {
    // The same fields in either byte order, so the seeds hold one wall sprite of each.
    const auto u16 = [&](quint16 v) { return bigEndian ? be16(v) : le16(v); };
    const auto u32 = [&](quint32 v) { return bigEndian ? be32(v) : le32(v); };
    const QByteArray frame = u32(0) + u16(3) + u16(5) +
                             QByteArray("\x00\x00\x09\x01\x04\x0C\x01\x01\x02\x02\x07\xB0\x03\x01\x09\xB0\x05\x00", 18);
    return u32(504) + u32(1) + u32(3) + u32(16) + frame;
}

void write(const QDir& dir, const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    // An open or a write that fails, a short write included, ends the program with status 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", name);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gamefile_seeds FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // The map comes first; the SPR2 chunk has id 100, the id both draw group seeds name, and its
    // palette argument 0 matches the PALT chunk's id 0.
    const QByteArray object = buildIff({{"OBJD", 16807, 0x10, "Thing", objectContent()},
                                        {"DGRP", 100, 0x10, "draw group", drawGroup20004()},
                                        {"PALT", 0, 0, {}, paletteContent()},
                                        {"SPR2", 100, 0, "screen", sprite(0)},
                                        {"BMP_", 2000, 0x10, "Catalog", QByteArray("BM\0\0\0\0", 6)}},
                                       MapAt::First);
    // The .spf partner has its map last and an XXXX chunk whose label starts with a zero byte.
    const QByteArray spf = buildIff({{"SPR2", 101, 0, "more", sprite(0)},
                                     {"DGRP", 101, 0x10, "old", drawGroupOld(20000)},
                                     {"XXXX", 0, 0x04, QByteArray("\0junk", 5), QByteArray(3, 'x')}},
                                    MapAt::Last, 0, '\0');
    write(dir, "object.iff", object);
    // The archive holds the object file itself beside the .spf and a 12-byte .ndx of zeros.
    write(dir, "object.far",
          farBytes({{"thing.iff", object}, {"thing.spf", spf}, {"thing.ndx", QByteArray(12, '\0')}}));
    const QByteArray floorFrame = FrameBuilder(4, 2, 1, 0)
                                      .row({{6, 4, QByteArray("\x01\x02\x03\x04", 4)}})
                                      .row({{6, 1, QByteArray("\x05\xB0", 2)}})
                                      .end();
    // The floor's sprite passes 1 as its palette argument, the id of the PALT chunk beside it.
    write(dir, "floor.flr",
          buildIff({{"SPR2", 1, 0x10, "HRGB", spriteContent(1, {floorFrame})},
                    {"PALT", 1, 0, {}, paletteContent()},
                    {"XXXX", 59716, 0x04, QByteArray("6\xB4@\0junk", 8), QByteArray(4, '\0')}},
                   MapAt::Last, 4122));
    // Two wall sprite chunks, ids 1 and 2, one written little-endian and one big-endian.
    write(dir, "wall.wll",
          buildIff({{"SPR#", 1, 0x10, "wall", wallSprite(false)}, {"SPR#", 2, 0x10, "wall", wallSprite(true)}},
                   MapAt::Last));
    write(dir, "drawgroup-20001.iff", buildIff({{"DGRP", 7, 0x10, {}, drawGroupOld(20001)}}));
    return 0;
}
