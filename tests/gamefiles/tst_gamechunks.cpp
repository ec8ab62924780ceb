// The chunks read besides sprites: palettes (read and made), draw groups of every version, object definitions and
// the walls' SPR# sprites, each refusing its own damage without touching the rest of the file.

#include "DrawGroup.h"
#include "GameFileBuilder.h"
#include "GameFileError.h"
#include "IffFile.h"
#include "ObjectDefinition.h"
#include "Palette.h"
#include "WallSprite.h"

#include <QTest>

using namespace tellura;
using namespace tellura::game;
using namespace tellura::test;

namespace {

const FileLabel kFile{QStringLiteral("t.iff"), {}};

// Puts the chunk under test first and a STR# #1 holding "other" after it, so a refusal can be
// checked to leave the rest of the file readable.
IffFile fileWith(const QByteArray& type, quint16 id, const QByteArray& content, const QByteArray& label = {}) {
    return IffFile::parse(buildIff({{type, id, 0x10, label, content}, {"STR#", 1, 0x10, {}, "other"}}), kFile);
}

// One version 20004 sprite record of 32 bytes: id, frame, x, y, then the float 1.0 (its bit
// pattern), which the test expects as z, then flags and eight zero bytes.
QByteArray drawSprite20004(quint32 id, quint32 frame, qint32 x, qint32 y, quint32 flags) {
    return le32(id) + le32(frame) + le32(quint32(x)) + le32(quint32(y)) + le32(0x3F800000) + le32(flags) +
           QByteArray(8, '\0');
}

} // namespace

class TestGameChunks : public QObject {
    Q_OBJECT

private slots:
    void palettesReadAndMade() {
        const IffFile iff = fileWith("PALT", 2, paletteContent());
        const Palette palette = readPalette(*iff.find(kPaletteType, 2));
        QCOMPARE(palette.count, 256u);
        // Colour 10 of the built palette is (10, 245, 5).
        QCOMPARE(palette.colours[10], (Palette::Colour{10, 245, 5}));
        QCOMPARE(encodePalette(palette), paletteContent());
        // 784 bytes is a 16-byte header plus 256 three-byte colours, the size even an empty
        // palette is written at.
        QCOMPARE(encodePalette(Palette{}).size(), 784);
    }

    void drawGroupsOfEveryVersion_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<float>("z");
        // Old layout of one image: sprite count 3, the key bytes 4 and 3, then one 12-byte sprite
        // holding 0xFFFD, id 100, frame 2, flags 1, x −6 and y 3.
        const QByteArray old = le16(3) + QByteArray("\x04\x03", 2) + le16(0xFFFD) + le16(100) + le16(2) + le16(1) +
                               le16(quint16(-6)) + le16(3);
        QTest::newRow("20000") << QByteArray(le16(20000) + le16(1) + old) << 0.0f;
        // Version 20001 adds four bytes after each sprite.
        QTest::newRow("20001") << QByteArray(le16(20001) + le16(1) + old + le32(0)) << 0.0f;
        // Version 20004 uses 32-bit fields: image count 1, the keys 4 and 3, sprite count 3, then
        // 32-byte records.
        QTest::newRow("20004") << QByteArray(le16(20004) + le32(1) + le32(4) + le32(3) + le32(3) +
                                             drawSprite20004(100, 2, -6, 3, 1))
                               << 1.0f;
    }

    void drawGroupsOfEveryVersion() {
        QFETCH(QByteArray, content);
        QFETCH(float, z);
        // Each data row carries only the first of its three sprites; the other two are appended
        // here.
        if (content.startsWith(le16(20000)) || content.startsWith(le16(20001))) {
            // Two more sprites of the image, as its count says.
            const QByteArray sprite =
                content.sliced(8, 12) + (content.startsWith(le16(20001)) ? le32(0) : QByteArray());
            content += sprite + sprite;
        } else {
            content += drawSprite20004(100, 2, -6, 3, 1) + drawSprite20004(100, 2, -6, 3, 1);
        }
        const IffFile iff = fileWith("DGRP", 100, content);
        const DrawGroup group = readDrawGroup(*iff.find(kDrawGroupType, 100));
        QCOMPARE(group.images.size(), std::size_t(1));
        // An image is found by its two key values; (1, 3) does not exist and gives null.
        const DrawGroup::Image* image = group.image(4, 3);
        QVERIFY(image);
        QVERIFY(!group.image(1, 3));
        QCOMPARE(image->sprites.size(), std::size_t(3));
        const DrawGroup::SpriteRef& s = image->sprites[0];
        QCOMPARE(s.spriteId, 100u);
        QCOMPARE(s.frame, 2u);
        QCOMPARE(s.x, -6);
        QCOMPARE(s.y, 3);
        // Flags 1 in the sprite record reads as mirrored.
        QVERIFY(s.mirrored());
        // Old versions carry no z and read as 0; version 20004 gives the 1.0 from its record.
        QCOMPARE(s.z, z);
    }

    void objectDefinitions() {
        QByteArray content(216, '\0');
        const auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, content.data() + at); };
        // The content is 216 bytes with fields at fixed offsets: base graphic at 6, graphic count
        // at 8, the multi-tile fields at 20 and 22, the GUID at 28 and the dynamic sprites at 128
        // and 130.
        qToLittleEndian<quint32>(138, content.data());
        put16(6, 100);
        put16(8, 4);
        put16(20, 1);
        // With 0x0201 here the row comes out as 2 and the column as 1.
        put16(22, 0x0201);
        qToLittleEndian<quint32>(0x193A2402, content.data() + 28);
        put16(128, 300);
        put16(130, 10);
        // The object's name is the chunk's label.
        const IffFile iff = fileWith("OBJD", 16812, content, "Picnic - A");
        const ObjectDefinition object = readObjectDefinition(*iff.find(kObjectType, 16812));
        QCOMPARE(object.name, QStringLiteral("Picnic - A"));
        QCOMPARE(object.baseGraphic, quint16(100));
        QCOMPARE(object.graphicCount, quint16(4));
        QVERIFY(object.isMultiTile() && !object.isLeader());
        QCOMPARE(object.tileRow(), 2);
        QCOMPARE(object.tileColumn(), 1);
        QCOMPARE(object.guid, 0x193A2402u);
        QCOMPARE(object.dynamicSpriteBase, quint16(300));
        QCOMPARE(object.dynamicSpriteCount, quint16(10));
        // A chunk too short for the dynamic sprites still gives the fields before them.
        const IffFile shortIff = fileWith("OBJD", 1, content.first(32));
        const ObjectDefinition shortObject = readObjectDefinition(*shortIff.find(kObjectType, 1));
        QCOMPARE(shortObject.guid, 0x193A2402u);
        QCOMPARE(shortObject.dynamicSpriteCount, quint16(0));
    }

    void wallSpritesInBothByteOrders_data() {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("little-endian") << false;
        QTest::newRow("big-endian") << true;
    }

    void wallSpritesInBothByteOrders() {
        QFETCH(bool, bigEndian);
        // Each row writes every field in one byte order, and the reader must work the order out
        // itself, as sprite.bigEndian shows.
        const auto u16 = [&](quint16 v) { return bigEndian ? be16(v) : le16(v); };
        const auto u32 = [&](quint32 v) { return bigEndian ? be32(v) : le32(v); };
        // 5 x 4: start, skip a row, a row of (skip 1, 2 x colour 7, 1 literal 9 padded), the end.
        const QByteArray frame =
            u32(0) + u16(4) + u16(5) +
            QByteArray("\x00\x00\x09\x01\x04\x0C\x01\x01\x02\x02\x07\xB0\x03\x01\x09\xB0\x05\x00", 18);
        // Header: version 504, one frame, palette 1537, and the frame's offset 16, right after
        // these four fields.
        const QByteArray content = u32(504) + u32(1) + u32(1537) + u32(16) + frame;
        const IffFile iff = fileWith("SPR#", 1, content);
        const WallSprite sprite = readWallSprite(*iff.find(kWallSpriteType, 1));
        QCOMPARE(sprite.bigEndian, bigEndian);
        QCOMPARE(sprite.paletteId, 1537u);
        const WallSprite::Frame& f = sprite.frames.at(0);
        // The first 16-bit frame field is the height and the second the width, as the
        // run-past-width row below confirms with a width of 2.
        QCOMPARE(f.width, 5);
        QCOMPARE(f.height, 4);
        // drawn marks the pixels the frame sets and colour holds their palette indices, five per
        // row; row 1 has columns 1 to 3 drawn in colours 7, 7 and 9.
        const std::vector<std::uint8_t> drawn{0,      0, 0, 0, 0, /**/ 0, 1, 1, 1, 0,
                                              /**/ 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0};
        const std::vector<std::uint8_t> colour{0,      0, 0, 0, 0, /**/ 0, 7, 7, 9, 0,
                                               /**/ 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0};
        QCOMPARE(f.drawn, drawn);
        QCOMPARE(f.colour, colour);
    }

    void damagedChunksAreRefusedOneByOne_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("palette header cut short")
            << QByteArray("PALT") << le32(1) << "palette chunk PALT #7: it is shorter than its 16-byte header";
        QTest::newRow("palette of 300 colours")
            << QByteArray("PALT") << QByteArray(le32(1) + le32(300) + QByteArray(900 + 8, '\0'))
            << "palette chunk PALT #7: it says it has 300 colours";
        QTest::newRow("palette short of its colours")
            << QByteArray("PALT") << QByteArray(le32(1) + le32(256) + QByteArray(100, '\0'))
            << "palette chunk PALT #7: it says it has 256 colours, but holds only 30";
        QTest::newRow("draw group of another version")
            << QByteArray("DGRP") << le16(19999) << "draw group chunk DGRP #7: it is of version 19999";
        QTest::newRow("draw group with too many images")
            << QByteArray("DGRP") << QByteArray(le16(20004) + le32(0x40000000) + QByteArray(30, '\0'))
            << "draw group chunk DGRP #7: it says it has 1073741824 images";
        QTest::newRow("draw group with too many sprites")
            << QByteArray("DGRP")
            << QByteArray(le16(20004) + le32(1) + le32(1) + le32(3) + le32(5) + QByteArray(40, '\0'))
            << "draw group chunk DGRP #7: image 0 says it has 5 sprites";
        QTest::newRow("draw group cut short")
            << QByteArray("DGRP") << QByteArray(le16(20000) + le16(2) + le16(0) + "\x01\x01")
            << "draw group chunk DGRP #7: it says it has 2 images";
        QTest::newRow("object definition cut short")
            << QByteArray("OBJD") << QByteArray(20, '\0') << "object chunk OBJD #7: it is 20 bytes long";
        QTest::newRow("wall sprite of another version")
            << QByteArray("SPR#") << QByteArray(le32(1001) + le32(0) + le32(0))
            << "sprite chunk SPR# #7: it is of version 1001";
        QTest::newRow("wall sprite frame past the end")
            << QByteArray("SPR#") << QByteArray(le32(504) + le32(1) + le32(0) + le32(15) + le32(0))
            << "sprite chunk SPR# #7: frame 0 starts past the end of the chunk";
        QTest::newRow("wall sprite run past its width")
            << QByteArray("SPR#")
            << QByteArray(le32(504) + le32(1) + le32(0) + le32(16) + le32(0) + le16(1) + le16(2) +
                          QByteArray("\x04\x04\x01\x03\x05\x00", 6))
            << "sprite chunk SPR# #7: frame 0 has a run of 3 pixels at column 0 of row 0, past its width of 2";
        QTest::newRow("wall sprite of a huge frame") << QByteArray("SPR#")
                                                     << QByteArray(le32(504) + le32(1) + le32(0) + le32(16) + le32(0) +
                                                                   le16(9000) + le16(9000) + QByteArray("\x05\x00", 2))
                                                     << "sprite chunk SPR# #7: frame 0 claims 9000 × 9000 pixels";
        QTest::newRow("wall sprite unknown command") << QByteArray("SPR#")
                                                     << QByteArray(le32(504) + le32(1) + le32(0) + le32(16) + le32(0) +
                                                                   le16(1) + le16(2) + QByteArray("\x07\x00", 2))
                                                     << "sprite chunk SPR# #7: frame 0 has an unknown row command 7";
    }

    void damagedChunksAreRefusedOneByOne() {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const IffFile iff = fileWith(type, 7, content);
        // The chunk type is built from the row's four type bytes.
        const Chunk& chunk = *iff.find(ChunkType::fromBytes(type.constData()), 7);
        try {
            // Dispatch by type; every row that is not PALT, DGRP or OBJD is SPR#.
            if (type == "PALT")
                readPalette(chunk);
            else if (type == "DGRP")
                readDrawGroup(chunk);
            else if (type == "OBJD")
                readObjectDefinition(chunk);
            else
                readWallSprite(chunk);
            QFAIL("the chunk was read");
        } catch (const GameFileError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Cannot read “t.iff”: ") + reason),
                     qPrintable(error.message()));
        }
        // After the refusal the other chunk is still found with its content intact.
        QCOMPARE(iff.find(ChunkType("STR#"), 1)->content(), QByteArrayView("other"));
    }
};

QTEST_GUILESS_MAIN(TestGameChunks)
#include "tst_gamechunks.moc"
