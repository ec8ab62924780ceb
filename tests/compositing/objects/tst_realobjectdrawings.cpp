// The game's own objects (../shared/real-objects, or the folder TELLURA_REAL_OBJECTS names) drawn: every image of
// every draw group, every object whole in every view, the listing and every frame written; and facts measured on them
// that the drawing rests on. Skipped, saying why, when the objects are not there; nothing of them is kept in the
// project.

#include "GameFileError.h"
#include "ObjectFileOutputs.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace tellura;
using namespace tellura::game;

namespace {

QString objectsFolder() {
    const QByteArray fromEnvironment = qgetenv("TELLURA_REAL_OBJECTS");
    return fromEnvironment.isEmpty() ? QStringLiteral(TELLURA_REAL_OBJECTS_DIR)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

QStringList objectFiles() {
    return QDir(objectsFolder()).entryList({"*.far", "*.flr", "*.wll"}, QDir::Files, QDir::Name);
}

ObjectFile openObject(const QString& name) {
    return ObjectFile::open(QDir(objectsFolder()).filePath(name));
}

const DrawnTile* tileAt(const Drawing& drawing, int row, int column) {
    for (const DrawnTile& tile : drawing.tiles)
        if (tile.row == row && tile.column == column)
            return &tile;
    return nullptr;
}

QRgb rgbaAt(const Drawing& drawing, int x, int y) {
    const uchar* p = drawing.picture.constScanLine(y) + 4 * x;
    return qRgba(p[0], p[1], p[2], p[3]);
}

} // namespace

#define SKIP_WITHOUT_OBJECTS()                                                                                         \
    if (objectFiles().isEmpty())                                                                                       \
    QSKIP(qPrintable(                                                                                                  \
        QStringLiteral("the game's objects are not in %1 (set TELLURA_REAL_OBJECTS)").arg(objectsFolder())))

class TestRealObjectDrawings : public QObject {
    Q_OBJECT

private slots:
    void everyDrawGroupDrawsItsTwelveImages_data() {
        QTest::addColumn<QString>("file");
        for (const QString& file : objectFiles())
            QTest::newRow(qPrintable(file)) << file;
    }

    void everyDrawGroupDrawsItsTwelveImages() {
        SKIP_WITHOUT_OBJECTS();
        QFETCH(QString, file);
        const ObjectFile object = openObject(file);
        for (std::size_t p = 0; p < object.parts().size(); ++p) {
            SpriteLibrary sprites(object, p);
            for (const Chunk* chunk : object.parts()[p].iff.chunksOfType(kDrawGroupType)) {
                const DrawGroup group = readDrawGroup(*chunk);
                for (int view = 0; view < kViewCount; ++view)
                    for (int zoom = 0; zoom < 3; ++zoom) {
                        QVERIFY(group.image(drawGroupDirection(view), drawGroupZoom(zoom)));
                        const Drawing drawing = drawDrawGroup(sprites, group, view, zoom);
                        QCOMPARE(drawing.size(), tileCanvasSize(zoom));
                    }
            }
        }
    }

    void everyObjectIsDrawnWholeListedAndWritten_data() { everyDrawGroupDrawsItsTwelveImages_data(); }

    void everyObjectIsDrawnWholeListedAndWritten() {
        SKIP_WITHOUT_OBJECTS();
        QFETCH(QString, file);
        const ObjectFile object = openObject(file);
        int objects = 0;
        for (const ObjectFile::Part& part : object.parts())
            for (const Chunk* chunk : part.iff.chunksOfType(kObjectType)) {
                for (int view = 0; view < kViewCount; ++view) {
                    const ObjectViewDrawing drawing = drawObjectView(object, chunk->id(), view, part.name);
                    QVERIFY(!drawing.object.tiles.empty());
                    QVERIFY(!drawing.description().isNull());
                }
                ++objects;
            }
        const QJsonObject listing = objectFileListing(object).object();
        QCOMPARE(listing["iffFiles"].toArray().size(), qsizetype(object.parts().size()));
        QTemporaryDir folder;
        writeSpriteFrames(object, folder.path());
        if (objects > 0)
            QVERIFY(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 0);
    }

    void theObjectsGraphicsPutEveryFrameAtItsOwnPlace() {
        // In every draw group an object's definitions name as graphics, each frame lies where its own x, y put it
        // on the canvas (mirrored: the reflection, canvas width − x − w − 1), inside the canvas.
        SKIP_WITHOUT_OBJECTS();
        int straight = 0, mirrored = 0;
        for (const QString& file : objectFiles()) {
            const ObjectFile object = openObject(file);
            for (std::size_t p = 0; p < object.parts().size(); ++p) {
                SpriteLibrary sprites(object, p);
                for (const Chunk* chunk : object.parts()[p].iff.chunksOfType(kObjectType)) {
                    const ObjectDefinition definition = readObjectDefinition(*chunk);
                    if (definition.isMultiTile() && definition.isLeader())
                        continue;
                    for (int graphic = 0; graphic < definition.graphicCount; ++graphic) {
                        const Chunk* groupChunk =
                            object.findAcross(p, kDrawGroupType, quint16(definition.baseGraphic + graphic));
                        QVERIFY(groupChunk);
                        const DrawGroup group = readDrawGroup(*groupChunk);
                        for (int view = 0; view < kViewCount; ++view)
                            for (int zoom = 0; zoom < 3; ++zoom) {
                                const Drawing drawing = drawDrawGroup(sprites, group, view, zoom);
                                for (const DrawnLayer& layer : drawing.layers) {
                                    const SpriteFrame& frame = sprites.sprite(layer.spriteId)->frames[layer.frame];
                                    const int x = layer.mirrored
                                                      ? tileCanvasSize(zoom).width() - frame.x - frame.width - 1
                                                      : frame.x;
                                    QCOMPARE(layer.rect, QRect(x, frame.y, frame.width, frame.height));
                                    QVERIFY(QRect(QPoint(0, 0), tileCanvasSize(zoom)).contains(layer.rect));
                                    ++(layer.mirrored ? mirrored : straight);
                                }
                            }
                    }
                }
            }
        }
        // The dart board's darts (its target's dynamic sprites) count among them: drawn on their own, they show.
        QCOMPARE(straight, 1500);
        QCOMPARE(mirrored, 60);
    }

    void thePicnicBlanketMeetsAcrossItsNineTiles() {
        SKIP_WITHOUT_OBJECTS();
        const ObjectFile object = openObject(QStringLiteral("PicnicUmbrellas.far"));
        for (const QString& iff : {QStringLiteral("PicnicUmbrella1.iff"), QStringLiteral("PicnicUmbrella3.iff")})
            for (int view = 0; view < kViewCount; ++view) {
                // The leader's id and a tile's draw the same.
                const ObjectViewDrawing drawing = drawObjectView(object, 16812, view, iff);
                QCOMPARE(drawObjectView(object, 16811, view, iff).zooms[0].picture, drawing.zooms[0].picture);
                const Drawing& large = drawing.zooms[0];
                QCOMPARE(large.size(), QSize(136 + 4 * 64, 384 + 4 * 32));
                QCOMPARE(large.tiles.size(), std::size_t(9));
                // "Top Corner" is tile (0, 0), "Bottom Corner" (2, 2): in view 0 the one is at the top, the other
                // at the bottom, 128 pixels below it.
                if (view == 0)
                    QCOMPARE(tileAt(large, 2, 2)->canvas - tileAt(large, 0, 0)->canvas, QPoint(0, 128));
                // The blanket (sprites 100–108) is flat: down the screen its depth falls about 1.5 a row, across the
                // seams between tiles too.
                const int width = large.size().width();
                double mismatch = 0;
                int seams = 0;
                for (int y = 0; y + 1 < large.size().height(); ++y)
                    for (int x = 0; x < width; ++x) {
                        const PixelSource above = large.sourceAt(x, y), below = large.sourceAt(x, y + 1);
                        if (above.isNothing() || below.isNothing() || above.tile == below.tile ||
                            above.spriteId > 108 || below.spriteId > 108)
                            continue;
                        const int step =
                            large.depth[std::size_t(y + 1) * width + x] - large.depth[std::size_t(y) * width + x];
                        mismatch += std::abs(step + 1.5);
                        ++seams;
                    }
                QVERIFY2(seams > 200, qPrintable(QString::number(seams)));
                QVERIFY2(mismatch / seams < 1, qPrintable(QStringLiteral("%1").arg(mismatch / seams)));
            }
    }

    void theDartBoardHangsWithoutItsDarts() {
        SKIP_WITHOUT_OBJECTS();
        const ObjectFile object = openObject(QStringLiteral("dart_board.far"));
        // The leader (16807) has a graphic of its own, the board for the catalogue; the whole object is its four
        // tiles in a row: the target at column 3, the throw line two tiles out at column 1.
        const ObjectViewDrawing drawing = drawObjectView(object, 16807, 1);
        const Drawing& large = drawing.zooms[0];
        QCOMPARE(large.tiles.size(), std::size_t(4));
        QCOMPARE(tileAt(large, 0, 1)->drawGroupId, quint16(200));
        QCOMPARE(tileAt(large, 0, 3)->drawGroupId, quint16(100));
        QCOMPARE(tileAt(large, 0, 1)->canvas - tileAt(large, 0, 3)->canvas, QPoint(128, 64));
        for (const DrawnLayer& layer : large.layers) {
            QVERIFY(layer.spriteId < 300 || layer.spriteId > 309);
            QVERIFY(large.tiles[std::size_t(layer.tile)].objectId != 16807);
        }
        QCOMPARE(large.layers.size(), std::size_t(2));
    }

    void theNoPetsSignIsMirroredInItsOtherViews() {
        // Views 2 and 3 draw the frames of views 1 and 0 mirrored: the reflection about canvas column 67.5 less half
        // a pixel, pixel for pixel.
        SKIP_WITHOUT_OBJECTS();
        const ObjectFile object = openObject(QStringLiteral("NoPetSign.far"));
        const ObjectViewDrawing first = drawObjectView(object, 16807, 1), mirrored = drawObjectView(object, 16807, 2);
        for (int zoom = 0; zoom < 3; ++zoom) {
            const Drawing& a = first.zooms[std::size_t(zoom)];
            const Drawing& b = mirrored.zooms[std::size_t(zoom)];
            const int last = a.size().width() - 2;
            int shown = 0;
            for (int y = 0; y < a.size().height(); ++y)
                for (int x = 0; x <= last; ++x) {
                    QCOMPARE(rgbaAt(b, last - x, y), rgbaAt(a, x, y));
                    shown += qAlpha(rgbaAt(a, x, y)) ? 1 : 0;
                }
            QVERIFY(shown > 100 >> zoom);
        }
    }

    void overlaysLieOnWhatTheyCover() {
        // The stereo's "broken" graphic (101) lays its wires sprite (1300) on the stereo's own depths: the later entry
        // shows on equal depth. The computer's screen overlay (305) shows over the screen in view 1.
        SKIP_WITHOUT_OBJECTS();
        const auto count = [](const Drawing& drawing, quint32 sprite) {
            int found = 0;
            for (int y = 0; y < drawing.size().height(); ++y)
                for (int x = 0; x < drawing.size().width(); ++x)
                    found += drawing.sourceAt(x, y).spriteId == sprite ? 1 : 0;
            return found;
        };
        const ObjectFile stereo = openObject(QStringLiteral("DormStereo.far"));
        SpriteLibrary stereoSprites(stereo, 0);
        const Drawing broken =
            drawDrawGroup(stereoSprites, readDrawGroup(*stereo.findAcross(0, kDrawGroupType, 101)), 0, 0);
        QVERIFY(count(broken, 1300) > 3000);
        QCOMPARE(count(broken, 1100), 0);
        const ObjectFile computer = openObject(QStringLiteral("intelcomputer.far"));
        const ObjectViewDrawing drawn = drawObjectView(computer, 16808, 1);
        QVERIFY(count(drawn.zooms[0], 305) > 1000);
    }
};

QTEST_MAIN(TestRealObjectDrawings)
#include "tst_realobjectdrawings.moc"
