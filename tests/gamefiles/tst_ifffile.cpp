// IFF files: the container is read strictly, the resource map is kept right through every change the writer makes,
// and an unchanged file is written back identical.

#include "GameFileBuilder.h"
#include "GameFileError.h"
#include "IffFile.h"
#include "MapCheck.h"

#include <QTest>

using namespace tellura;
using namespace tellura::game;
using namespace tellura::test;

// Declared so that MapAt can serve as a QTest data column.
Q_DECLARE_METATYPE(tellura::test::MapAt)

namespace {

const FileLabel kFile{QStringLiteral("t.iff"), {}};

/// A small object file: chunks of odd sizes, so that half start at odd offsets, and a label with bytes after its NUL.
std::vector<ChunkSpec> someChunks() {
    return {{"OBJD", 16807, 0x10, "My object", QByteArray(216, '\x01')},
            {"PALT", 0, 0, {}, paletteContent()},
            {"SPR2", 100, 0, "screen", QByteArray(33, '\x02')},
            {"DGRP", 100, 0x10, "draw group", QByteArray(7, '\x03')},
            {"XXXX", 59716, 0x04, QByteArray("6\xB4@\0\0junk after the NUL", 24), QByteArray(5, '\x04')},
            {"STR#", 300, 0x10, "odd", QByteArray(1, '\x05')}};
}

quint32 headerMapOffset(const QByteArray& bytes) {
    // The header stores the resource map's offset big-endian at bytes 60 to 63.
    return qFromBigEndian<quint32>(bytes.constData() + 60);
}

} // namespace

class TestIffFile : public QObject {
    Q_OBJECT

private slots:
    void readsChunksBackToBack() {
        const QByteArray bytes = buildIff(someChunks(), MapAt::First);
        const IffFile iff = IffFile::parse(bytes, kFile);
        // Seven chunks: the six given plus the resource map.
        QCOMPARE(iff.chunks().size(), std::size_t(7));
        QVERIFY(iff.mapProblem().isEmpty());
        const Chunk& junk = *iff.find(ChunkType("XXXX"), 59716);
        // The label stops at its first NUL, and the byte 0xB4 reads as U+00B4.
        QCOMPARE(junk.label(), QStringLiteral("6\u00B4@"));
        // The raw label is the full 64-byte field, padding included, though only 24 bytes were
        // given.
        QCOMPARE(junk.rawLabel().size(), 64);
        // "6", 0xB4, "@" and two NULs make five bytes, so the junk starts at 5.
        QVERIFY(junk.rawLabel().sliced(5).startsWith("junk after"));
        QCOMPARE(junk.flags(), quint16(0x04));
        // At least one chunk starts at an odd offset, so nothing here relies on alignment.
        QVERIFY(std::any_of(iff.chunks().begin(), iff.chunks().end(), [](const Chunk& c) { return c.offset() % 2; }));
        QCOMPARE(iff.find(kObjectType, 16807)->label(), QStringLiteral("My object"));
        QCOMPARE(iff.chunksOfType(kPaletteType).size(), std::size_t(1));
        QString why;
        QVERIFY2(mapMatchesChunks(iff, &why), qPrintable(why));
        // Unchanged, the file is written back byte for byte.
        QCOMPARE(iff.write(), bytes);
    }

    void refusesDamagedContainers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good =
            buildIff({{"PALT", 3, 0, {}, paletteContent()}, {"SPR2", 128, 0, "sign", QByteArray(20, 'x')}});
        QByteArray tooSmall = good;
        // The palette chunk starts at 64, right after the header, and its size field at 68 is set
        // to 40, less than the 76-byte chunk header.
        qToBigEndian<quint32>(40, tooSmall.data() + 64 + 4);
        QByteArray tooLarge = good;
        // The palette chunk is 76 + 784 = 860 bytes, so the sprite chunk starts at 924 and its
        // size field is set to 5000.
        qToBigEndian<quint32>(5000, tooLarge.data() + 64 + 860 + 4);
        QTest::newRow("not an IFF file") << QByteArray(
                                                "FORM\0\0\0\0ILBM and more bytes than sixty-four for the header ..")
                                         << "Cannot read “t.iff”: it is not an IFF file of the game";
        // Fifty bytes of the signature is shorter than the 64-byte header.
        QTest::newRow("header cut short") << kIffSignature.first(50) << "Cannot read “t.iff”: it is not an IFF file";
        // A chunk type and size with nothing after them fall short of a 76-byte chunk header.
        QTest::newRow("chunk header cut short")
            << QByteArray(good + "SPR2" + be32(90))
            << "Cannot read “t.iff”: the chunk after sprite chunk SPR2 #128 is cut short";
        QTest::newRow("chunk size below its header") << tooSmall
                                                     << "Cannot read “t.iff”: palette chunk PALT #3 (at byte 64) gives "
                                                        "its size as 40 bytes, less than its own 76-byte header.";
        QByteArray percent = tooLarge;
        // The type becomes "%1", 0xB3, "%", to check that the message keeps "%1" in the type as
        // text rather than filling it in.
        percent.replace(64 + 860, 4, "%1\xB3%");
        QTest::newRow("a chunk type that looks like a placeholder")
            << percent << "Cannot read “t.iff”: chunk %1\u00B3% #128 (at byte 924) runs past the end of the file.";
        QTest::newRow("chunk size past the end")
            << tooLarge << "Cannot read “t.iff”: sprite chunk SPR2 #128 (at byte 924) runs past the end of the file.";
    }

    void refusesDamagedContainers() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            IffFile::parse(bytes, kFile);
            QFAIL("the file was read");
        } catch (const GameFileError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
    }

    void keepsTheMapRightThroughChanges_data() {
        QTest::addColumn<MapAt>("at");
        QTest::addColumn<qint64>("sizeField");
        QTest::addColumn<char>("pad");
        // A size field of −1 means the map's true size is written; otherwise the field is set to
        // the given value, which need not be the true size.
        QTest::newRow("map first, true size") << MapAt::First << qint64(-1) << char(0xA3);
        QTest::newRow("map last, size 0, pad 0") << MapAt::Last << qint64(0) << char(0);
        QTest::newRow("map last, odd size") << MapAt::Last << qint64(4122) << char('m');
        QTest::newRow("no map") << MapAt::None << qint64(-1) << char(0xA3);
    }

    void keepsTheMapRightThroughChanges() {
        QFETCH(MapAt, at);
        QFETCH(qint64, sizeField);
        QFETCH(char, pad);
        const QByteArray bytes = buildIff(someChunks(), at, sizeField, pad);
        IffFile iff = IffFile::parse(bytes, kFile);
        const IffFile before = iff;
        // Growing SPR2 #100 from 33 to 101 bytes moves every chunk after it.
        iff.replaceContent(kSpriteType, 100, QByteArray(101, '\x07'));
        // unusedId gives 1 here, since PALT #0 exists, which is why PALT #1 is expected below.
        iff.addChunk(kPaletteType, iff.unusedId(kPaletteType), 0, {}, paletteContent());
        // BMP_ is a type the file lacks, so the map gains a new group for it at the end.
        iff.addChunk(ChunkType("BMP_"), 2000, 0x10, "Portrait", QByteArray(9, 'B'));
        QVERIFY(iff.isChanged());
        const QByteArray written = iff.write();
        const IffFile after = IffFile::parse(written, kFile);

        // Every chunk kept, in order, byte for byte but the replaced one; the added palette after the palette.
        std::vector<QByteArray> expected;
        // The expected list skips the map and puts the added palette right after the existing one.
        for (const Chunk& chunk : before.chunks()) {
            if (chunk.type() == kResourceMapType)
                continue;
            expected.push_back(chunk.type() == kSpriteType
                                   ? chunkBytes({"SPR2", 100, 0, "screen", QByteArray(101, '\x07')})
                                   : chunk.bytes().toByteArray());
            if (chunk.type() == kPaletteType)
                expected.push_back(chunkBytes({"PALT", 1, 0, {}, paletteContent()}));
        }
        std::vector<QByteArray> found;
        for (const Chunk& chunk : after.chunks())
            if (!(chunk.type() == kResourceMapType))
                found.push_back(chunk.bytes().toByteArray());
        // With the map last, the new type goes before it rather than after.
        if (at == MapAt::Last) // the new type goes before a map that ends the file
            QCOMPARE(after.chunks()[after.chunks().size() - 2].type(), kBitmapType);
        else
            QCOMPARE(after.chunks().back().type(), kBitmapType);
        expected.push_back(chunkBytes({"BMP_", 2000, 0x10, "Portrait", QByteArray(9, 'B')}));
        QCOMPARE(found, expected);

        if (at == MapAt::None) {
            // A file without a map gets none, and its header offset stays 0.
            QCOMPARE(headerMapOffset(written), 0u);
            QVERIFY(!after.resourceMap());
            return;
        }
        QString why;
        QVERIFY2(mapMatchesChunks(after, &why), qPrintable(why));
        const Chunk& mapChunk = *after.chunksOfType(kResourceMapType).front();
        // The header names where the map ended up after the chunks moved.
        QCOMPARE(headerMapOffset(written), quint32(mapChunk.offset()));
        const ResourceMap& map = *after.resourceMap();
        // The size field is either the true size or the value the file gave, kept as read even
        // where it is wrong.
        QCOMPARE(map.sizeField, sizeField < 0 ? quint32(mapChunk.bytes().size()) : quint32(sizeField));
        QCOMPARE(map.groups.back().type, kBitmapType);
        // Entries as read keep their pad bytes; the new ones get 0xA3.
        const ResourceMap& old = *before.resourceMap();
        for (std::size_t g = 0; g < old.groups.size(); ++g)
            for (std::size_t e = 0; e < old.groups[g].entries.size(); ++e)
                QCOMPARE(map.groups[g].entries[e].pad, old.groups[g].entries[e].pad);
        // The new BMP_ entry gets pad 0xA3 whatever pad the old entries used, even 0.
        QCOMPARE(map.groups.back().entries.front().pad, 0xA3);
        QCOMPARE(map.reserved, old.reserved);
        QCOMPARE(map.version, old.version);
    }

    void sameSizeReplacementMovesNothing() {
        const QByteArray bytes = buildIff(someChunks(), MapAt::First);
        IffFile iff = IffFile::parse(bytes, kFile);
        iff.replaceContent(ChunkType("DGRP"), 100, QByteArray(7, 'z'));
        QByteArray expected = bytes;
        // Only the content, which follows the 76-byte chunk header, changes; with no chunk moving,
        // nothing else does.
        const qsizetype at = bytes.indexOf(chunkBytes({"DGRP", 100, 0x10, "draw group", QByteArray(7, '\x03')}));
        expected.replace(at + 76, 7, QByteArray(7, 'z'));
        QCOMPARE(iff.write(), expected);
    }

    void aMapItCannotReadStopsChangesOnly_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        const std::vector<ChunkSpec> chunks = someChunks();
        const QByteArray good = buildIff(chunks, MapAt::First);
        QByteArray wrongHeader = good;
        // The map is at byte 64, but the header says 65.
        qToBigEndian<quint32>(65, wrongHeader.data() + 60);
        QByteArray noMap = buildIff(chunks);
        // A file without a map whose header claims one at 64.
        qToBigEndian<quint32>(64, noMap.data() + 60);
        QByteArray cutShort = good;
        // The map's content starts at 64 + 76; the field at +16 is the one the reader takes as the
        // type count.
        qToLittleEndian<quint32>(0x7FFFFFFF, cutShort.data() + 64 + 76 + 16);
        QByteArray versionOne = good;
        // +4 into the map's content is its version.
        qToLittleEndian<quint32>(1, versionOne.data() + 64 + 76 + 4);
        QByteArray strayEntry = good;
        // +28 is the first entry's offset, moved to 65, where no chunk starts.
        qToLittleEndian<quint32>(65, strayEntry.data() + 64 + 76 + 28);
        QTest::newRow("header names another offset") << wrongHeader << "its header names a resource map at byte 65";
        QTest::newRow("header names a map that is not there")
            << noMap << "its header names a resource map at byte 64, but it has none";
        QTest::newRow("more types than it holds")
            << cutShort << "its resource map cannot be read: it names 2147483647 types";
        QTest::newRow("another version") << versionOne << "its resource map cannot be read: it is of version 1";
        QTest::newRow("an entry where no chunk starts")
            << strayEntry << "its resource map lists OBJD #16807 at byte 65";
    }

    void aMapItCannotReadStopsChangesOnly() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        // A bad map is only recorded in mapProblem, and the chunks are still read.
        IffFile iff = IffFile::parse(bytes, kFile); // the chunks are still read
        QVERIFY2(iff.mapProblem().startsWith(problem), qPrintable(iff.mapProblem()));
        QVERIFY(!iff.resourceMap());
        QCOMPARE(iff.find(kSpriteType, 100)->content().size(), 33);
        // An unchanged file can still be written, identical.
        QCOMPARE(iff.write(), bytes);
        // One more byte moves the later chunks, and the map, which cannot be read, cannot be
        // updated to match.
        iff.replaceContent(kSpriteType, 100, QByteArray(34, 'x'));
        try {
            iff.write();
            QFAIL("a file with a map it cannot keep was written");
        } catch (const GameFileError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Cannot write “t.iff”: its chunks would move, and its "
                                                               "resource map cannot be brought up to date: ") +
                                                problem),
                     qPrintable(error.message()));
        }
    }

    void refusesCallersMistakes() {
        IffFile iff = IffFile::parse(buildIff(someChunks(), MapAt::First), kFile);
        // No SPR2 #999 exists.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, iff.replaceContent(kSpriteType, 999, {}));
        // The map chunk cannot be replaced directly.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, iff.replaceContent(kResourceMapType, 0, {}));
        // SPR2 #100 already exists.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, iff.addChunk(kSpriteType, 100, 0, {}, {}));
        // A 64-byte label, the full size of the raw label field, is refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, iff.addChunk(kPaletteType, 9, 0, QByteArray(64, 'a'), {}));
        QCOMPARE(iff.unusedId(kPaletteType), quint16(1));
        // Passing 0 as the second argument also gives 1.
        QCOMPARE(iff.unusedId(kPaletteType, 0), quint16(1));
    }
};

QTEST_GUILESS_MAIN(TestIffFile)
#include "tst_ifffile.moc"
