// SPR2 sprites: decoding every command, refusing damaged frames with a message naming the file, chunk and fault,
// encoding frames the game reads back to the same pixels, and re-encoding a sprite that changes only what changed.

#include "GameFileBuilder.h"
#include "GameFileError.h"
#include "IffFile.h"
#include "Sprite.h"

#include <QTest>
#include <random>

using namespace tellura;
using namespace tellura::game;
using namespace tellura::test;
using Px = FrameBuilder::Pixels;

namespace {

// The label under which the fixtures are parsed, so every error message begins with “t.iff”.
const FileLabel kFile{QStringLiteral("t.iff"), {}};

// Wraps the content as SPR2 #128 labelled "sign". IFF errors come from the parse here, sprite
// errors from readSprite.
IffFile iffWithSprite(const QByteArray& content) {
    return IffFile::parse(buildIff({{"SPR2", 128, 0, "sign", content}}), kFile);
}

Sprite readFixture(const QByteArray& content) {
    const IffFile iff = iffWithSprite(content);
    return readSprite(*iff.find(kSpriteType, 128));
}

/// A frame of random pixels: some not drawn, some opaque, some with alpha, never the see-through index 255.
SpriteFrame randomFrame(std::mt19937& random, int width, int height, quint32 flags) {
    SpriteFrame frame = SpriteFrame::blank(width, height);
    frame.flags = flags;
    frame.transparentIndex = 255;
    // A random 16-bit palette field, x in -100..99 and y in -10..389.
    frame.paletteField = quint16(random());
    frame.x = qint16(int(random() % 200) - 100);
    frame.y = qint16(int(random() % 400) - 10);
    // Kinds 0 and 1 leave the pixel undrawn, about a third of pixels. Kinds 2–4 are opaque, and
    // kind 5 gets alpha when flag 4 is set. Colours are modulo 255, so they never reach 255.
    std::uniform_int_distribution<int> kind(0, 5);
    for (std::size_t i = 0; i < frame.drawn.size(); ++i) {
        const int k = kind(random);
        if (k <= 1)
            continue;
        frame.drawn[i] = 1;
        frame.colour[i] = std::uint8_t(random() % 255);
        const bool colourOnly = (flags & 2) == 0;
        // Without flag 2, opaque pixels take depth 255. Kind 5 takes a random depth whatever the
        // flags. Alpha stays below 31, so it never equals kOpaque.
        frame.depth[i] = colourOnly && k != 5 ? 255 : std::uint8_t(random());
        frame.alpha[i] = k == 5 && (flags & 4) ? std::uint8_t(random() % 31) : SpriteFrame::kOpaque;
    }
    return frame;
}

} // namespace

class TestSprite : public QObject {
    Q_OBJECT

private slots:
    // Frame (5, 3) with flags 7, see-through index 22, y −4, x 9 and palette field 0xBEEF. Command
    // 1 pixels give depth then colour; command 2 adds alpha; command 6 gives colour only. Trace:
    // depth 10 with colour 20 decodes to pixel 0, at alpha 31.
    void decodesEveryCommand() {
        // Row 0: two opaque pixels, a gap, one pixel with alpha (padded); row 1 nothing; row 2: three colour-only
        // pixels (padded), the last column left undrawn by ending the row early.
        const QByteArray frame =
            FrameBuilder(5, 3, 7, 22, -4, 9, 0xBEEF)
                .row({{1, 2, QByteArray("\x0A\x14\x0B\x15", 4)}, {3, 1, {}}, {2, 1, QByteArray("\x0C\x16\x0F\xB0", 4)}})
                .emptyRows(1)
                .row({{6, 3, QByteArray("\x01\x02\x03\xB0", 4)}})
                .end();
        const Sprite sprite = readFixture(spriteContent(7, {frame}));
        QCOMPARE(sprite.paletteId, 7u);
        QCOMPARE(sprite.frames.size(), std::size_t(1));
        const SpriteFrame& f = sprite.frames[0];
        QCOMPARE(f.width, 5);
        QCOMPARE(f.height, 3);
        QCOMPARE(f.transparentIndex, quint16(22));
        QCOMPARE(f.paletteField, quint16(0xBEEF));
        QCOMPARE(f.y, qint16(-4));
        QCOMPARE(f.x, qint16(9));
        // Undrawn pixels decode to colour 0, alpha 0 and depth 255. Colour-only pixels take depth
        // 255 and alpha 31.
        const std::vector<std::uint8_t> drawn{1, 1, 0, 1, 0, /**/ 0, 0, 0, 0, 0, /**/ 1, 1, 1, 0, 0};
        const std::vector<std::uint8_t> colour{20, 21, 0, 22, 0, /**/ 0, 0, 0, 0, 0, /**/ 1, 2, 3, 0, 0};
        const std::vector<std::uint8_t> depth{10,  11,  255,      12,  255, /**/ 255, 255, 255,
                                              255, 255, /**/ 255, 255, 255, 255,      255};
        const std::vector<std::uint8_t> alpha{31, 31, 0, 15, 0, /**/ 0, 0, 0, 0, 0, /**/ 31, 31, 31, 0, 0};
        QCOMPARE(f.drawn, drawn);
        QCOMPARE(f.colour, colour);
        QCOMPARE(f.depth, depth);
        QCOMPARE(f.alpha, alpha);
        QVERIFY(f.isOpaque(0, 0));
        QVERIFY(f.isDrawn(3, 0) && !f.isOpaque(3, 0));
        // original keeps the frame's bytes exactly as read, which the encoder uses when
        // re-encoding.
        QCOMPARE(f.original, frame);
    }

    // Three frames: empty, keyed, empty. The 7 gap bytes sit between the offset table and the
    // first frame; they are kept as tableGap and not rejected.
    void toleratesWhatTheGameHas() {
        // Frames of 0 x 0, junk between the table and the first frame, and the see-through index in a drawn run.
        const QByteArray empty = FrameBuilder(0, 0, 7, 234).end();
        const QByteArray keyed = FrameBuilder(2, 1, 7, 234).row({{1, 2, QByteArray("\x01\xEA\x02\x05", 4)}}).end();
        const QByteArray gap("\x11\x22\x33\x44\x55\x66\x77", 7);
        const Sprite sprite = readFixture(spriteContent(3, {empty, keyed, empty}, gap));
        QCOMPARE(sprite.frames.size(), std::size_t(3));
        QCOMPARE(sprite.frames[0].width, 0);
        QVERIFY(sprite.frames[0].drawn.empty());
        QCOMPARE(sprite.tableGap, gap);
        QVERIFY(sprite.frames[1].isDrawn(0, 0));
        // Colour 234 equals the frame's see-through index, yet the pixel still reads as drawn.
        QCOMPARE(sprite.frames[1].colour[0], std::uint8_t(234));
    }

    void refusesDamagedSprites_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The 12-byte header (version 1000, one frame, palette 0), ahead of the one offset each
        // row appends.
        const QByteArray head = le32(1000) + le32(1) + le32(0);
        const QByteArray ok = FrameBuilder(2, 2).row({{1, 1, QByteArray("\x00\x01", 2)}}).end();
        QTest::newRow("header cut short")
            << QByteArray(le32(1000) + le32(1)) << "it is shorter than its 12-byte header";
        QTest::newRow("another version") << QByteArray(le32(1001) + le32(0) + le32(0)) << "it is of version 1001";
        // The count of 0xFFFFFFFF is refused from the count alone, with only one offset following
        // it.
        QTest::newRow("four billion frames in a small chunk")
            << QByteArray(le32(1000) + le32(0xFFFFFFFF) + le32(0) + le32(16)) << "it says it has 4294967295 frames";
        // Offset 4 is below 16, the end of a one-entry offset table.
        QTest::newRow("offset inside the table")
            << QByteArray(head + le32(4) + ok) << "frame 0 starts inside the offset table";
        QTest::newRow("offset past the end")
            << QByteArray(head + le32(400) + ok) << "frame 0 starts past the end of the chunk";
        QTest::newRow("no end marker") << spriteContent(0, {FrameBuilder(2, 2).unfinished()})
                                       << "frame 0 runs past the end of the chunk";
        QTest::newRow("row past the end") << spriteContent(0, {FrameBuilder(2, 2).rawRow(40, le16(0)).unfinished()})
                                          << "frame 0 runs past the end of the chunk";
        QTest::newRow("row of no length")
            << spriteContent(0, {FrameBuilder(2, 2).rawRow(0, {}).end()}) << "frame 0 gives row 0 a length of 0 bytes";
        QTest::newRow("more rows than its height")
            << spriteContent(0, {FrameBuilder(2, 1).row({{3, 1, {}}}).row({{3, 1, {}}}).end()})
            << "frame 0 has more rows than its height of 1";
        QTest::newRow("empty rows past its height") << spriteContent(0, {FrameBuilder(2, 3).emptyRows(4).end()})
                                                    << "frame 0 has more rows than its height of 3";
        QTest::newRow("pixel run past the width")
            << spriteContent(0, {FrameBuilder(2, 1).row({{1, 3, QByteArray(6, '\x01')}}).end()})
            << "frame 0 has a run of 3 pixels at column 0 of row 0, past its width of 2";
        QTest::newRow("gap past the width")
            << spriteContent(0, {FrameBuilder(4, 1).row({{1, 1, QByteArray(2, '\x01')}, {3, 4, {}}}).end()})
            << "frame 0 has a run of 4 pixels at column 1 of row 0, past its width of 4";
        QTest::newRow("unknown drawing command") << spriteContent(0, {FrameBuilder(2, 1).row({{7, 1, {}}}).end()})
                                                 << "frame 0 has an unknown drawing command 7 in row 0";
        QTest::newRow("unknown row command")
            << spriteContent(0, {FrameBuilder(2, 1).command(1, 0).end()}) << "frame 0 has an unknown row command 1";
        // A raw row word holds the command in the bits above 13 and a 13-bit count below them,
        // here command 1 with count 2.
        QTest::newRow("pixels past the row's end")
            << spriteContent(0, {FrameBuilder(4, 1).rawRow(6, le16((1 << 13) | 2) + QByteArray(4, '\x01')).end()})
            << "frame 0 has a drawing command that runs past the end of row 0";
        QTest::newRow("odd row length")
            << spriteContent(0, {FrameBuilder(4, 1).rawRow(5, le16((3 << 13) | 1) + QByteArray(1, '\0')).end()})
            << "frame 0 has a drawing command that runs past the end of row 0";
        // Byte 0x20 is alpha 32, one above the highest alpha of 31.
        QTest::newRow("alpha above 31")
            << spriteContent(0, {FrameBuilder(2, 1).row({{2, 1, QByteArray("\x01\x02\x20\xB0", 4)}}).end()})
            << "frame 0 has a pixel of alpha 32 in row 0";
        // 8000 × 8000 is 64,000,000 pixels, claimed by a frame whose encoded bytes are a handful.
        // It is refused even when empty rows reach every one of its rows.
        QTest::newRow("a huge frame in a small chunk")
            << spriteContent(0, {FrameBuilder(8000, 8000).end()}) << "frame 0 claims 8000 × 8000 pixels";
        QTest::newRow("a huge frame reached by skipping rows")
            << spriteContent(0, {FrameBuilder(8000, 8000).emptyRows(8000).end()})
            << "frame 0 claims 8000 × 8000 pixels";
        // Forty offsets all equal 172, which is 12 + 40 × 4, so every frame points at the same
        // 1000 × 1000 frame just past the table. Frame 0 passes and frame 1 is refused, so the
        // pixel bound counts every frame, shared bytes or not.
        QTest::newRow("frames sharing bytes beyond the bound") << QByteArray(le32(1000) + le32(40) + le32(0) + [] {
            QByteArray table;
            for (int i = 0; i < 40; ++i)
                table += le32(172);
            return table;
        }() + FrameBuilder(1000, 1000).emptyRows(1000).end()) << "frame 1 claims 1000 × 1000 pixels";
    }

    void refusesDamagedSprites() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // Only readSprite should throw, with the file, the chunk type and id, and then the reason,
        // ending in a period.
        const IffFile iff = iffWithSprite(content); // the container is fine: only the chunk is damaged
        try {
            readSprite(*iff.find(kSpriteType, 128));
            QFAIL("the sprite was read");
        } catch (const GameFileError& error) {
            const QString prefix = QStringLiteral("Cannot read “t.iff”: sprite chunk SPR2 #128: ");
            QVERIFY2(error.message().startsWith(prefix + reason), qPrintable(error.message()));
            QVERIFY(error.message().endsWith(u'.'));
        }
    }

    void encodedFramesDecodeToTheSamePixels_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<quint32>("flags");
        // Flags 7 carry depth and alpha, 3 depth alone, 1 colour only. The rows also cover one
        // column, one row and an empty frame.
        QTest::newRow("object frame with alpha") << 37 << 23 << 7u;
        QTest::newRow("depth without alpha") << 16 << 9 << 3u;
        QTest::newRow("floor, colour only") << 31 << 16 << 1u;
        QTest::newRow("one column") << 1 << 40 << 7u;
        QTest::newRow("one row") << 60 << 1 << 7u;
        QTest::newRow("empty frame") << 0 << 0 << 7u;
    }

    void encodedFramesDecodeToTheSamePixels() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(quint32, flags);
        // Seeded from the size, so each row draws the same 20 frames on every run.
        std::mt19937 random(width * 1000 + height);
        for (int round = 0; round < 20; ++round) {
            const SpriteFrame frame = randomFrame(random, width, height, flags);
            const QByteArray bytes = encodeSpriteFrame(frame);
            const SpriteFrame back = decodeSpriteFrame(bytes);
            QVERIFY(back.samePixels(frame));
            QVERIFY(back.sameHeader(frame));
            // Re-encoding the decoded frame must give the same bytes, so the encoder's output
            // depends only on the frame.
            QCOMPARE(encodeSpriteFrame(back), bytes);
        }
    }

    void encodesLongRunsAndTallGaps() {
        // Runs and skipped rows longer than a command's 8,191 count are split.
        SpriteFrame frame = SpriteFrame::blank(9000, 2);
        frame.drawn[8999] = 1;
        frame.alpha[8999] = SpriteFrame::kOpaque;
        SpriteFrame tall = SpriteFrame::blank(1, 9000);
        tall.drawn[8999] = 1;
        tall.alpha[8999] = 4;
        for (const SpriteFrame& f : {frame, tall}) {
            const SpriteFrame back = decodeSpriteFrame(encodeSpriteFrame(f));
            QVERIFY(back.samePixels(f));
        }
    }

    void writesTheGameCommands() {
        // Trailing undrawn pixels are left out, a pixel with alpha and an odd colour-only run are padded with 0xB0,
        // and rows with nothing drawn are one command 4.
        SpriteFrame frame = SpriteFrame::blank(4, 3);
        frame.flags = 7;
        frame.transparentIndex = 9;
        // Sets every array of one pixel, so the frame stays consistent for the encoder.
        const auto set = [&](int x, int y, int colour, int depth, int alpha) {
            const std::size_t i = frame.index(x, y);
            frame.drawn[i] = 1;
            frame.colour[i] = std::uint8_t(colour);
            frame.depth[i] = std::uint8_t(depth);
            frame.alpha[i] = std::uint8_t(alpha);
        };
        set(1, 0, 5, 6, 31);
        set(2, 0, 7, 8, 12);
        // Row 0 is a 1-pixel gap, then command 1 with depth 6 and colour 5 (alpha 31 needs no
        // alpha byte), then command 2 with depth 8, colour 7 and alpha 12, plus padding. Column 3
        // is left out, and rows 1–2 form one command.
        const QByteArray expected =
            FrameBuilder(4, 3, 7, 9)
                .row({{3, 1, {}}, {1, 1, QByteArray("\x06\x05", 2)}, {2, 1, QByteArray("\x08\x07\x0C\xB0", 4)}})
                .emptyRows(2)
                .end();
        QCOMPARE(encodeSpriteFrame(frame), expected);

        SpriteFrame floor = SpriteFrame::blank(3, 1);
        floor.flags = 1;
        for (int x = 0; x < 3; ++x) {
            floor.drawn[std::size_t(x)] = 1;
            floor.colour[std::size_t(x)] = std::uint8_t(x + 1);
            floor.alpha[std::size_t(x)] = SpriteFrame::kOpaque;
        }
        // Floor flags of 1: three colour-only bytes as one command 6, padded to 4 bytes.
        QCOMPARE(encodeSpriteFrame(floor),
                 FrameBuilder(3, 1, 1, 0).row({{6, 3, QByteArray("\x01\x02\x03\xB0", 4)}}).end());
    }

    void refusesFramesItCannotWrite_data() {
        QTest::addColumn<int>("fault");
        QTest::newRow("arrays of the wrong size") << 0;
        QTest::newRow("alpha above 31") << 1;
        QTest::newRow("a row too long for its command") << 2;
    }

    void refusesFramesItCannotWrite() {
        QFETCH(int, fault);
        // A 3000 × 1 blank frame that each row damages differently: a short colour array, one
        // pixel of alpha 40, or all 3,000 pixels drawn with alpha.
        SpriteFrame frame = SpriteFrame::blank(3000, 1);
        if (fault == 0)
            frame.colour.pop_back();
        for (std::size_t i = 0; fault == 2 && i < frame.drawn.size(); ++i) {
            frame.drawn[i] = 1;
            frame.alpha[i] = 3;
        }
        if (fault == 1) {
            frame.drawn[0] = 1;
            frame.alpha[0] = 40;
        }
        try {
            // The label, chunk id 128 and frame index 2 passed here are what the message names.
            encodeSpriteFrame(frame, kFile, 128, 2);
            QFAIL("the frame was written");
        } catch (const GameFileError& error) {
            QVERIFY2(
                error.message().startsWith(QStringLiteral("Cannot write “t.iff”: sprite chunk SPR2 #128: frame 2 ")),
                qPrintable(error.message()));
        }
    }

    void reencodingChangesOnlyChangedFrames() {
        std::mt19937 random(7);
        std::vector<QByteArray> frames;
        for (int i = 0; i < 3; ++i)
            frames.push_back(encodeSpriteFrame(randomFrame(random, 20 + i, 10, 7)));
        // Bytes 8–9 of an encoded frame are its palette field. A junk value there must survive
        // re-encoding untouched.
        frames[1].replace(8, 2, le16(0x1234)); // junk in a frame's palette field
        // 120 filler bytes between the table and the first frame. An unchanged sprite must
        // re-encode with them in place.
        const QByteArray gap(3 * 48 - 24, '\x5A');
        const QByteArray content = spriteContent(2, frames, gap);

        Sprite sprite = readFixture(content);
        QCOMPARE(encodeSprite(sprite), content);

        // One pixel of frame 1 changes colour: frames 0 and 2 keep their bytes, the gap stays, the table follows.
        const std::size_t pixel =
            std::size_t(std::find(sprite.frames[1].drawn.begin(), sprite.frames[1].drawn.end(), 1) -
                        sprite.frames[1].drawn.begin());
        // XOR with 1 flips the lowest bit, so the colour always changes, by exactly one.
        sprite.frames[1].colour[pixel] = std::uint8_t(sprite.frames[1].colour[pixel] ^ 1);
        const QByteArray changed = encodeSprite(sprite);
        const Sprite back = readFixture(changed);
        QCOMPARE(back.tableGap, gap);
        QCOMPARE(back.frames[0].original, frames[0]);
        QCOMPARE(back.frames[2].original, frames[2]);
        QVERIFY(back.frames[1].samePixels(sprite.frames[1]));
        QCOMPARE(back.frames[1].paletteField, quint16(0x1234));

        // Only the header moves: the frame's commands stay as they were.
        sprite = readFixture(content);
        sprite.frames[2].x = 77;
        const Sprite moved = readFixture(encodeSprite(sprite));
        QCOMPARE(moved.frames[2].x, qint16(77));
        // Bytes from 16 on are the frame's commands. Moving x changes only the header in front of
        // them.
        QCOMPARE(moved.frames[2].original.sliced(16), frames[2].sliced(16));

        // Another frame count: the frames follow the table directly.
        sprite = readFixture(content);
        sprite.frames.pop_back();
        // With one frame fewer, the table shrinks and tableGap is not written: the first frame
        // follows the table directly.
        QVERIFY(readFixture(encodeSprite(sprite)).tableGap.isEmpty());
    }

    void neverDrawsTheSeeThroughIndexItself_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a changed pixel in the see-through index") << 0 << true;
        QTest::newRow("a pixel already in it, left alone") << 1 << false;
        QTest::newRow("a new frame drawing it") << 2 << true;
        QTest::newRow("the see-through index moved onto a drawn colour") << 3 << true;
    }

    void neverDrawsTheSeeThroughIndexItself() {
        QFETCH(int, change);
        QFETCH(bool, refused);
        // The game's files have drawn pixels in the see-through index (here pixel 0); they are read and kept.
        const QByteArray frame =
            FrameBuilder(3, 1, 7, 234).row({{1, 3, QByteArray("\x01\xEA\x01\x05\x01\x06", 6)}}).end();
        // Pixel 0 already draws 234, the see-through index. Pixels 1 and 2 draw 5 and 6, each at
        // depth 1.
        Sprite sprite = readFixture(spriteContent(0, {frame}));
        SpriteFrame& f = sprite.frames[0];
        // Change 0 paints a pixel 234. Change 1 edits pixel 2 and leaves pixel 0 as read. Clearing
        // original makes the whole frame new, so its 234 pixel is refused. Change 3 moves the
        // index onto colour 6.
        if (change == 0)
            f.colour[1] = 234;
        if (change == 1)
            f.colour[2] = 7;
        if (change == 2)
            f.original.clear();
        if (change == 3)
            f.transparentIndex = 6;
        try {
            encodeSprite(sprite);
            QVERIFY(!refused);
        } catch (const GameFileError& error) {
            QVERIFY2(refused, qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("see-through colour")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSprite)
#include "tst_sprite.moc"
