// The game's own objects (../shared/real-objects, or the folder TELLURA_REAL_OBJECTS names): every chunk the program
// reads decodes, every frame comes back the same through the encoder, an unchanged file is written back identical,
// and a changed sprite with a palette of its own leaves every other chunk and archive entry as it was. Skipped, saying
// why, when the objects are not there; nothing of them is kept in the project.

#include "DrawGroup.h"
#include "FarArchive.h"
#include "GameFileError.h"
#include "MapCheck.h"
#include "ObjectDefinition.h"
#include "ObjectFile.h"
#include "Palette.h"
#include "Sprite.h"
#include "WallSprite.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <set>

using namespace tellura;
using namespace tellura::game;
using namespace tellura::test;

namespace {

// A non-empty TELLURA_REAL_OBJECTS environment variable overrides the folder compiled in as
// TELLURA_REAL_OBJECTS_DIR. An empty variable counts as unset.
QString objectsFolder() {
    const QByteArray fromEnvironment = qgetenv("TELLURA_REAL_OBJECTS");
    return fromEnvironment.isEmpty() ? QStringLiteral(TELLURA_REAL_OBJECTS_DIR)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

// Only archives, floors and walls are listed, sorted by name. A loose .iff or .spf is reached only
// through the archives that contain it.
QStringList objectFiles() {
    return QDir(objectsFolder()).entryList({"*.far", "*.flr", "*.wll"}, QDir::Files, QDir::Name);
}

// Returns an empty array when the file cannot be opened, so a comparison against it fails rather
// than throwing.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Matches the part name exactly and returns nullptr when no part has that name. The pointer points
// into object.parts() and is valid only while that vector is unchanged.
const ObjectFile::Part* partNamed(const ObjectFile& object, const QString& name) {
    for (const ObjectFile::Part& part : object.parts())
        if (part.name == name)
            return &part;
    return nullptr;
}

} // namespace

// Skips the whole test function when the folder holds none of the listed files. The macro is a
// bare if statement, so it must stand as a statement of its own.
#define SKIP_WITHOUT_OBJECTS()                                                                                         \
    if (objectFiles().isEmpty())                                                                                       \
    QSKIP(qPrintable(                                                                                                  \
        QStringLiteral("the game's objects are not in %1 (set TELLURA_REAL_OBJECTS)").arg(objectsFolder())))

class TestRealObjects : public QObject {
    Q_OBJECT

private slots:
    // One row per object file, named after the file, so a failure names the file it came from.
    void everyChunkReadsAndComesBack_data() {
        QTest::addColumn<QString>("file");
        for (const QString& file : objectFiles())
            QTest::newRow(qPrintable(file)) << file;
    }

    void everyChunkReadsAndComesBack() {
        SKIP_WITHOUT_OBJECTS();
        QFETCH(QString, file);
        const QString path = QDir(objectsFolder()).filePath(file);
        const ObjectFile object = ObjectFile::open(path);
        QVERIFY(!object.parts().empty());
        // For every listed kind, the first output is the whole file. Saving with no edits must
        // reproduce the file on disk byte for byte.
        QCOMPARE(object.save().at(0).bytes, fileBytes(path));
        int frames = 0;
        for (const ObjectFile::Part& part : object.parts()) {
            QString why;
            QVERIFY2(mapMatchesChunks(part.iff, &why), qPrintable(part.name + ": " + why));
            for (const Chunk* chunk : part.iff.chunksOfType(kSpriteType)) {
                const Sprite sprite = readSprite(*chunk);
                // Re-encoding a decoded sprite must rebuild the chunk exactly. Each frame is also
                // round-tripped through the frame encoder on its own, which checks both its pixels
                // and its header.
                QCOMPARE(encodeSprite(sprite), chunk->content().toByteArray());
                for (const SpriteFrame& frame : sprite.frames) {
                    const SpriteFrame back = decodeSpriteFrame(encodeSpriteFrame(frame));
                    QVERIFY(back.samePixels(frame) && back.sameHeader(frame));
                    ++frames;
                }
            }
            for (const Chunk* chunk : part.iff.chunksOfType(kPaletteType))
                QCOMPARE(encodePalette(readPalette(*chunk)), chunk->content().toByteArray());
            for (const Chunk* chunk : part.iff.chunksOfType(kDrawGroupType))
                QCOMPARE(readDrawGroup(*chunk).images.size(), std::size_t(12));
            for (const Chunk* chunk : part.iff.chunksOfType(kObjectType))
                QCOMPARE(readObjectDefinition(*chunk).version, 138u);
            for (const Chunk* chunk : part.iff.chunksOfType(kWallSpriteType))
                frames += int(readWallSprite(*chunk).frames.size());
        }
        // Each file must yield at least one frame of either kind; otherwise the loops above
        // checked nothing.
        QVERIFY(frames > 0);
    }

    void spritesAsListed_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("sprite");
        QTest::addColumn<int>("frames");
        // Each row names one sprite in one part of one game file and states what its decoded
        // frames must show.
        QTest::addColumn<int>("flags");       // of every frame; -1 not checked
        QTest::addColumn<int>("transparent"); // of every frame; -1 not checked
        QTest::addColumn<int>("palette");     // -1 not checked
        QTest::addColumn<bool>("allEmpty");   // every frame 0 x 0
        QTest::newRow("the velvet clown") << "DormPainting.far"
                                          << "DormPainting.iff" << 100 << 12 << 7 << 234 << -1 << false;
        QTest::newRow("the dart board's nothing") << "dart_board.far"
                                                  << "dart_board.iff" << 201 << 12 << -1 << -1 << -1 << true;
        QTest::newRow("a column of one frame per zoom") << "ColumnFrench.far"
                                                        << "ColumnFrench.iff" << 100 << 3 << -1 << -1 << -1 << false;
        QTest::newRow("the stereo's second note") << "DormStereo.far"
                                                  << "DormStereo.iff" << 1201 << 6 << -1 << -1 << -1 << true;
        QTest::newRow("a screen overlay") << "intelcomputer.far"
                                          << "IntelComputer.iff" << 300 << 12 << -1 << -1 << 2 << false;
        QTest::newRow("another screen overlay") << "intelcomputer.far"
                                                << "IntelComputer.iff" << 303 << 12 << -1 << -1 << 2 << false;
        QTest::newRow("the pet sign") << "NoPetSign.far"
                                      << "NoPetSign.iff" << 128 << 6 << -1 << -1 << -1 << false;
        QTest::newRow("a floor, colour only") << "FloorJadeTile.flr"
                                              << "FloorJadeTile.flr" << 1 << 1 << 1 << -1 << -1 << false;
    }

    void spritesAsListed() {
        SKIP_WITHOUT_OBJECTS();
        QFETCH(QString, file);
        QFETCH(QString, part);
        QFETCH(int, sprite);
        QFETCH(int, frames);
        QFETCH(int, flags);
        QFETCH(int, transparent);
        QFETCH(int, palette);
        QFETCH(bool, allEmpty);
        const ObjectFile object = ObjectFile::open(QDir(objectsFolder()).filePath(file));
        const ObjectFile::Part* found = partNamed(object, part);
        QVERIFY(found);
        const Chunk* chunk = found->iff.find(kSpriteType, quint16(sprite));
        QVERIFY(chunk);
        const Sprite decoded = readSprite(*chunk);
        QCOMPARE(int(decoded.frames.size()), frames);
        // Besides the sprite's own palette id, the palette it names must be present in the same
        // part.
        if (palette >= 0) {
            QCOMPARE(int(decoded.paletteId), palette);
            QVERIFY(found->iff.find(kPaletteType, quint16(palette)));
        }
        for (const SpriteFrame& frame : decoded.frames) {
            if (flags >= 0)
                QCOMPARE(int(frame.flags), flags);
            if (transparent >= 0)
                QCOMPARE(int(frame.transparentIndex), transparent);
            // This compares in both directions. An allEmpty row requires every frame to be 0 × 0,
            // and any other row forbids even one 0 × 0 frame.
            QCOMPARE(frame.width == 0 && frame.height == 0, allEmpty);
        }
    }

    void theMapsAndTilesAsListed() {
        SKIP_WITHOUT_OBJECTS();
        const QDir folder(objectsFolder());
        // The painting's map is its first chunk; the picnic set's .iff and .spf have theirs last, the .iff's with a
        // size field of 0; the dart board's string table too, with filler chunks.
        const ObjectFile painting = ObjectFile::open(folder.filePath("DormPainting.far"));
        QCOMPARE(painting.parts()[0].iff.chunks().front().type(), kResourceMapType);
        const ObjectFile picnic = ObjectFile::open(folder.filePath("PicnicUmbrellas.far"));
        // The picnic archive yields four parts; the one checked here is PicnicUmbrella1.iff.
        QCOMPARE(picnic.parts().size(), std::size_t(4));
        const ObjectFile::Part& table = *partNamed(picnic, "PicnicUmbrella1.iff");
        QCOMPARE(table.iff.chunks().back().type(), kResourceMapType);
        QCOMPARE(table.iff.resourceMap()->sizeField, 0u);
        const ObjectFile dartBoard = ObjectFile::open(folder.filePath("dart_board.far"));
        // Dereferenced without a check, because an opened .far is expected to expose its archive.
        const FarArchive& darts = *dartBoard.archive();
        // The .stx entry is not a part of the object, so it is parsed straight from the archive's
        // entry bytes.
        const IffFile strings =
            IffFile::parse(darts.entryBytes(std::size_t(darts.indexOf("dart_board.stx"))).toByteArray(), {});
        QCOMPARE(strings.chunks().back().type(), kResourceMapType);
        // The filler chunks of type "XXXX" must survive parsing as chunks of their own.
        QVERIFY(!strings.chunksOfType(ChunkType("XXXX")).empty());

        // The picnic set: a leader and nine tiles, rows 0-2 by columns 0-2, each with its own draw groups in the .spf.
        std::set<std::pair<int, int>> tiles;
        int leaders = 0;
        // Every OBJD in the table's .iff must be multi-tile. Exactly one of them is the leader,
        // which is counted and not placed on the grid.
        for (const Chunk* chunk : table.iff.chunksOfType(kObjectType)) {
            const ObjectDefinition object = readObjectDefinition(*chunk);
            QVERIFY(object.isMultiTile());
            if (object.isLeader()) {
                ++leaders;
                continue;
            }
            tiles.insert({object.tileRow(), object.tileColumn()});
            // Each tile's base graphic draw group is absent from the .iff itself. It must be found
            // across parts, where the part index is taken from the position of table within
            // picnic.parts().
            QVERIFY(!table.iff.find(kDrawGroupType, object.baseGraphic));
            QVERIFY(picnic.findAcross(std::size_t(&table - picnic.parts().data()), kDrawGroupType, object.baseGraphic));
        }
        QCOMPARE(leaders, 1);
        QCOMPARE(tiles.size(), std::size_t(9));
        // Nine distinct positions, the greatest of which in row-then-column order is (2, 2).
        QCOMPARE(*tiles.rbegin(), std::make_pair(2, 2));
    }

    void aChangedSpriteWithItsOwnPalette_data() {
        QTest::addColumn<QString>("file");
        for (const QString& file : objectFiles())
            QTest::newRow(qPrintable(file)) << file;
    }

    // Edits one pixel, adds an unused palette id to that part, points the sprite at it, saves, and
    // reads the file back. Everything not edited must come back unchanged.
    void aChangedSpriteWithItsOwnPalette() {
        SKIP_WITHOUT_OBJECTS();
        QFETCH(QString, file);
        const QString path = QDir(objectsFolder()).filePath(file);
        ObjectFile object = ObjectFile::open(path);
        // The first part with a sprite that draws something: one pixel of its first drawn frame changes colour.
        std::size_t partIndex = 0;
        const Chunk* chunk = nullptr;
        Sprite sprite;
        // When a sprite matches in part p, the inner break ends that part's loop. The outer
        // ++partIndex then still runs before !chunk is tested, leaving p + 1; the decrement below
        // undoes it. sprite keeps the match, since the break follows its decoding.
        for (; partIndex < object.parts().size() && !chunk; ++partIndex)
            for (const Chunk* candidate : object.parts()[partIndex].iff.chunksOfType(kSpriteType)) {
                sprite = readSprite(*candidate);
                if (std::any_of(sprite.frames.begin(), sprite.frames.end(),
                                [](const SpriteFrame& f) { return !f.drawn.empty(); })) {
                    chunk = candidate;
                    break;
                }
            }
        if (!chunk)
            QSKIP("no SPR2 sprite in this file");
        --partIndex;
        // A copy of the part's IFF, made before any edit, for comparing the chunks afterwards.
        const IffFile before = object.parts()[partIndex].iff;
        SpriteFrame& frame = *std::find_if(sprite.frames.begin(), sprite.frames.end(),
                                           [](const SpriteFrame& f) { return !f.drawn.empty(); });
        const std::size_t pixel =
            std::size_t(std::find(frame.drawn.begin(), frame.drawn.end(), 1) - frame.drawn.begin());
        // One past the old colour, wrapping from 255 to 0. If that lands on the see-through index,
        // it moves one further: old 233 with index 234 gives 235.
        std::uint8_t colour = std::uint8_t(frame.colour[pixel] + 1);
        if (colour == frame.transparentIndex)
            ++colour;
        frame.colour[pixel] = colour;
        // unusedId looks across the companions of this part. The new palette therefore reuses no
        // id from either file, and the sprite is re-encoded to refer to it.
        const quint16 paletteId = object.unusedId(kPaletteType, partIndex);
        sprite.paletteId = paletteId;
        IffFile& iff = object.parts()[partIndex].iff;
        iff.addChunk(kPaletteType, paletteId, 0, {}, encodePalette(Palette{}));
        iff.replaceContent(kSpriteType, sprite.id, encodeSprite(sprite));

        const std::vector<ObjectFile::Output> outputs = object.save();
        // The first output is reopened under the same name, so the kind is again detected from the
        // name and bytes, as open() would do.
        const ObjectFile reread = ObjectFile::fromBytes(file, outputs.at(0).bytes);
        // In an archive, every entry except the edited part's entry must keep its original bytes.
        if (const FarArchive* archive = reread.archive()) {
            const FarArchive original = FarArchive::parse(fileBytes(path), {});
            QCOMPARE(archive->entries().size(), original.entries().size());
            for (std::size_t i = 0; i < original.entries().size(); ++i)
                if (int(i) != object.parts()[partIndex].archiveEntry)
                    QCOMPARE(archive->entryBytes(i), original.entryBytes(i));
        }
        const IffFile& after = reread.parts()[partIndex].iff;
        QString why;
        QVERIFY2(mapMatchesChunks(after, &why), qPrintable(why));
        // Every other chunk as it was, in order, with its flags and label; the new palette after the last palette.
        std::vector<QByteArray> expected, found;
        for (const Chunk& c : before.chunks())
            if (!(c.type() == kResourceMapType) && !(c.type() == kSpriteType && c.id() == sprite.id))
                expected.push_back(c.bytes().toByteArray());
        for (const Chunk& c : after.chunks())
            if (!(c.type() == kResourceMapType) && !(c.type() == kSpriteType && c.id() == sprite.id) &&
                !(c.type() == kPaletteType && c.id() == paletteId))
                found.push_back(c.bytes().toByteArray());
        QCOMPARE(found, expected);
        const std::vector<const Chunk*> palettes = after.chunksOfType(kPaletteType);
        // The added palette must be the last palette chunk, after every palette the file already
        // had.
        QCOMPARE(palettes.back()->id(), paletteId);

        const Sprite changed = readSprite(*after.find(kSpriteType, sprite.id));
        QCOMPARE(changed.paletteId, quint32(paletteId));
        const Sprite original = readSprite(*before.find(kSpriteType, sprite.id));
        for (std::size_t i = 0; i < changed.frames.size(); ++i) {
            // frame refers into sprite.frames, so comparing addresses picks out the edited frame.
            // Every other frame must keep its original bytes.
            if (&sprite.frames[i] == &frame) {
                QVERIFY(changed.frames[i].samePixels(frame));
                QVERIFY(!changed.frames[i].samePixels(original.frames[i]));
            } else {
                QCOMPARE(changed.frames[i].original, original.frames[i].original);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRealObjects)
#include "tst_realobjects.moc"
