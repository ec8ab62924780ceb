// Object files as the program opens them: an archive's IFF entries, an .iff with the .spf beside it, floors and walls;
// saving gives the new bytes of each file on disk.

#include "FarArchive.h"
#include "GameFileBuilder.h"
#include "GameFileError.h"
#include "ObjectFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tellura;
using namespace tellura::game;
using namespace tellura::test;

namespace {

// An object's .iff with its resource map first: an OBJD chunk #16807 of 216 zero bytes and palette
// #1. With the .spf below holding palette #2, ids 1 and 2 are both taken across the pair.
QByteArray objectIff() {
    return buildIff({{"OBJD", 16807, 0x10, "Thing", QByteArray(216, '\0')}, {"PALT", 1, 0, {}, paletteContent()}},
                    MapAt::First);
}
// A sprite file with its map last, holding SPR2 #100 and palette #2. The same bytes are written
// both as the .iff's companion and as an unrelated "Other.spf", so only the name can tell them
// apart.
QByteArray spritesSpf() {
    return buildIff({{"SPR2", 100, 0, "screen", QByteArray(40, 's')}, {"PALT", 2, 0, {}, paletteContent()}},
                    MapAt::Last, 0);
}

// A failed QVERIFY or QCOMPARE here returns only from this helper. The calling test keeps running,
// and its later checks then report the missing or short file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Tests how ObjectFile gathers parts from a path or from bytes, picks the kind, and gives back one
// output per file on save.
class TestObjectFile : public QObject {
    Q_OBJECT

private slots:
    // Opening either file of the pair must give the same two parts. The .spf is written as
    // "thing.SPF" beside "Thing.iff", so the pairing matches the base name regardless of case.
    void opensAnIffWithItsSpf_data() {
        QTest::addColumn<QString>("opened");
        QTest::newRow("the .iff") << "Thing.iff";
        QTest::newRow("the .spf") << "thing.SPF";
    }

    void opensAnIffWithItsSpf() {
        QFETCH(QString, opened);
        QTemporaryDir dir;
        writeFile(dir.filePath("Thing.iff"), objectIff());
        writeFile(dir.filePath("thing.SPF"), spritesSpf());
        writeFile(dir.filePath("Other.spf"), spritesSpf());
        // Both rows must give the same two parts, in the same order: the .iff first, then its
        // .spf. "Other.spf" in the same folder is left out.
        ObjectFile object = ObjectFile::open(dir.filePath(opened));
        QCOMPARE(object.kind(), opened.endsWith("iff") ? ObjectFileKind::Iff : ObjectFileKind::Spf);
        QCOMPARE(object.parts().size(), std::size_t(2));
        QCOMPARE(object.parts()[0].name, QStringLiteral("Thing.iff"));
        QCOMPARE(object.parts()[1].name, QStringLiteral("thing.SPF"));
        // The companions of part 0 include part 0 itself as well as the .spf.
        QCOMPARE(object.companions(0), (std::vector<std::size_t>{0, 1}));
        // Sprite #100 exists only in the .spf (part 1), so this passes only because findAcross
        // searches the companions of part 0 and not just part 0.
        QVERIFY(object.findAcross(0, kSpriteType, 100));
        // Palettes #1 (in the .iff) and #2 (in the .spf) are both counted, so the first free id is
        // 3 rather than 2.
        QCOMPARE(object.unusedId(kPaletteType, 1), quint16(3));

        // Only the .spf's IffFile is touched. The check that follows shows that save() reports the
        // .iff as unchanged with its input bytes exactly.
        object.parts()[1].iff.addChunk(kPaletteType, 3, 0, {}, paletteContent());
        const std::vector<ObjectFile::Output> outputs = object.save();
        QCOMPARE(outputs.size(), std::size_t(2));
        QCOMPARE(outputs[0].path, dir.filePath("Thing.iff"));
        QVERIFY(!outputs[0].changed);
        QCOMPARE(outputs[0].bytes, objectIff());
        QVERIFY(outputs[1].changed);
        QVERIFY(IffFile::parse(outputs[1].bytes, {}).find(kPaletteType, 3));
    }

    void opensAnArchivesIffEntries() {
        // Four entries, of which only the .iff and the .spf become parts. The .stx is a valid IFF,
        // yet it is still not a part, and the .ndx is not an IFF at all.
        const QByteArray far = farBytes({{"a.iff", objectIff()},
                                         {"a.spf", spritesSpf()},
                                         {"a.stx", buildIff({{"STR#", 1, 0x10, {}, "strings"}})},
                                         {"a.ndx", QByteArray(12, 'n')}});
        ObjectFile object = ObjectFile::fromBytes(QStringLiteral("a.far"), far);
        QCOMPARE(object.kind(), ObjectFileKind::Archive);
        QCOMPARE(object.parts().size(), std::size_t(2));
        QCOMPARE(object.parts()[1].archiveEntry, 1);
        QCOMPARE(object.parts()[1].iff.file().quoted(), QStringLiteral("“a.spf” in “a.far”"));
        // With nothing changed, the single output is the archive's input bytes exactly.
        QCOMPARE(object.save().at(0).bytes, far);

        object.parts()[1].iff.replaceContent(kSpriteType, 100, QByteArray(3, 'S'));
        const std::vector<ObjectFile::Output> outputs = object.save();
        // An archive saves as one output, the whole rebuilt archive, even though only one of its
        // entries changed.
        QCOMPARE(outputs.size(), std::size_t(1));
        QVERIFY(outputs[0].changed);
        const FarArchive before = FarArchive::parse(far, {});
        const FarArchive after = FarArchive::parse(outputs[0].bytes, {});
        QCOMPARE(after.entries().size(), before.entries().size());
        // Entry names and order must survive the rebuild. Every entry other than entry 1 (the
        // edited .spf) must keep its bytes.
        for (std::size_t i = 0; i < before.entries().size(); ++i) {
            QCOMPARE(after.entries()[i].name, before.entries()[i].name);
            if (i != 1)
                QCOMPARE(after.entryBytes(i), before.entryBytes(i));
        }
        QCOMPARE(IffFile::parse(after.entryBytes(1).toByteArray(), {}).find(kSpriteType, 100)->content(),
                 QByteArrayView("SSS"));
    }

    // The same IFF bytes become a floor or a wall by their extension, in either case. FAR bytes
    // named ".iff" are still opened as an archive.
    void tellsTheKindByContent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ObjectFileKind>("kind");
        QTest::newRow("floor") << "Jade.FLR" << spritesSpf() << ObjectFileKind::Floor;
        QTest::newRow("wall") << "Jade.wll" << spritesSpf() << ObjectFileKind::Wall;
        QTest::newRow("an archive named .iff")
            << "a.iff" << farBytes({{"b.iff", objectIff()}}) << ObjectFileKind::Archive;
    }

    void tellsTheKindByContent() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(ObjectFileKind, kind);
        QCOMPARE(ObjectFile::fromBytes(name, bytes).kind(), kind);
    }

    // Each message is matched as a prefix, so rows that stop before the final period allow detail
    // after it. The empty rows are never written to disk, which is how "missing" arises.
    void refusesWhatItCannotOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing.iff" << QByteArray()
                                 << "Cannot read “missing.iff”: the file does not exist.";
        QTest::newRow("a folder") << "folder.far" << QByteArray() << "Cannot read “folder.far”: it is a folder.";
        QTest::newRow("neither") << "picture.iff"
                                 << QByteArray("BM and so on, a bitmap, no game file at all, not even close..")
                                 << "Cannot read “picture.iff”: it is not an IFF file of the game";
        // Unlike FAR bytes under an .iff name, IFF bytes under a .far name are refused instead of
        // being opened by their content.
        QTest::newRow("a .far that is not one")
            << "x.far" << objectIff() << "Cannot read “x.far”: it is not a FAR archive.";
        // The .stx entry is not an IFF, yet it causes no error. Only bad.iff, cut to its first 100
        // bytes, is reported, with both the entry and the archive named.
        QTest::newRow("a damaged entry") << "t.far"
                                         << farBytes({{"ok.stx", "not looked at"}, {"bad.iff", objectIff().first(100)}})
                                         << "Cannot read “bad.iff” in “t.far”: the first chunk is cut short";
    }

    void refusesWhatItCannotOpen() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The folder row creates a directory of that name. A row with empty bytes writes nothing,
        // so the path does not exist.
        if (name == "folder.far")
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (!bytes.isEmpty())
            writeFile(dir.filePath(name), bytes);
        try {
            ObjectFile::open(dir.filePath(name));
            QFAIL("the file was opened");
        } catch (const GameFileError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestObjectFile)
#include "tst_objectfile.moc"
