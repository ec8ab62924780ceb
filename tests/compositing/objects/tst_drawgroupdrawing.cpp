// Drawing one draw group image: where each frame lands, which pixel shows where frames overlap (depth, then the later
// entry), how partly transparent pixels blend, mirroring, the see-through index, and where every pixel came from.
// Small files made in code: a few frames of a few pixels for the exact cases, and the sample painting.

#include "DrawGroupDrawing.h"
#include "GameFileError.h"
#include "SampleObjects.h"

#include <QTest>

Q_DECLARE_METATYPE(std::vector<tellura::test::SamplePixel>)
Q_DECLARE_METATYPE(tellura::test::SampleEntry)

using namespace tellura;
using namespace tellura::game;
using namespace tellura::test;

namespace {

/// Palette 1 of the small files: index i is grey (i, i, i), index 9 (the see-through one) magenta.
Palette::Colour smallColour(int i) {
    return i == 9 ? Palette::Colour{255, 0, 255} : Palette::Colour{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
}

/// A frame of one row of pixels (colour, depth, alpha), at (x, y) on the canvas.
SpriteFrame rowFrame(int x, int y, const std::vector<SamplePixel>& pixels) {
    return sampleFrame(int(pixels.size()), 1, x, y, 9,
                       [&](int px, int) { return std::optional(pixels[std::size_t(px)]); });
}

/// An IFF file with palette 1, one sprite per frame list (ids 1, 2, …) and draw group 1 whose large view-0 image has
/// `entries`.
ObjectFile smallFile(const std::vector<std::vector<SpriteFrame>>& sprites, const std::vector<SampleEntry>& entries) {
    std::vector<ChunkSpec> chunks{{"PALT", 1, 0, {}, paletteChunkContent(smallColour)}};
    for (std::size_t s = 0; s < sprites.size(); ++s)
        chunks.push_back({"SPR2", quint16(s + 1), 0, {}, spriteChunkContent(1, sprites[s])});
    chunks.push_back({"DGRP", 1, 0x10, {}, drawGroupChunkContent({SampleImage{1, 3, entries}})});
    return ObjectFile::fromBytes(QStringLiteral("small.iff"), buildIff(chunks));
}

Drawing drawSmall(const ObjectFile& file, HiddenSprites hidden = {}) {
    SpriteLibrary sprites(file, 0);
    const DrawGroup group = readDrawGroup(*file.parts()[0].iff.find(kDrawGroupType, 1));
    return drawDrawGroup(sprites, group, 0, 0, hidden);
}

/// The entry putting a frame at its own x, y on the large canvas.
SampleEntry at(quint32 sprite, const SpriteFrame& frame, bool mirrored = false) {
    return entryFor(sprite, 0, frame, 0, mirrored);
}

QRgb rgbaAt(const Drawing& drawing, int x, int y) {
    const uchar* p = drawing.picture.constScanLine(y) + 4 * x;
    return qRgba(p[0], p[1], p[2], p[3]);
}

qint16 depthAt(const Drawing& drawing, int x, int y) {
    return drawing.depth[std::size_t(y) * std::size_t(drawing.picture.width()) + std::size_t(x)];
}

ObjectFile painting() {
    return ObjectFile::fromBytes(QStringLiteral("SamplePainting.iff"), samplePaintingIff());
}

Drawing drawPainting(quint16 group, int view, int zoom, HiddenSprites hidden = {}) {
    const ObjectFile file = painting();
    SpriteLibrary sprites(file, 0);
    return drawDrawGroup(sprites, readDrawGroup(*file.parts()[0].iff.find(kDrawGroupType, group)), view, zoom, hidden);
}

} // namespace

class TestDrawGroupDrawing : public QObject {
    Q_OBJECT

private slots:
    void framesLieAtTheirPlaceOnTheCanvas_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QRect>("paintingRect");
        QTest::newRow("large") << 0 << QSize(136, 384) << QRect(18, 200, 48, 80);
        QTest::newRow("medium") << 1 << QSize(68, 192) << QRect(9, 100, 24, 40);
        QTest::newRow("small") << 2 << QSize(34, 96) << QRect(4, 50, 12, 20);
    }

    void framesLieAtTheirPlaceOnTheCanvas() {
        QFETCH(int, zoom);
        QFETCH(QSize, canvas);
        QFETCH(QRect, paintingRect);
        const Drawing drawing = drawPainting(100, 0, zoom);
        QCOMPARE(drawing.size(), canvas);
        QCOMPARE(drawing.zoom, zoom);
        QCOMPARE(drawing.layers.size(), std::size_t(2));
        QCOMPARE(drawing.layers[0].rect, paintingRect);
        QCOMPARE(drawing.layers[0].spriteId, 100u);
        QCOMPARE(drawing.layers[1].spriteId, 101u);
        QCOMPARE(drawing.tiles.size(), std::size_t(1));
        QCOMPARE(drawing.tiles[0].canvas, QPoint(0, 0));
    }

    void theNearerPixelShows_data() {
        QTest::addColumn<int>("firstDepth");
        QTest::addColumn<int>("secondDepth");
        QTest::addColumn<int>("shownEntry");
        QTest::newRow("the later one nearer") << 100 << 50 << 1;
        QTest::newRow("the later one farther") << 50 << 100 << 0;
        QTest::newRow("equal depths: the later one") << 80 << 80 << 1;
    }

    void theNearerPixelShows() {
        QFETCH(int, firstDepth);
        QFETCH(int, secondDepth);
        QFETCH(int, shownEntry);
        // Two frames of two pixels overlapping on one pixel, (41, 300).
        const SpriteFrame first = rowFrame(40, 300, {{20, std::uint8_t(firstDepth)}, {20, std::uint8_t(firstDepth)}});
        const SpriteFrame second =
            rowFrame(41, 300, {{60, std::uint8_t(secondDepth)}, {60, std::uint8_t(secondDepth)}});
        const Drawing both = drawSmall(smallFile({{first}, {second}}, {at(1, first), at(2, second)}));
        const int shownGrey = shownEntry == 0 ? 20 : 60;
        QCOMPARE(rgbaAt(both, 41, 300), qRgba(shownGrey, shownGrey, shownGrey, 255));
        QCOMPARE(both.sourceAt(41, 300).entry, shownEntry);
        QCOMPARE(depthAt(both, 41, 300), qint16(shownEntry == 0 ? firstDepth : secondDepth));
        // Where only one frame lies, it shows whatever its depth.
        QCOMPARE(rgbaAt(both, 40, 300), qRgba(20, 20, 20, 255));
        QCOMPARE(rgbaAt(both, 42, 300), qRgba(60, 60, 60, 255));
    }

    void partlyTransparentPixelsBlend_data() {
        QTest::addColumn<std::vector<SamplePixel>>("pixels"); // drawn in this order, all on one spot
        QTest::addColumn<QRgb>("shown");
        QTest::addColumn<int>("shownEntry");
        // alphaByte(16) = 132: white over black is 132 grey; alone it keeps its own colour with alpha 132.
        QTest::newRow("over nothing") << std::vector<SamplePixel>{{255, 100, 16}} << qRgba(255, 255, 255, 132) << 0;
        QTest::newRow("over an opaque pixel behind it")
            << std::vector<SamplePixel>{{0, 150, 31}, {255, 100, 16}} << qRgba(132, 132, 132, 255) << 1;
        QTest::newRow("an opaque pixel behind one already there")
            << std::vector<SamplePixel>{{255, 100, 16}, {0, 150, 31}} << qRgba(132, 132, 132, 255) << 0;
        QTest::newRow("an opaque pixel in front hides it")
            << std::vector<SamplePixel>{{255, 100, 16}, {0, 50, 31}} << qRgba(0, 0, 0, 255) << 1;
        // Two halves: 132 + 132 × 123 / 255 = 195.7 of alpha; colour (255 × 132 + 0 × 63.7) / 195.7 = 172.
        QTest::newRow("one partly transparent pixel over another")
            << std::vector<SamplePixel>{{0, 150, 16}, {255, 100, 16}} << qRgba(172, 172, 172, 196) << 1;
        // Alpha 0 is drawn in the file but never seen.
        QTest::newRow("alpha 0 over nothing") << std::vector<SamplePixel>{{255, 100, 0}} << qRgba(0, 0, 0, 0) << -1;
        QTest::newRow("alpha 0 in front")
            << std::vector<SamplePixel>{{0, 150, 31}, {255, 100, 0}} << qRgba(0, 0, 0, 255) << 0;
    }

    void partlyTransparentPixelsBlend() {
        QFETCH(std::vector<SamplePixel>, pixels);
        QFETCH(QRgb, shown);
        QFETCH(int, shownEntry);
        std::vector<std::vector<SpriteFrame>> sprites;
        std::vector<SampleEntry> entries;
        for (const SamplePixel& pixel : pixels) {
            sprites.push_back({rowFrame(30, 320, {pixel})});
            entries.push_back(at(quint32(sprites.size()), sprites.back()[0]));
        }
        const Drawing drawing = drawSmall(smallFile(sprites, entries));
        QCOMPARE(rgbaAt(drawing, 30, 320), shown);
        QCOMPARE(drawing.sourceAt(30, 320).entry, shownEntry);
    }

    void theSeeThroughIndexIsNeverDrawn() {
        // Index 9 is the frame's see-through index, drawn in the file as any pixel (as a few thousand of the game's
        // are); over nothing it leaves the spot empty, over another frame that frame shows.
        const SpriteFrame back = rowFrame(50, 310, {{70, 200}, {70, 200}});
        const SpriteFrame front = rowFrame(50, 310, {{9, 100}, {80, 100}});
        const Drawing alone = drawSmall(smallFile({{front}}, {at(1, front)}));
        QCOMPARE(rgbaAt(alone, 50, 310), qRgba(0, 0, 0, 0));
        QVERIFY(alone.sourceAt(50, 310).isNothing());
        QCOMPARE(depthAt(alone, 50, 310), Drawing::kNoDepth);
        QCOMPARE(rgbaAt(alone, 51, 310), qRgba(80, 80, 80, 255));
        const Drawing over = drawSmall(smallFile({{back}, {front}}, {at(1, back), at(2, front)}));
        QCOMPARE(rgbaAt(over, 50, 310), qRgba(70, 70, 70, 255));
        QCOMPARE(over.sourceAt(50, 310).spriteId, 1u);

        // The painting's hole: the see-through index where the picture is, so the glass in front shows over nothing.
        const Drawing drawn = drawPainting(100, 0, 0);
        const PixelSource hole = drawn.sourceAt(18 + 21, 200 + 24 - 10 + 25);
        QCOMPARE(hole.spriteId, 101u);
        QCOMPARE(qAlpha(rgbaAt(drawn, 18 + 21, 200 + 24 - 10 + 25)), alphaByte(8));
    }

    void mirroredFramesAreFlippedInTheirPlace() {
        // A frame of three greys mirrored: its pixels right to left, where the entry puts it.
        const SpriteFrame frame = rowFrame(40, 300, {{10, 100}, {20, 100}, {30, 100}});
        SampleEntry entry = at(1, frame);
        entry.mirrored = true;
        const Drawing drawing = drawSmall(smallFile({{frame}}, {entry}));
        QCOMPARE(drawing.layers.at(0).rect, QRect(40, 300, 3, 1));
        QCOMPARE(rgbaAt(drawing, 40, 300), qRgba(30, 30, 30, 255));
        QCOMPARE(rgbaAt(drawing, 42, 300), qRgba(10, 10, 10, 255));
        QCOMPARE(drawing.sourceAt(40, 300).pixel, QPoint(2, 0));
        QCOMPARE(drawing.sourceAt(42, 300).pixel, QPoint(0, 0));

        // The painting's view 3 is view 0 mirrored by its draw group: canvas column x of one is column 134 − x of the
        // other, at every zoom (the reflection about the anchor column less half a pixel).
        for (int zoom = 0; zoom < 3; ++zoom) {
            const Drawing view0 = drawPainting(100, 0, zoom);
            const Drawing view3 = drawPainting(100, 3, zoom);
            const int last = view0.size().width() - 2;
            int drawn = 0;
            for (int y = 0; y < view0.size().height(); ++y)
                for (int x = 0; x <= last; ++x) {
                    QCOMPARE(rgbaAt(view3, last - x, y), rgbaAt(view0, x, y));
                    const PixelSource a = view0.sourceAt(x, y), b = view3.sourceAt(last - x, y);
                    QCOMPARE(b.frame, a.frame);
                    QCOMPARE(b.pixel, a.pixel);
                    drawn += a.isNothing() ? 0 : 1;
                }
            QVERIFY(drawn > 0);
        }
    }

    void everyPixelSaysWhereItCameFrom_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QPoint>("spot");
        QTest::addColumn<quint32>("frame");
        QTest::addColumn<QPoint>("pixel");
        // The wood at the painting's frame, at the large zoom: view 0 draws frame 0 at (18, 200); view 1 frame 1 at
        // (70, 200); view 2 frame 1 mirrored at (17, 200), so its column 47 is the canvas's column 17.
        QTest::newRow("view 0") << 0 << QPoint(18 + 2, 200 + 24) << 0u << QPoint(2, 24);
        QTest::newRow("view 1") << 1 << QPoint(70 + 2, 200 + 2) << 1u << QPoint(2, 2);
        QTest::newRow("view 2, mirrored") << 2 << QPoint(17, 200 + 24) << 1u << QPoint(47, 24);
    }

    void everyPixelSaysWhereItCameFrom() {
        QFETCH(int, view);
        QFETCH(QPoint, spot);
        QFETCH(quint32, frame);
        QFETCH(QPoint, pixel);
        const Drawing drawing = drawPainting(100, view, 0);
        const PixelSource source = drawing.sourceAt(spot.x(), spot.y());
        QCOMPARE(source.tile, 0);
        QCOMPARE(source.entry, 0);
        QCOMPARE(source.spriteId, 100u);
        QCOMPARE(source.frame, frame);
        QCOMPARE(source.pixel, pixel);
        QCOMPARE(rgbaAt(drawing, spot.x(), spot.y()), qRgb(120, 72, 24));
        QVERIFY(drawing.sourceAt(0, 0).isNothing());
        QVERIFY(drawing.sourceAt(-1, 5).isNothing());
        QVERIFY(drawing.sourceAt(136, 5).isNothing());
    }

    void entriesThatCannotBeDrawnAreSkipped_data() {
        QTest::addColumn<SampleEntry>("entry");
        QTest::newRow("a sprite not in the file") << SampleEntry{7, 0, 0, 0, false};
        QTest::newRow("a frame past the sprite's last") << SampleEntry{1, 2, 0, 0, false};
        QTest::newRow("a 0 x 0 frame") << SampleEntry{1, 1, 0, 0, false};
        QTest::newRow("an offset no drawing reaches") << SampleEntry{1, 0, INT32_MAX - 1, INT32_MIN + 1, false};
    }

    void entriesThatCannotBeDrawnAreSkipped() {
        QFETCH(SampleEntry, entry);
        const SpriteFrame frame = rowFrame(60, 300, {{40, 100}});
        const Drawing drawing = drawSmall(smallFile({{frame, SpriteFrame::blank(0, 0)}}, {entry, at(1, frame)}));
        QCOMPARE(drawing.layers.size(), std::size_t(1));
        QCOMPARE(drawing.layers[0].entry, 1);
        QCOMPARE(rgbaAt(drawing, 60, 300), qRgba(40, 40, 40, 255));

        // The painting's draw group 101 names the missing SPR2 999 first: the painting still draws, as entry 1.
        const Drawing painted = drawPainting(101, 0, 0);
        QCOMPARE(painted.layers.size(), std::size_t(1));
        QCOMPARE(painted.layers[0].entry, 1);
        QCOMPARE(painted.layers[0].spriteId, 100u);
    }

    void hiddenSpritesAreLeftOut() {
        const Drawing drawing = drawPainting(100, 1, 1, HiddenSprites{101, 1});
        QCOMPARE(drawing.layers.size(), std::size_t(1));
        QCOMPARE(drawing.layers[0].spriteId, 100u);
    }

    void aDrawGroupWithoutTheImageDrawsAnEmptyCanvas() {
        const SpriteFrame frame = rowFrame(60, 300, {{40, 100}});
        const ObjectFile file = smallFile({{frame}}, {at(1, frame)});
        SpriteLibrary sprites(file, 0);
        const DrawGroup group = readDrawGroup(*file.parts()[0].iff.find(kDrawGroupType, 1));
        const Drawing drawing = drawDrawGroup(sprites, group, 1, 0); // only view 0 is in the group
        QCOMPARE(drawing.size(), QSize(136, 384));
        QVERIFY(drawing.layers.empty());
        QCOMPARE(drawing.picture.pixel(60, 300), qRgba(0, 0, 0, 0));
    }

    void unreadableSpritesAreRefused_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        const SpriteFrame frame = rowFrame(60, 300, {{40, 100}});
        const QByteArray group = drawGroupChunkContent({SampleImage{1, 3, {at(1, frame)}}});
        QByteArray damaged = spriteChunkContent(1, {frame});
        damaged.chop(4);
        QTest::newRow("a damaged sprite") << buildIff({{"PALT", 1, 0, {}, paletteChunkContent(smallColour)},
                                                       {"SPR2", 1, 0, {}, damaged},
                                                       {"DGRP", 1, 0x10, {}, group}})
                                          << QStringLiteral("sprite chunk SPR2 #1: frame 0 runs past the end");
        QTest::newRow("a missing palette")
            << buildIff({{"SPR2", 1, 0, {}, spriteChunkContent(1, {frame})}, {"DGRP", 1, 0x10, {}, group}})
            << QStringLiteral("sprite chunk SPR2 #1: its palette PALT #1 is not in the file");
    }

    void unreadableSpritesAreRefused() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        const ObjectFile object = ObjectFile::fromBytes(QStringLiteral("small.iff"), file);
        try {
            drawSmall(object);
            QFAIL("the sprite was drawn");
        } catch (const GameFileError& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("“small.iff”")), qPrintable(error.message()));
        }
    }
};

QTEST_APPLESS_MAIN(TestDrawGroupDrawing)
#include "tst_drawgroupdrawing.moc"
