// What the composer lists and writes of an object file: the listing as JSON, every frame as PNG (colours with their
// alpha, and depth), and a whole object's drawing in one view at every zoom with where its tiles lie; a damaged file
// refused with nothing written, and a write that fails leaving nothing behind. The sample objects made in code.

#include "GameFileError.h"
#include "ObjectFileOutputs.h"
#include "PictureFiles.h"
#include "SampleObjects.h"
#include "TestPlatform.h"

#include <QBuffer>

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tellura;
using namespace tellura::game;
using namespace tellura::test;

namespace {

// Builds a fresh ObjectFile from the sample bytes on each call, so no test sees another's state; a
// lone IFF file is both the file and its only IFF entry, which is why the listing names it twice.
ObjectFile painting() {
    return ObjectFile::fromBytes(QStringLiteral("SamplePainting.iff"), samplePaintingIff());
}

// The sample archive holds two entries, SampleTable.iff with the object definitions and
// SampleTable.spf with five sprites and five draw groups, in that order.
ObjectFile table() {
    return ObjectFile::fromBytes(QStringLiteral("SampleTable.far"), sampleTableArchive());
}

/// Every file and folder under `folder`, relative to it, sorted.
QStringList treeOf(const QString& folder) {
    // Hidden is included so that no dot-file escapes the comparison, and folders are listed as
    // entries of their own, which is why the expected trees name folders such as
    // "SamplePainting.iff". Paths are relative to `folder` and sorted, so a check does not depend
    // on where the temporary folder lies or on the order the iterator visits.
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Converting to ARGB32 gives non-premultiplied ARGB whatever format the PNG loaded in, so a colour
// and its alpha can be compared directly with qRgba.
QRgb rgbaOf(const QImage& image, int x, int y) {
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

/// An IFF file whose sprite 1 has frames `frames`, with palette 1 when `withPalette`.
QByteArray spritesIff(const std::vector<std::vector<SpriteFrame>>& sprites, bool withPalette = true) {
    // Each entry s of `sprites` becomes chunk SPR2 #(s + 1), made with palette 1. Without
    // `withPalette` those sprites name a PALT #1 that is not in the file, the case the
    // missing-palette row relies on.
    std::vector<ChunkSpec> chunks;
    if (withPalette)
        chunks.push_back({"PALT", 1, 0, {}, paletteChunkContent(paintingColour)});
    for (std::size_t s = 0; s < sprites.size(); ++s)
        chunks.push_back({"SPR2", quint16(s + 1), 0, {}, spriteChunkContent(1, sprites[s])});
    return buildIff(chunks);
}

// A 1 × 1 frame whose one pixel is colour 40 at depth 7, small enough to build damaged or nearly
// empty files around.
SpriteFrame onePixel() {
    return sampleFrame(1, 1, 0, 0, 250, [](int, int) { return std::optional(SamplePixel{40, 7}); });
}

} // namespace

// Checks what the composer lists and writes: the JSON listing, the frame PNGs with their depth
// pictures, a whole object's view at each zoom, and that a refused read or a failed write leaves
// the output folder as it was.
class TestObjectFileOutputs : public QObject {
    Q_OBJECT

private slots:
    void theListingSaysWhatTheFileHolds() {
        const QJsonObject painted = objectFileListing(painting()).object();
        QCOMPARE(painted["file"].toString(), QStringLiteral("SamplePainting.iff"));
        const QJsonObject iff = painted["iffFiles"].toArray().at(0).toObject();
        QCOMPARE(iff["name"].toString(), QStringLiteral("SamplePainting.iff"));
        // The guid is listed as a hexadecimal string, not as a number.
        QCOMPARE(iff["objects"].toArray(),
                 (QJsonArray{QJsonObject{{"id", 128}, {"label", "Sample - Painting"}, {"guid", "0x5A3E0128"}}}));
        const QJsonArray sprites = iff["sprites"].toArray();
        QCOMPARE(sprites.size(), 2);
        QCOMPARE(sprites[0].toObject()["id"].toInt(), 100);
        QCOMPARE(sprites[0].toObject()["label"].toString(), QStringLiteral("painting"));
        QCOMPARE(sprites[0].toObject()["palette"].toInt(), 10);
        const QJsonArray frames = sprites[0].toObject()["frames"].toArray();
        QCOMPARE(frames.size(), 6);
        QCOMPARE(
            frames[0].toObject(),
            (QJsonObject{{"width", 48}, {"height", 80}, {"x", 18}, {"y", 200}, {"transparent", 250}, {"flags", 7}}));
        // Frame 5: view 1 at the small zoom.
        QCOMPARE(frames[5].toObject()["x"].toInt(), 17);
        QCOMPARE(frames[5].toObject()["width"].toInt(), 12);
        QCOMPARE(iff["drawGroups"].toArray(),
                 (QJsonArray{QJsonObject{{"id", 100}, {"label", "painting"}},
                             QJsonObject{{"id", 101}, {"label", "painting, missing sprite"}}}));

        // Each IFF file of an archive, in order; a multi-tile object's tiles and leader say so.
        const QJsonArray files = objectFileListing(table()).object()["iffFiles"].toArray();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].toObject()["name"].toString(), QStringLiteral("SampleTable.iff"));
        QCOMPARE(files[1].toObject()["name"].toString(), QStringLiteral("SampleTable.spf"));
        const QJsonArray objects = files[0].toObject()["objects"].toArray();
        // Five objects: the leader first, then the four tiles of the 2 × 2 table, row by row, so
        // objects[4] is tile (1, 1).
        QCOMPARE(objects.size(), 5);
        QVERIFY(objects[0].toObject()["leader"].toBool());
        QCOMPARE(objects[4].toObject()["tile"].toObject(), (QJsonObject{{"row", 1}, {"column", 1}}));
        // The .spf entry defines no objects yet is still listed, with all five of its sprites and
        // draw groups.
        QVERIFY(files[1].toObject()["objects"].toArray().isEmpty());
        QCOMPARE(files[1].toObject()["sprites"].toArray().size(), 5);
        QCOMPARE(files[1].toObject()["drawGroups"].toArray().size(), 5);
    }

    void aDamagedChunkRefusesTheFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QByteArray sprite = spriteChunkContent(1, {onePixel()});
        // Cutting the last two bytes leaves a sprite chunk that ends before its frame does.
        sprite.chop(2);
        QTest::newRow("a sprite") << buildIff({{"SPR2", 3, 0, {}, sprite}})
                                  << QStringLiteral("Cannot read “bad.iff”: sprite chunk SPR2 #3: ");
        // A draw group whose whole content is one 16-bit value cannot hold the draw group it
        // promises.
        QTest::newRow("a draw group") << buildIff({{"DGRP", 4, 0x10, {}, le16(12345)}})
                                      << QStringLiteral("Cannot read “bad.iff”: draw group chunk DGRP #4: ");
        // Twenty zero bytes stand as an object definition that cannot be read.
        QTest::newRow("an object definition") << buildIff({{"OBJD", 5, 0x10, {}, QByteArray(20, '\0')}})
                                              << QStringLiteral("Cannot read “bad.iff”: object chunk OBJD #5: ");
    }

    // Only the start of the message is compared, the file and chunk, because the rest describes
    // the particular fault; QVERIFY2 prints the whole message when the check fails.
    void aDamagedChunkRefusesTheFile() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        try {
            objectFileListing(ObjectFile::fromBytes(QStringLiteral("bad.iff"), file));
            QFAIL("the file was listed");
        } catch (const GameFileError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
    }

    // Two sprites with six frames each, and a colour and a depth PNG per frame, give 24 pictures,
    // plus three folders: 27 entries.
    void everyFrameIsWrittenWithItsDepth() {
        QTemporaryDir folder;
        writeSpriteFrames(painting(), folder.path());
        QStringList expected;
        for (const QString sprite : {"100", "101"})
            for (int frame = 0; frame < 6; ++frame)
                expected << QStringLiteral("SamplePainting.iff/%1/%2.png").arg(sprite).arg(frame)
                         << QStringLiteral("SamplePainting.iff/%1/%2-depth.png").arg(sprite).arg(frame);
        expected << "SamplePainting.iff"
                 << "SamplePainting.iff/100"
                 << "SamplePainting.iff/101";
        expected.sort();
        QCOMPARE(treeOf(folder.path()), expected);

        // Frame 0 of the painting, 48 x 80: column 0 is wood with alpha 16 (132 of 255), column 2 opaque wood; the
        // top-left corner is not drawn; the hole is drawn in the see-through index, as the file has it.
        const QImage colours(folder.filePath("SamplePainting.iff/100/0.png"));
        QCOMPARE(colours.size(), QSize(48, 80));
        QVERIFY(colours.hasAlphaChannel());
        QCOMPARE(rgbaOf(colours, 0, 30), qRgba(120, 72, 24, 132));
        QCOMPARE(rgbaOf(colours, 2, 30), qRgba(120, 72, 24, 255));
        QCOMPARE(rgbaOf(colours, 0, 0), qRgba(0, 0, 0, 0));
        QCOMPARE(rgbaOf(colours, 21, 14 + 25), qRgba(255, 0, 255, 255));
        const QImage depth(folder.filePath("SamplePainting.iff/100/0-depth.png"));
        QCOMPARE(depth.format(), QImage::Format_Grayscale8);
        QCOMPARE(qGray(depth.pixel(2, 30)), 200);
        QCOMPARE(qGray(depth.pixel(40, 30)), 190);
        // Pixels the frame does not draw are written at depth 255 in the depth picture.
        QCOMPARE(qGray(depth.pixel(0, 0)), 255);
        // The glass: alpha 8 (66 of 255), one nearer.
        const QImage glass(folder.filePath("SamplePainting.iff/101/0.png"));
        QCOMPARE(rgbaOf(glass, 10, 30), qRgba(200, 230, 255, 66));
        QCOMPARE(qGray(QImage(folder.filePath("SamplePainting.iff/101/0-depth.png")).pixel(10, 30)), 197);
    }

    // Sprite 1 has a blank frame 0 and a one-pixel frame 1, and sprite 2 only a blank frame: only
    // frame 1 is written, and sprite 2 gets no folder at all because it would hold nothing.
    void emptyFramesWriteNothing() {
        QTemporaryDir folder;
        writeSpriteFrames(
            ObjectFile::fromBytes(QStringLiteral("small.iff"),
                                  spritesIff({{SpriteFrame::blank(0, 0), onePixel()}, {SpriteFrame::blank(0, 0)}})),
            folder.path());
        QCOMPARE(treeOf(folder.path()),
                 (QStringList{"small.iff", "small.iff/1", "small.iff/1/1-depth.png", "small.iff/1/1.png"}));
    }

    void aRefusedFileWritesNothing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("inTheWay"); // a file where a folder is to go
        QTest::addColumn<QString>("message");
        QByteArray damaged = spriteChunkContent(1, {onePixel()});
        damaged.chop(2);
        // The bad entry comes after a good one, so this row shows that the good entry's frames are
        // not written before the bad one is found.
        QTest::newRow("a damaged sprite after good ones")
            << farBytes({{"SamplePainting.iff", samplePaintingIff()},
                         {"bad.iff", buildIff({{"PALT", 1, 0, {}, paletteChunkContent(paintingColour)},
                                               {"SPR2", 1, 0, {}, damaged}})}})
            << QString() << QStringLiteral("Cannot read “bad.iff” in “both.far”: sprite chunk SPR2 #1: ");
        // The message names the archive as well as the IFF entry in it.
        QTest::newRow("a missing palette")
            << farBytes({{"SamplePainting.iff", samplePaintingIff()}, {"bad.iff", spritesIff({{onePixel()}}, false)}})
            << QString()
            << QStringLiteral("Cannot read “bad.iff” in “both.far”: sprite chunk SPR2 #1: its palette PALT #1 is not "
                              "in the file.");
        // A plain file named like the archive's second entry takes the place where that entry's
        // folder would go.
        QTest::newRow("a file in the way")
            << farBytes({{"SamplePainting.iff", samplePaintingIff()}, {"SampleTable.spf", sampleTableSpf()}})
            << QStringLiteral("SampleTable.spf")
            << QStringLiteral("Cannot make the folder “SampleTable.spf”: a file of that name is in the way.");
    }

    void aRefusedFileWritesNothing() {
        QFETCH(QByteArray, file);
        QFETCH(QString, inTheWay);
        QFETCH(QString, message);
        QTemporaryDir folder;
        // An existing file proves that a refused write keeps what was already in the folder, not
        // only that it adds nothing.
        QFile kept(folder.filePath("kept.txt"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        if (!inTheWay.isEmpty()) {
            // Opening for writing creates the empty file; it closes when `blocker` goes out of
            // scope, before the write is tried.
            QFile blocker(folder.filePath(inTheWay));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const QStringList before = treeOf(folder.path());
        // Both error types are accepted because some rows fail while reading the file and the last
        // while making a folder; each must still start with the expected message.
        try {
            writeSpriteFrames(ObjectFile::fromBytes(QStringLiteral("both.far"), file), folder.path());
            QFAIL("the frames were written");
        } catch (const GameFileError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        } catch (const PictureError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
        // The tree, kept.txt and any blocker included, must be exactly as before.
        QCOMPARE(treeOf(folder.path()), before);
    }

    void framesWrittenAgainReplaceTheOldOnes() {
        QTemporaryDir folder;
        writeSpriteFrames(painting(), folder.path());
        const QString path = folder.filePath("SamplePainting.iff/100/0.png");
        // Overwriting one frame with text checks that a second write replaces the file instead of
        // keeping or skipping it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a picture");
        old.close();
        writeSpriteFrames(painting(), folder.path());
        QCOMPARE(QImage(path).size(), QSize(48, 80));
        // Still 24 pictures and 3 folders: writing again leaves no extra or renamed files.
        QCOMPARE(treeOf(folder.path()).size(), 24 + 3);
    }

    void aWholeObjectIsDrawnAtEveryZoom() {
        // Tile 203's id stands for the whole table, whose id (the leader's) names the folder.
        const ObjectViewDrawing drawing = drawObjectView(table(), kTableLeader + 3, 1);
        QCOMPARE(drawing.folderName(), QStringLiteral("200"));
        QCOMPARE(drawing.iffName, QStringLiteral("SampleTable.iff"));
        // In view 1 the tiles' anchors lie at (0, 0), (-64, -32), (-64, 32) and (-128, 0) from
        // tile (0, 0)'s, so the drawing spans 128 across and 64 down beyond one 136 × 384 tile
        // canvas; each smaller zoom halves every number.
        QCOMPARE(drawing.zooms[0].size(), QSize(136 + 128, 384 + 64));
        QCOMPARE(drawing.zooms[1].size(), QSize(68 + 64, 192 + 32));
        QCOMPARE(drawing.zooms[2].size(), QSize(34 + 32, 96 + 16));

        QTemporaryDir folder;
        saveObjectView(drawing, folder.path());
        QCOMPARE(treeOf(folder.path()),
                 (QStringList{"200", "200/1-large.png", "200/1-medium.png", "200/1-small.png", "200/1.json"}));
        // The saved picture is compared with the drawing's size, and its corner, outside every
        // tile's graphic, must be fully transparent.
        const QImage large(folder.filePath("200/1-large.png"));
        QCOMPARE(large.size(), drawing.zooms[0].size());
        QCOMPARE(qAlpha(large.pixel(0, 0)), 0);
        // Two pixels above tile 0's anchor lies its own top, in that tile's colour.
        const QPoint top = drawing.zooms[0].tiles[0].canvas + tileAnchor(0) - QPoint(0, 2);
        QCOMPARE(large.pixel(top), qRgb(200, 40, 40));

        QFile json(folder.filePath("200/1.json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject description = QJsonDocument::fromJson(json.readAll()).object();
        // The saved JSON must equal description() exactly, so the field checks below hold for
        // both.
        QCOMPARE(description, drawing.description().object());
        QCOMPARE(description["object"].toInt(), int(kTableLeader));
        QCOMPARE(description["name"].toString(), QStringLiteral("Sample - Table"));
        QCOMPARE(description["file"].toString(), QStringLiteral("SampleTable.far"));
        QCOMPARE(description["iffFile"].toString(), QStringLiteral("SampleTable.iff"));
        QCOMPARE(description["view"].toInt(), 1);
        const QJsonArray zooms = description["zooms"].toArray();
        QCOMPARE(zooms.size(), 3);
        for (int zoom = 0; zoom < 3; ++zoom) {
            const QJsonObject entry = zooms[zoom].toObject();
            const Drawing& drawn = drawing.zooms[std::size_t(zoom)];
            QCOMPARE(entry["picture"].toString(), drawing.pictureName(zoom));
            QCOMPARE(entry["width"].toInt(), drawn.size().width());
            const QJsonArray tiles = entry["tiles"].toArray();
            QCOMPARE(tiles.size(), 4);
            for (int t = 0; t < 4; ++t) {
                const QJsonObject tile = tiles[t].toObject();
                const DrawnTile& shown = drawn.tiles[std::size_t(t)];
                QCOMPARE(tile["object"].toInt(), int(shown.objectId));
                QCOMPARE(tile["row"].toInt(), t / 2);
                QCOMPARE(tile["column"].toInt(), t % 2);
                // Tile t's draw group and its one sprite are both 211 + t, and the frame drawn is
                // the zoom's index.
                QCOMPARE(tile["drawGroup"].toInt(), 211 + t);
                // A tile's canvas is 136 × 384 at the large zoom and shrinks by halves: 68 × 192,
                // then 34 × 96.
                QCOMPARE(tile["canvas"].toObject(), (QJsonObject{{"x", shown.canvas.x()},
                                                                 {"y", shown.canvas.y()},
                                                                 {"width", 136 >> zoom},
                                                                 {"height", 384 >> zoom}}));
                const QJsonArray sprites = tile["sprites"].toArray();
                QCOMPARE(sprites.size(), 1);
                const QJsonObject sprite = sprites[0].toObject();
                QCOMPARE(sprite["sprite"].toInt(), 211 + t);
                QCOMPARE(sprite["frame"].toInt(), zoom);
                QCOMPARE(sprite["mirrored"].toBool(), false);
                // The top lies at (4, 315) on the tile's large canvas.
                QCOMPARE(QPoint(sprite["x"].toInt(), sprite["y"].toInt()),
                         shown.canvas + QPoint(4 >> zoom, 315 >> zoom));
            }
        }
    }

    void viewsOutsideTheFourAreRefused() {
        // -1 and 4 lie just outside the views 0 to 3 on either side.
        for (const int view : {-1, 4}) {
            try {
                drawObjectView(table(), kTableLeader, view);
                QFAIL("the view was drawn");
            } catch (const ObjectChoiceError& error) {
                QCOMPARE(error.message(), QStringLiteral("There is no view %1: the views are 0 to 3.").arg(view));
            }
        }
    }

    void aDrawingThatCannotBeSavedLeavesNothing() {
        QTemporaryDir folder;
        // A folder where the medium picture is to go: refused before anything is written.
        QVERIFY(QDir(folder.path()).mkpath("200/1-medium.png"));
        const QStringList before = treeOf(folder.path());
        try {
            saveObjectView(drawObjectView(table(), kTableLeader, 1), folder.path());
            QFAIL("the drawing was saved");
        } catch (const PictureError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Cannot save “1-medium.png”: a folder of that name is in the way."));
        }
        // The blocking folder stays and nothing is added beside it.
        QCOMPARE(treeOf(folder.path()), before);
    }

    void aWriteThatFailsHalfwayLeavesNothing() {
        if (!testing::FileSizeLimit::supported())
            QSKIP("this system cannot limit the size of the files a process writes");
        // The description is written last and is larger than every picture: with files limited to less than its
        // size, the pictures are written and the description fails, as on a disk that fills up.
        const ObjectViewDrawing drawing = drawObjectView(table(), kTableLeader, 0);
        // One byte less than the description, which is written last, so the description cannot be
        // written in full.
        const qint64 limit = drawing.description().toJson().size() - 1;
        // Each picture, encoded as PNG in memory, must fit under the limit, so the failure can
        // only come from the description, after the pictures.
        for (const Drawing& zoom : drawing.zooms) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(zoom.picture.save(&buffer, "PNG"));
            QVERIFY(png.size() < limit);
        }
        QTemporaryDir folder;
        {
            // The limit is held in its own block so that it lasts only for the save and ends
            // before the tree is read and the temporary folder is removed.
            const testing::FileSizeLimit smallFiles(limit);
            QVERIFY_THROWS_EXCEPTION(PictureError, saveObjectView(drawing, folder.path()));
        }
        // Not even the object's folder may remain after the failed save.
        QCOMPARE(treeOf(folder.path()), QStringList());
    }
};

QTEST_MAIN(TestObjectFileOutputs)
#include "tst_objectfileoutputs.moc"
