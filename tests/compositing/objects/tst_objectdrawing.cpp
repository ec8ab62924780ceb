// A whole object as the game puts it in the world: which definitions make it up (any tile's id or the leader's), where
// each tile stands in every view and zoom, nearer tiles over farther ones, the leader and the dynamic sprites left
// out. The sample table (2 × 2 tiles, in an .iff and .spf inside an archive) and small objects made in code.

#include "GameFileError.h"
#include "ObjectDrawing.h"
#include "SampleObjects.h"

#include <QTest>

using namespace tellura;
using namespace tellura::game;
using namespace tellura::test;

namespace {

ObjectFile table() {
    return ObjectFile::fromBytes(QStringLiteral("SampleTable.far"), sampleTableArchive());
}

Drawing drawTable(int view, int zoom, quint16 objectId = kTableLeader) {
    const ObjectFile file = table();
    const WholeObject object = findWholeObject(file, objectId);
    SpriteLibrary sprites(file, object.part);
    return drawWholeObject(sprites, object, view, zoom);
}

const DrawnTile* tileAt(const Drawing& drawing, int row, int column) {
    for (const DrawnTile& tile : drawing.tiles)
        if (tile.row == row && tile.column == column)
            return &tile;
    return nullptr;
}

int tileIndex(const Drawing& drawing, const DrawnTile* tile) {
    return int(tile - drawing.tiles.data());
}

/// Two tiles, (0, 0) and (1, 0), each drawing a block 40 pixels wide and 60 tall over its anchor at depth 120 of its
/// own, in colour 2 and 3; the block is wide enough to reach over the neighbour's in every view. The first definition
/// in the file is tile (1, 0), so that the file's order cannot decide.
QByteArray twoBlocksIff() {
    const auto block = [](std::uint8_t colour) {
        return sampleFrame(100, 60, 18, 290, 255, [=](int, int) { return std::optional(SamplePixel{colour, 120}); });
    };
    std::vector<SampleImage> first, second;
    for (int view = 0; view < 4; ++view) {
        first.push_back(SampleImage{1u << (2 * view), 3, {entryFor(1, 0, block(2), 0)}});
        second.push_back(SampleImage{1u << (2 * view), 3, {entryFor(2, 0, block(3), 0)}});
    }
    return buildIff({{"OBJD", 10, 0x10, "leader", objectChunkContent({0, 0, 1, 0xFFFF, 1, 0, 0})},
                     {"OBJD", 12, 0x10, "tile (1, 0)", objectChunkContent({2, 1, 1, 0x0100, 3, 0, 0})},
                     {"OBJD", 11, 0x10, "tile (0, 0)", objectChunkContent({1, 1, 1, 0x0000, 2, 0, 0})},
                     {"PALT", 1, 0, {}, paletteChunkContent(tableColour)},
                     {"SPR2", 1, 0, {}, spriteChunkContent(1, {block(2)})},
                     {"SPR2", 2, 0, {}, spriteChunkContent(1, {block(3)})},
                     {"DGRP", 1, 0x10, {}, drawGroupChunkContent(first)},
                     {"DGRP", 2, 0x10, {}, drawGroupChunkContent(second)}});
}

} // namespace

class TestObjectDrawing : public QObject {
    Q_OBJECT

private slots:
    void anyIdOfAMultiTileObjectMeansTheWhole_data() {
        QTest::addColumn<int>("objectId");
        QTest::newRow("the leader") << int(kTableLeader);
        QTest::newRow("the first tile") << int(kTableLeader + 1);
        QTest::newRow("the last tile") << int(kTableLeader + 4);
    }

    void anyIdOfAMultiTileObjectMeansTheWhole() {
        QFETCH(int, objectId);
        const ObjectFile file = table();
        const WholeObject object = findWholeObject(file, quint16(objectId));
        QCOMPARE(file.parts()[object.part].name, QStringLiteral("SampleTable.iff"));
        QVERIFY(object.isMultiTile());
        QCOMPARE(object.leader.id, kTableLeader);
        QCOMPARE(object.tiles.size(), std::size_t(4));
        // Row by row, column by column.
        for (std::size_t t = 0; t < 4; ++t) {
            QCOMPARE(object.tiles[t].id, quint16(kTableLeader + 1 + t));
            QCOMPARE(object.tiles[t].tileRow(), int(t / 2));
            QCOMPARE(object.tiles[t].tileColumn(), int(t % 2));
        }
    }

    void anObjectOfOneTileIsItself() {
        const ObjectFile file = ObjectFile::fromBytes(QStringLiteral("SamplePainting.iff"), samplePaintingIff());
        const WholeObject object = findWholeObject(file, kPaintingObject);
        QVERIFY(!object.isMultiTile());
        QCOMPARE(object.tiles.size(), std::size_t(1));
        SpriteLibrary sprites(file, object.part);
        const Drawing whole = drawWholeObject(sprites, object, 2, 1);
        const Drawing alone =
            drawDrawGroup(sprites, readDrawGroup(*file.parts()[0].iff.find(kDrawGroupType, 100)), 2, 1);
        QCOMPARE(whole.picture, alone.picture);
        QCOMPARE(whole.tiles.size(), std::size_t(1));
        QCOMPARE(whole.tiles[0].objectId, kPaintingObject);
        QCOMPARE(whole.tiles[0].drawGroupId, quint16(100));
        QCOMPARE(whole.tiles[0].canvas, QPoint(0, 0));
    }

    void objectsTheFileDoesNotHaveAreRefused_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("objectId");
        QTest::addColumn<QString>("iffName");
        QTest::addColumn<QString>("message");
        const QByteArray archive = sampleTableArchive();
        QTest::newRow("no such object") << archive << 999 << QString()
                                        << QStringLiteral("“SampleTable.far” has no object 999.");
        QTest::newRow("not in the file named")
            << archive << int(kTableLeader) << QStringLiteral("SampleTable.spf")
            << QStringLiteral("“SampleTable.spf” in “SampleTable.far” has no object 200.");
        QTest::newRow("no such file") << archive << int(kTableLeader) << QStringLiteral("Other.iff")
                                      << QStringLiteral("“SampleTable.far” has no file named “Other.iff”.");
        QTest::newRow("in two files")
            << farBytes({{"SampleTable.iff", sampleTableIff()}, {"SecondTable.iff", sampleTableIff()}})
            << int(kTableLeader + 2) << QString()
            << QStringLiteral("“SampleTable.far” has an object 202 in each of “SampleTable.iff”, “SecondTable.iff”: "
                              "choose the file to draw it from.");
    }

    void objectsTheFileDoesNotHaveAreRefused() {
        QFETCH(QByteArray, file);
        QFETCH(int, objectId);
        QFETCH(QString, iffName);
        QFETCH(QString, message);
        const ObjectFile object = ObjectFile::fromBytes(QStringLiteral("SampleTable.far"), file);
        try {
            findWholeObject(object, quint16(objectId), iffName);
            QFAIL("the object was found");
        } catch (const ObjectChoiceError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    void theFileNamedPicksAmongCopies() {
        const ObjectFile file = ObjectFile::fromBytes(
            QStringLiteral("Tables.far"),
            farBytes({{"SampleTable.iff", sampleTableIff()}, {"SecondTable.iff", sampleTableIff()}}));
        QCOMPARE(findWholeObject(file, kTableLeader, QStringLiteral("secondtable.IFF")).part, std::size_t(1));
    }

    void tilesStandWhereTheGamePutsThem_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("row1");    // where tile (1, 0)'s anchor lies from tile (0, 0)'s
        QTest::addColumn<QPoint>("column1"); // where tile (0, 1)'s does
        // At the large zoom a step along the floor is 64 across and 32 down. In view 0 the rows run down to the right
        // and the columns down to the left; each next view turns the object a quarter turn.
        QTest::newRow("view 0") << 0 << 0 << QPoint(64, 32) << QPoint(-64, 32);
        QTest::newRow("view 1") << 1 << 0 << QPoint(-64, 32) << QPoint(-64, -32);
        QTest::newRow("view 2") << 2 << 0 << QPoint(-64, -32) << QPoint(64, -32);
        QTest::newRow("view 3") << 3 << 0 << QPoint(64, -32) << QPoint(64, 32);
        QTest::newRow("view 1, medium") << 1 << 1 << QPoint(-32, 16) << QPoint(-32, -16);
        QTest::newRow("view 3, small") << 3 << 2 << QPoint(16, -8) << QPoint(16, 8);
    }

    void tilesStandWhereTheGamePutsThem() {
        QFETCH(int, view);
        QFETCH(int, zoom);
        QFETCH(QPoint, row1);
        QFETCH(QPoint, column1);
        const Drawing drawing = drawTable(view, zoom);
        QCOMPARE(drawing.tiles.size(), std::size_t(4));
        const DrawnTile* origin = tileAt(drawing, 0, 0);
        QVERIFY(origin);
        const QPoint expected[2][2] = {{QPoint(0, 0), column1}, {row1, row1 + column1}};
        QRect bounds;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column) {
                const DrawnTile* tile = tileAt(drawing, row, column);
                QVERIFY(tile);
                QCOMPARE(tile->canvas - origin->canvas, expected[row][column]);
                QCOMPARE(tile->objectId, quint16(kTableLeader + 1 + 2 * row + column));
                bounds = bounds.united(QRect(tile->canvas, tileCanvasSize(zoom)));
                // The tile's own top shows just above its anchor, in its colour.
                const QPoint anchor = tile->canvas + tileAnchor(zoom) - QPoint(0, 2);
                const PixelSource source = drawing.sourceAt(anchor.x(), anchor.y());
                QCOMPARE(source.tile, tileIndex(drawing, tile));
                const Palette::Colour colour = tableColour(tableTileColour(row, column));
                QCOMPARE(drawing.picture.pixel(anchor), qRgb(colour.r, colour.g, colour.b));
            }
        // The drawing is the tiles' canvases and no more.
        QCOMPARE(bounds, QRect(QPoint(0, 0), drawing.size()));
    }

    void theFloorMeetsAcrossTheTiles_data() {
        QTest::addColumn<int>("view");
        for (int view = 0; view < kViewCount; ++view)
            QTest::newRow(qPrintable(QStringLiteral("view %1").arg(view))) << view;
    }

    void theFloorMeetsAcrossTheTiles() {
        // The table's top is a floor diamond on each tile whose depth falls 1.5 a row down the screen, as the game's
        // floors do: drawn together, its depth goes on falling at that rate across every seam between two tiles.
        QFETCH(int, view);
        const Drawing drawing = drawTable(view, 0);
        const int width = drawing.size().width();
        int seams = 0;
        for (int y = 0; y + 1 < drawing.size().height(); ++y)
            for (int x = 0; x < width; ++x) {
                const PixelSource above = drawing.sourceAt(x, y), below = drawing.sourceAt(x, y + 1);
                if (above.isNothing() || below.isNothing() || above.tile == below.tile || above.spriteId == 220 ||
                    below.spriteId == 220)
                    continue;
                const int step =
                    drawing.depth[std::size_t(y + 1) * width + x] - drawing.depth[std::size_t(y) * width + x];
                QVERIFY2(step >= -3 && step <= 0, qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(step)));
                ++seams;
            }
        QVERIFY(seams > 50);
    }

    void aNearerTileCoversAFartherOne_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("nearerRow"); // of the two tiles (0, 0) and (1, 0)
        // Row 1 is nearer in views 0 and 1 (its anchor 32 pixels lower), farther in views 2 and 3.
        QTest::newRow("view 0") << 0 << 1;
        QTest::newRow("view 1") << 1 << 1;
        QTest::newRow("view 2") << 2 << 0;
        QTest::newRow("view 3") << 3 << 0;
    }

    void aNearerTileCoversAFartherOne() {
        QFETCH(int, view);
        QFETCH(int, nearerRow);
        const ObjectFile file = ObjectFile::fromBytes(QStringLiteral("blocks.iff"), twoBlocksIff());
        const WholeObject object = findWholeObject(file, 11);
        SpriteLibrary sprites(file, 0);
        const Drawing drawing = drawWholeObject(sprites, object, view, 0);
        const DrawnTile* nearer = tileAt(drawing, nearerRow, 0);
        const DrawnTile* farther = tileAt(drawing, 1 - nearerRow, 0);
        QCOMPARE(nearer->depthOffset - farther->depthOffset, -kDepthPerTile);
        // Where both blocks lie, the nearer one shows, with its depth.
        const QRect overlap = drawing.layers[0].rect.intersected(drawing.layers[1].rect);
        QVERIFY(!overlap.isEmpty());
        for (const QPoint spot : {overlap.topLeft(), overlap.center(), overlap.bottomRight()}) {
            QCOMPARE(drawing.sourceAt(spot.x(), spot.y()).tile, tileIndex(drawing, nearer));
            QCOMPARE(drawing.depth[std::size_t(spot.y()) * drawing.size().width() + spot.x()],
                     qint16(120 + nearer->depthOffset));
        }
    }

    void theLeaderAndDynamicSpritesAreLeftOut() {
        // The leader's graphic (300) and tile (0, 0)'s vase (its dynamic sprite 220) are in the file but not in the
        // object as the game first shows it.
        for (int view = 0; view < kViewCount; ++view) {
            const Drawing drawing = drawTable(view, 0, kTableLeader + 3);
            QCOMPARE(drawing.layers.size(), std::size_t(4));
            for (const DrawnLayer& layer : drawing.layers) {
                QCOMPARE(layer.spriteId, quint32(210 + 1 + 2 * drawing.tiles[std::size_t(layer.tile)].row +
                                                 drawing.tiles[std::size_t(layer.tile)].column));
                QVERIFY(drawing.tiles[std::size_t(layer.tile)].objectId != kTableLeader);
            }
        }
        // Drawn on its own, tile (0, 0)'s draw group shows the vase.
        const ObjectFile file = table();
        SpriteLibrary sprites(file, 0);
        const Drawing alone = drawDrawGroup(sprites, readDrawGroup(*file.findAcross(0, kDrawGroupType, 211)), 0, 0);
        QCOMPARE(alone.layers.size(), std::size_t(2));
        QCOMPARE(alone.layers[1].spriteId, 220u);
    }

    void aTileWithoutAGraphicTakesItsPlace() {
        // The dart board's reserved tiles: no graphic, yet a place in the row.
        const QByteArray iff = buildIff({{"OBJD", 1, 0x10, "leader", objectChunkContent({0, 0, 3, 0xFFFF, 1, 0, 0})},
                                         {"OBJD", 2, 0x10, "tile", objectChunkContent({0, 0, 3, 0x0001, 2, 0, 0})},
                                         {"OBJD", 3, 0x10, "tile", objectChunkContent({5, 1, 3, 0x0000, 3, 0, 0})}});
        const ObjectFile file = ObjectFile::fromBytes(QStringLiteral("reserved.iff"), iff);
        SpriteLibrary sprites(file, 0);
        const Drawing drawing = drawWholeObject(sprites, findWholeObject(file, 1), 0, 0);
        QCOMPARE(drawing.tiles.size(), std::size_t(2));
        QCOMPARE(drawing.tiles[0].drawGroupId, quint16(0)); // graphic 5 is not in the file
        QCOMPARE(drawing.tiles[1].drawGroupId, quint16(0)); // no graphic at all
        QCOMPARE(drawing.size(), QSize(136 + 64, 384 + 32));
        QVERIFY(drawing.layers.empty());
    }

    void tilesTooFarApartAreRefused() {
        const QByteArray iff = buildIff({{"OBJD", 1, 0x10, {}, objectChunkContent({0, 0, 3, 0x0000, 1, 0, 0})},
                                         {"OBJD", 2, 0x10, {}, objectChunkContent({0, 0, 3, 0xFF00, 2, 0, 0})},
                                         {"OBJD", 3, 0x10, {}, objectChunkContent({0, 0, 3, 0x00FF, 3, 0, 0})}});
        const ObjectFile file = ObjectFile::fromBytes(QStringLiteral("far.iff"), iff);
        SpriteLibrary sprites(file, 0);
        QVERIFY_THROWS_EXCEPTION(GameFileError, drawWholeObject(sprites, findWholeObject(file, 1), 0, 0));
    }
};

QTEST_APPLESS_MAIN(TestObjectDrawing)
#include "tst_objectdrawing.moc"
