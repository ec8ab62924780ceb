// FAR archives: the manifest is read strictly, and writing keeps every entry but the replaced ones byte for byte.

#include "FarArchive.h"
#include "GameFileBuilder.h"
#include "GameFileError.h"

#include <QTest>

using namespace tellura;
using namespace tellura::game;
using namespace tellura::test;

namespace {

const FileLabel kFile{QStringLiteral("t.far"), {}};

// Three entries: 33 bytes, an empty one, and one whose name holds two bytes outside ASCII.
QByteArray threeEntries() {
    return farBytes({{"thing.iff", QByteArray(33, 'i')}, {"thing.hsm", {}}, {"caf\xE9\x92s.ndx", QByteArray(12, 'n')}});
}

} // namespace

class TestFarArchive : public QObject {
    Q_OBJECT

private slots:
    void readsTheManifest() {
        const FarArchive archive = FarArchive::parse(threeEntries(), kFile);
        QCOMPARE(archive.entries().size(), std::size_t(3));
        QCOMPARE(archive.entries()[0].name, QStringLiteral("thing.iff"));
        QCOMPARE(archive.entryBytes(0), QByteArray(33, 'i'));
        QCOMPARE(archive.entries()[1].size, 0u);
        QCOMPARE(archive.entries()[2].name, QStringLiteral("café’s.ndx")); // Windows-1252, not Latin-1
        // Lookup by name ignores case: "THING.HSM" finds the entry stored as "thing.hsm".
        QCOMPARE(archive.indexOf(QStringLiteral("THING.HSM")), 1);
        // An unchanged archive writes back identical to what farBytes built, so the builder and
        // the writer lay files out alike.
        QCOMPARE(archive.write(), threeEntries());
    }

    void writesEntriesBackToBack() {
        const FarArchive archive = FarArchive::parse(threeEntries(), kFile);
        // Entry 0 is replaced by 5 bytes; the later entries move up and keep their bytes.
        const QByteArray written = archive.write({{0, QByteArray(5, 'N')}});
        QCOMPARE(written, farBytes({{"thing.iff", QByteArray(5, 'N')},
                                    {"thing.hsm", {}},
                                    {"caf\xE9\x92s.ndx", QByteArray(12, 'n')}}));
        // An archive laid out otherwise (a gap, the manifest first) is rewritten in the game's layout.
        QByteArray odd = "FAR!byAZ" + le32(1) + le32(16) + le32(1) + le32(3) + le32(3) + le32(40) + le32(1) + "a" +
                         QByteArray(3, '.') + "xyz";
        // Traced layout: signature at 0, version 1 at 8, manifest offset 16 at 12; at 16 the count
        // 1, both sizes 3, data offset 40, name length 1 and "a" at 36; three filler bytes fill 37
        // to 39 and "xyz" lies at 40.
        const FarArchive oddArchive = FarArchive::parse(odd, kFile);
        QCOMPARE(oddArchive.entryBytes(0), QByteArray("xyz"));
        // With nothing replaced, the odd layout is written back as it was read.
        QCOMPARE(oddArchive.write(), odd);
        // Any replacement makes the writer lay the whole archive out again in farBytes's layout.
        QCOMPARE(oddArchive.write({{0, "XY"}}), farBytes({{"a", "XY"}}));
    }

    void refusesDamagedArchives_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = threeEntries();
        // The manifest offset sits little-endian at bytes 12 to 15 of the header, and the rows
        // below patch fields relative to it.
        const quint32 manifest = qFromLittleEndian<quint32>(good.constData() + 12);
        // Copies the good archive and overwrites one 32-bit little-endian field at the given byte.
        const auto patched = [&](qsizetype at, quint32 value) {
            QByteArray bytes = good;
            qToLittleEndian(value, bytes.data() + at);
            return bytes;
        };
        // Only the last byte of the signature differs.
        QTest::newRow("not an archive") << QByteArray("FAR!byAX\1\0\0\0\0\0\0\0") << "it is not a FAR archive";
        // Ten bytes, shorter than the header, gets the same reason as a wrong signature.
        QTest::newRow("header cut short") << QByteArray("FAR!byAZ\1\0") << "it is not a FAR archive";
        QTest::newRow("version 3") << patched(8, 3) << "it is a FAR archive of version 3";
        // An offset equal to the file's size leaves no room for even the entry count.
        QTest::newRow("manifest past the end")
            << patched(12, quint32(good.size())) << "the archive's list of files lies outside";
        // Offset 4 falls inside the 16-byte header, before the manifest could start.
        QTest::newRow("manifest in the header") << patched(12, 4) << "the archive's list of files lies outside";
        // The count is reported as read, unsigned.
        QTest::newRow("count too large") << patched(manifest, 0xFFFFFFF0)
                                         << "the archive's list of files names 4294967280 files";
        // Claiming one entry more than there is runs out of bytes at the fourth file.
        QTest::newRow("count one more than there is")
            << patched(manifest, 4) << "the archive's list of files is cut short at file 4";
        // Past the count, the first entry holds two sizes, a data offset and then the name length
        // at +12; 5000 makes the name run off the end.
        QTest::newRow("name past the end")
            << patched(manifest + 4 + 12, 5000) << "the archive's list of files is cut short at file 1";
        // The second size field of the first entry is set to 34 against its 33.
        QTest::newRow("sizes differ") << patched(manifest + 4 + 4, 34)
                                      << "file “thing.iff” of the archive has two different sizes";
        // The data offset is set 10 bytes before the end, too late for its 33 bytes.
        QTest::newRow("entry past the end") << patched(manifest + 4 + 8, quint32(good.size()) - 10)
                                            << "file “thing.iff” of the archive lies outside the archive";
        // Both size fields get the same huge value, so the sizes agree and only the bounds check
        // can refuse the entry.
        QByteArray huge = patched(manifest + 4, 0xFFFFFFF0);
        qToLittleEndian<quint32>(0xFFFFFFF0, huge.data() + manifest + 8);
        QTest::newRow("entry size past the end") << huge << "file “thing.iff” of the archive lies outside the archive";
    }

    void refusesDamagedArchives() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        try {
            FarArchive::parse(bytes, kFile);
            QFAIL("the archive was read");
        } catch (const GameFileError& error) {
            // Only the start of the message is checked; it may go on with more text.
            QVERIFY2(error.message().startsWith(QStringLiteral("Cannot read “t.far”: ") + reason),
                     qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFarArchive)
#include "tst_fararchive.moc"
