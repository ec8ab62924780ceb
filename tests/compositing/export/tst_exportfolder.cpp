// The export folder: finding the exported sprites anywhere in its tree, and replacing them all or none while keeping
// every original once.

#include "ExportDescription.h"
#include "ExportFolder.h"
#include "FileReplace.h"
#include "PictureFiles.h"
#include "TestExports.h"
#include "TestSprites.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace tellura;
using namespace tellura::testing;

namespace {

// Reads the whole file, or yields an empty array when it cannot be opened, so a vanished file
// fails any comparison with non-empty original bytes instead of aborting the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates every missing parent folder first, so tests can name nested paths such as "a/deep/…"
// directly. A failed QVERIFY returns only from this helper: the test is marked failed but its
// caller runs on. The write's result is not checked.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One colour over an RGB32 image, kSpriteSize unless a size is given; tests that save several
// zooms pass spriteSizeAt(zoom) so each sprite matches its file.
QImage uniformSprite(QColor colour, QSize size = kSpriteSize) {
    QImage sprite(size, QImage::Format_RGB32);
    sprite.fill(colour);
    return sprite;
}

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data adds rows that QFETCH reads in the
// slot of the same name without the suffix, which then runs once per row.
class TestExportFolder : public QObject {
    Q_OBJECT
private slots:
    void findsByNameAnywhereIgnoringCase();
    void loadsExportedSprites_data();
    void loadsExportedSprites();
    void replacesAllAndKeepsOriginalsOnce();
    void failureLeavesEveryFileAsItWas_data();
    void failureLeavesEveryFileAsItWas();
    void failedPutBackSaysWhichFileIsInWhichState_data();
    void failedPutBackSaysWhichFileIsInWhichState();
    void originalIsKeptOnlyInARealFile_data();
    void originalIsKeptOnlyInARealFile();
    void folderNotesEachRowsFiles();
    void foundByNameNeverThroughALinkOut_data();
    void foundByNameNeverThroughALinkOut();
    void folderThatIsNotOneIsRefused_data();
    void folderThatIsNotOneIsRefused();
    void folderSavesARowOnItsOwnSprites();
    void folderSaveThatFailsChangesNothing();
    void describedRowHasEveryZoomOfItsView();
    void describedRowNotes_data();
    void describedRowNotes();
    void describedFileMissingIsRefusedOnSave();
    void damagedDescriptionIsReportedAndSkipped_data();
    void damagedDescriptionIsReportedAndSkipped();
    void backupCopyIsNotASecondObject();
    void describedSaveWritesEveryZoomOnItsOwnPixels();
    void describedFrameMustLieOnItsBitmap_data();
    void describedFrameMustLieOnItsBitmap();
    void reExportBecomesTheNewOriginal();
    void unrecordedChangeIsKeptBeforeItIsReplaced();
};

// Of the seven one-byte files only four match: the name compares without regard to letter case,
// while the "Sports" name, the ".bak" suffix and the copy under "tellura-originals" itself do not
// count.
void TestExportFolder::findsByNameAnywhereIgnoringCase() {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* relative :
         {"News_large_front_p.bmp", "b/NEWS_LARGE_FRONT_P.BMP", "a/deep/news_large_front_p.bmp",
          "a/Sports_large_front_p.bmp", "a/News_large_front_p.bmp.bak", "tellura-originals/News_large_front_p.bmp",
          "a/tellura-originals-x/news_large_front_p.bmp"})
        writeFile(root + QLatin1Char('/') + QLatin1String(relative), "x");

    // Two names ask for two rows; the result holds one list per name in the same order, which the
    // indices 0 and 1 below rely on.
    const std::vector<QString> names{QStringLiteral("News_large_front_p.bmp"),
                                     QStringLiteral("Horror_large_front_p.bmp")};
    const std::vector<QStringList> found = findExportedFiles(root, names);
    // The size is 2 although "Horror" matches nothing: a name without files still gets its own,
    // empty list.
    QCOMPARE(found.size(), std::size_t(2));
    QStringList relative;
    // Paths are made relative to the temporary folder so the expected list does not depend on
    // where that folder lies.
    for (const QString& path : found[0])
        relative << QDir(root).relativeFilePath(path);
    // In path order; the kept originals are never found again, but a folder that only starts like them is searched.
    QCOMPARE(relative, QStringList({"News_large_front_p.bmp", "a/deep/news_large_front_p.bmp",
                                    "a/tellura-originals-x/news_large_front_p.bmp", "b/NEWS_LARGE_FRONT_P.BMP"}));
    QVERIFY(found[1].isEmpty());
    // A root that does not exist gives empty lists rather than an exception; indexing [0] relies
    // on one list per name being returned even then.
    QVERIFY(findExportedFiles(root + QStringLiteral("/missing"), names)[0].isEmpty());
}

// Each row pairs the bytes put on disk with a text the error must contain; an empty text means the
// sprite must load.
void TestExportFolder::loadsExportedSprites_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // empty when the sprite loads
    QTest::newRow("RLE8 as exported") << rle8Bitmap(ownSprite()) << QString();
    // The same sprite, passed through encodeBitmap instead of RLE compression, must load just as
    // well.
    QTest::newRow("uncompressed 8-bit") << encodeBitmap(ownSprite().convertToFormat(QImage::Format_RGB32)) << QString();
    // 136 × 383 is one row short of the expected 136 × 384, and the message must name both sizes.
    QTest::newRow("wrong size") << encodeBitmap(uniformSprite(Qt::red, QSize(136, 383)))
                                << "it is 136 × 383 pixels, but a television sprite exported by The Sims "
                                   "Transmogrifier is 136 × 384 pixels.";
    QTest::newRow("not a picture") << QByteArray("not a bitmap") << "not a picture";
    // A kilobyte that claims 16384 × 16384 pixels is refused from its header: decoding it first took seconds and a
    // gigabyte, or ran out of memory and said so instead of what is wrong with the file.
    QFile huge(QStringLiteral(TELLURA_TEST_DATA "/fuzz/rle-16384x16384.bmp"));
    // If the fuzz file cannot be opened the data function returns here and the row is never added,
    // so the test fails rather than quietly testing less.
    QVERIFY(huge.open(QIODevice::ReadOnly));
    // The reason is only a prefix of the message, since the check below uses contains() and the
    // message goes on with the expected size.
    QTest::newRow("1 KB claiming 16384 x 16384") << huge.readAll()
                                                 << "it is 16384 × 16384 pixels, but a television "
                                                    "sprite exported by The Sims Transmogrifier is";
}

// The bytes are stored under a real sprite name because every error message must name the file it
// is about.
void TestExportFolder::loadsExportedSprites() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("News_large_front_p.bmp"));
    writeFile(path, bytes);
    try {
        const QImage sprite = loadExportedSprite(path);
        // Reached only when loading did not throw; a row that expects a reason fails here.
        QVERIFY2(reason.isEmpty(), "loadExportedSprite did not raise");
        QCOMPARE(sprite.size(), kSpriteSize);
        // The mask drops the alpha byte, so an indexed or an RGB32 result both give 0xffff00:
        // ownSprite fills with palette entry 0, yellow, and its television starts at x 10, y 100,
        // leaving (0, 0) yellow.
        QCOMPARE(sprite.pixel(0, 0) & 0xffffff, 0xffff00u);
    } catch (const PictureError& error) {
        // A PictureError on a row that should load fails here, with the error's own message shown.
        QVERIFY2(!reason.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("News_large_front_p.bmp")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
}

// Two files in different folders, letter cases and encodings (RLE8 and 24-bit) are replaced
// together, and their originals must land under "tellura-originals" at the same relative paths.
void TestExportFolder::replacesAllAndKeepsOriginalsOnce() {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString top = root + QStringLiteral("/News_large_front_p.bmp");
    const QString nested = root + QStringLiteral("/sprites/news/NEWS_LARGE_FRONT_P.bmp");
    const QByteArray topOriginal = rle8Bitmap(ownSprite());
    const QByteArray nestedOriginal = encodeBitmap(uniformSprite(Qt::blue), BitmapDepth::Rgb24);
    writeFile(top, topOriginal);
    writeFile(nested, nestedOriginal);

    // Both replacements give root as their export folder, which decides where the originals are
    // kept.
    const auto replaceWith = [&](QColor colour) {
        const std::vector<SpriteReplacement> replacements{{top, uniformSprite(colour), root},
                                                          {nested, uniformSprite(colour), root}};
        replaceSpritesKeepingOriginals(replacements);
    };
    replaceWith(Qt::red);
    // Pixel (5, 5) of a uniform red sprite is qRgb(255, 0, 0) however the file is encoded.
    QCOMPARE(LoadPicture(top).pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(LoadPicture(nested).pixel(5, 5), qRgb(255, 0, 0));
    const QString keptTop = root + QStringLiteral("/tellura-originals/News_large_front_p.bmp");
    const QString keptNested = root + QStringLiteral("/tellura-originals/sprites/news/NEWS_LARGE_FRONT_P.bmp");
    // root/sprites/news/NEWS_LARGE_FRONT_P.bmp maps to
    // root/tellura-originals/sprites/news/NEWS_LARGE_FRONT_P.bmp, keeping the folder tree and the
    // letter case.
    QCOMPARE(originalCopyPath(root, nested), keptNested);
    // The kept copies are compared byte for byte: they must be the files as they were, not a
    // re-encoding of their pixels.
    QCOMPARE(readAll(keptTop), topOriginal);
    QCOMPARE(readAll(keptNested), nestedOriginal);

    // A second save replaces the files again, but the kept originals stay the files the export made.
    replaceWith(Qt::green);
    // After the green save the kept copies still hold the first bytes, so the red files the first
    // save wrote were never taken for originals.
    QCOMPARE(LoadPicture(top).pixel(5, 5), qRgb(0, 255, 0));
    QCOMPARE(readAll(keptTop), topOriginal);
    QCOMPARE(readAll(keptNested), nestedOriginal);
}

// "broken" picks how the second file is spoilt; "reason" is the text its error must contain.
void TestExportFolder::failureLeavesEveryFileAsItWas_data() {
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << "read-only"
                                    << "read-only";
    QTest::newRow("vanished file") << "missing"
                                   << "no longer there";
    QTest::newRow("folder in the way") << "folder"
                                       << "not a file";
}

// The first file is sound and the second broken: the save must throw for the second and leave no
// trace of the first's replacement, neither in the file nor as a kept original.
void TestExportFolder::failureLeavesEveryFileAsItWas() {
    QFETCH(QString, broken);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString first = root + QStringLiteral("/a/News_large_front_p.bmp");
    const QString second = root + QStringLiteral("/b/News_large_front_p.bmp");
    const QByteArray original = rle8Bitmap(ownSprite());
    writeFile(first, original);
    // "folder" puts a folder at the sprite's own path, "read-only" a file without write bits;
    // "missing" writes nothing there at all.
    if (broken == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(second));
    } else if (broken == QLatin1String("read-only")) {
        writeFile(second, original);
        QVERIFY(QFile::setPermissions(second, QFile::ReadOwner | QFile::ReadUser));
    }

    const std::vector<SpriteReplacement> replacements{{first, uniformSprite(Qt::red), root},
                                                      {second, uniformSprite(Qt::red), root}};
    try {
        replaceSpritesKeepingOriginals(replacements);
        // Reached only if the save returned; any row here must end in a PictureError.
        QFAIL("the broken file was written");
    } catch (const PictureError& error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        // The error must point at the broken second file, not at the first one that was listed
        // before it.
        QCOMPARE(error.path(), second);
    }
    // The first file must hold its original bytes, and no original of it may be kept, although it
    // comes first in the list.
    QCOMPARE(readAll(first), original);
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/tellura-originals/a/News_large_front_p.bmp")));
    // Only the read-only row has a second file whose bytes can be compared.
    if (broken == QLatin1String("read-only"))
        QCOMPARE(readAll(second), original);
}

// Three rows: every put-back works; the first file's put-back fails; or it fails after something
// else wrote into that file.
void TestExportFolder::failedPutBackSaysWhichFileIsInWhichState_data() {
    QTest::addColumn<bool>("firstPutBack");  // whether putting the first file back works
    QTest::addColumn<bool>("firstSpoilt");   // whether something else writes into the first file meanwhile
    QTest::addColumn<QStringList>("states"); // what the message says of each file, in order
    // No states are listed here, so the loop over them checks nothing and the message must instead
    // say that no file was changed.
    QTest::newRow("every file put back") << true << false << QStringList();
    // The first file keeps the red sprite, the second is restored, and the third was never touched
    // because its own commit is what failed.
    QTest::newRow("the first not put back")
        << false << false << QStringList{"holds the new sprite", "was put back", "was not changed"};
    QTest::newRow("the first neither") << false << true
                                       << QStringList{"holds neither", "was put back", "was not changed"};
}

// The third file cannot take its place after the first two have: they are put back. When one cannot be, the save
// says which file holds what, and keeps every original.
void TestExportFolder::failedPutBackSaysWhichFileIsInWhichState() {
    QFETCH(bool, firstPutBack);
    QFETCH(bool, firstSpoilt);
    QFETCH(QStringList, states);
    QTemporaryDir dir;
    const QString root = dir.path();
    // Three files with one name in folders a, b and c, replaced in that order.
    const QStringList names{"a/News_large_front_p.bmp", "b/News_large_front_p.bmp", "c/News_large_front_p.bmp"};
    std::vector<SpriteReplacement> replacements;
    QList<QByteArray> originals;
    for (int i = 0; i < names.size(); ++i) {
        // Hues 0, 40 and 80 give three different originals, so each comparison below can tell the
        // files apart.
        originals << encodeBitmap(uniformSprite(QColor::fromHsv(40 * i, 200, 200)), BitmapDepth::Rgb24);
        writeFile(dir.filePath(names[i]), originals.last());
        replacements.push_back({dir.filePath(names[i]), uniformSprite(Qt::red), root});
    }
    // The hook is asked for each file index and phase and may return a fault to inject: the step
    // that fails and an errno value. File 2 fails at Commit, after files 0 and 1 have taken their
    // places and so must be put back; file 0 may then fail its put-back too.
    const detail::ReplaceFaults faults = [&](std::size_t file, detail::ReplacePhase phase) {
        std::optional<detail::ReplaceFault> fault;
        if (file == 2 && phase == detail::ReplacePhase::Commit)
            fault = detail::ReplaceFault{detail::ReplaceStep::Replace, EACCES};
        if (file == 0 && phase == detail::ReplacePhase::PutBack && !firstPutBack) {
            // Writing "spoilt" from inside the hook, during the put-back of file 0, makes that
            // file hold neither its original nor the new sprite.
            if (firstSpoilt)
                writeFile(dir.filePath(names[0]), "spoilt");
            fault = detail::ReplaceFault{detail::ReplaceStep::Replace, EIO};
        }
        return fault;
    };
    try {
        // This overload also takes the bitmap depth and the fault hook; the one used elsewhere
        // takes only the replacements.
        detail::replaceSpritesKeepingOriginals(replacements, BitmapDepth::Indexed8, faults);
        QFAIL("the save did not fail");
    } catch (const PictureError& error) {
        const QString message = error.message();
        // In every row the error names the third file, whose commit failed first, even when a
        // put-back failed after it.
        QCOMPARE(error.path(), dir.filePath(names[2]));
        for (int i = 0; i < states.size(); ++i) {
            // Names are quoted in curly quotes with native separators, e.g.
            // “a\News_large_front_p.bmp” on Windows.
            const QString file = QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(names[i]));
            // The quoted name, then any text without ';' or '.', then the state: each state must
            // follow its own file's name within the same clause, so one file's state cannot be
            // credited to another.
            QVERIFY2(QRegularExpression(QRegularExpression::escape(file) + QStringLiteral("[^;.]*") +
                                        QRegularExpression::escape(states[i]))
                         .match(message)
                         .hasMatch(),
                     qPrintable(message));
        }
        // "No file was changed" must appear exactly when every put-back worked, and not otherwise.
        QCOMPARE(message.contains(QStringLiteral("No file was changed")), firstPutBack);
        // When a file could not be restored, the message must point the user to the kept
        // originals.
        if (!firstPutBack)
            QVERIFY2(message.contains(QStringLiteral("tellura-originals")), qPrintable(message));
    }
    // The second file was put back and the third never changed, so both hold their originals in
    // every row.
    QCOMPARE(readAll(dir.filePath(names[1])), originals[1]);
    QCOMPARE(readAll(dir.filePath(names[2])), originals[2]);
    // When every put-back worked, no kept original may remain, just as before the save.
    if (firstPutBack) {
        QCOMPARE(readAll(dir.filePath(names[0])), originals[0]);
        for (const QString& name : names) // as before the save
            QVERIFY(!QFileInfo::exists(originalCopyPath(root, dir.filePath(name))));
    } else {
        // Every original is kept: the first file's own above all.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(readAll(originalCopyPath(root, dir.filePath(names[i]))), originals[i]);
    }
}

// Each row lays out entries in the export folder that stand where the original or the state file
// must go, and gives the entry the message must name and why it is refused.
void TestExportFolder::originalIsKeptOnlyInARealFile_data() {
    QTest::addColumn<QStringList>("layout"); // in the export folder, as makeEntries takes it
    QTest::addColumn<QString>("file");       // the sprite replaced, relative to the export folder
    QTest::addColumn<QString>("shown");      // the entry the message names
    QTest::addColumn<QString>("reason");

    // The export folder is "export"; beside it lies "outside", with "existing.bmp" in it.
    const QString top = QStringLiteral("News_large_front_p.bmp");
    const QString kept = QStringLiteral("tellura-originals/News_large_front_p.bmp");
    const QString link = QStringLiteral("is a link");
#ifdef Q_OS_UNIX
    // The original's place is export/tellura-originals, so ../../outside reaches the "outside"
    // folder beside the export folder; planted.bmp does not exist there, and writing through the
    // link would create it.
    QTest::newRow("a link to nothing where the original goes")
        << QStringList{kept + " -> ../../outside/planted.bmp"} << top << kept << link;
    QTest::newRow("a link to a file where the original goes")
        << QStringList{kept + " -> ../../outside/existing.bmp"} << top << kept << link;
    // From the export folder ../outside is that same "outside" folder, so the whole originals
    // folder would lead out.
    QTest::newRow("the originals folder a link")
        << QStringList{"tellura-originals -> ../outside"} << top << "tellura-originals" << link;
    QTest::newRow("the originals folder a link to nothing")
        << QStringList{"tellura-originals -> ../outside/gone"} << top << "tellura-originals" << link;
    // The sprite lies in News/, so its original goes into tellura-originals/News, which here is a
    // link one level down.
    QTest::newRow("a folder in the originals a link")
        << QStringList{"tellura-originals/News -> ../../outside"} << "News/News_large_front_p.bmp"
        << "tellura-originals/News" << link;
    // The test makes the pipe itself with mkfifo; the " |pipe" suffix is only its own marker.
    QTest::newRow("a named pipe where the original goes")
        << QStringList{kept + " |pipe"} << top << kept << "is not a file";
#endif
    // A trailing slash makes a folder, a case that needs no links and so runs on every platform.
    QTest::newRow("a folder where the original goes") << QStringList{kept + "/"} << top << kept << "is not a file";
#ifdef Q_OS_UNIX
    QTest::newRow("the state file a link to nothing")
        << QStringList{"tellura-state.json -> ../outside/state.json"} << top << "tellura-state.json" << link;
#endif
    QTest::newRow("a folder where the state file goes")
        << QStringList{"tellura-state.json/"} << top << "tellura-state.json"
        << "is not a file";
    // A plain file named like the originals folder must be refused as not a folder.
    QTest::newRow("a file where the originals folder goes")
        << QStringList{"tellura-originals"} << top << "tellura-originals"
        << "is not a folder";
}

// A folder from someone else may hold links where the originals go: an original written through one would land
// wherever it points, and one counted as kept would leave the file replaced with its original nowhere.
void TestExportFolder::originalIsKeptOnlyInARealFile() {
    QFETCH(QStringList, layout);
    QFETCH(QString, file);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The export folder is a sub-folder, so that "outside" can lie beside it inside the same
    // temporary folder.
    const QString root = dir.filePath(QStringLiteral("export"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    // "outside/existing.bmp" holds the bytes "outside", compared again at the end to prove nothing
    // was written through a link.
    writeFile(outside + QStringLiteral("/existing.bmp"), "outside");
    const QString path = QDir(root).filePath(file);
    const QByteArray original = rle8Bitmap(ownSprite());
    writeFile(path, original);
    for (const QString& entry : layout) {
#ifdef Q_OS_UNIX
        // chopped(6) removes the six characters " |pipe", leaving the pipe's path relative to the
        // export folder.
        if (entry.endsWith(QStringLiteral(" |pipe"))) {
            const QString pipe = QDir(root).filePath(entry.chopped(6));
            QVERIFY(QDir().mkpath(QFileInfo(pipe).absolutePath()));
            // mkfifo returns 0 on success; mode 0600 gives only the owner read and write.
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            continue;
        }
#endif
        // Every other entry is made by makeEntries, which must report success.
        QVERIFY(makeEntries(root, {entry}));
    }

    const std::vector<SpriteReplacement> replacements{{path, uniformSprite(Qt::red), root}};
    try {
        replaceSpritesKeepingOriginals(replacements);
        QFAIL("the file was replaced");
    } catch (const PictureError& error) {
        // error.path() is the sprite's own path, while the message names the offending entry
        // relative to the export folder.
        QCOMPARE(error.path(), path);
        QVERIFY2(error.message().contains(QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(shown))),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    // The sprite must hold its original bytes, so no replacement went ahead without a kept
    // original.
    QCOMPARE(readAll(path), original);
    // Hidden entries are listed too: the folder must still hold existing.bmp alone, with nothing
    // planted beside it.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"existing.bmp"});
    QCOMPARE(readAll(outside + QStringLiteral("/existing.bmp")), QByteArray("outside"));
}

// Three rows are asked for: News with two files, Sports with one in a/b, and Horror with none.
void TestExportFolder::folderNotesEachRowsFiles() {
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/News_large_front_p.bmp"), rle8Bitmap(ownSprite()));
    writeFile(root + QStringLiteral("/news/NEWS_LARGE_FRONT_P.BMP"), rle8Bitmap(ownSprite()));
    writeFile(root + QStringLiteral("/a/b/sports_large_front_p.bmp"), rle8Bitmap(ownSprite()));

    // The root is given as ".../a/..", which the folder cleans to the plain root, as the next
    // comparison requires.
    const ExportFolder folder(root + QStringLiteral("/a/.."),
                              {QStringLiteral("News_large_front_p.bmp"), QStringLiteral("Sports_large_front_p.bmp"),
                               QStringLiteral("Horror_large_front_p.bmp")});
    QCOMPARE(folder.root(), QDir::cleanPath(root));
    QCOMPARE(folder.rowCount(), std::size_t(3));
    // The top file comes first and the one in news/ second, in its own letter case.
    QCOMPARE(folder.files(0).size(), std::size_t(2));
    QCOMPARE(folder.files(0)[1].path, root + QStringLiteral("/news/NEWS_LARGE_FRONT_P.BMP"));
    // The note gives the count, then each file's folder, "top" standing for the export folder
    // itself.
    QCOMPARE(folder.note(0), QStringLiteral("2 files (top, news)"));
    QCOMPARE(folder.note(1), QDir::toNativeSeparators(QStringLiteral("1 file (a/b)")));
    QCOMPARE(folder.note(2), QStringLiteral("none found"));
    // details() gives each file's full path with native separators.
    QCOMPARE(folder.details(1), QDir::toNativeSeparators(root + QStringLiteral("/a/b/sports_large_front_p.bmp")));
    // No row counts as saved before any save.
    QVERIFY(!folder.isSaved(0));
}

// Links are made only on Unix; elsewhere QSKIP in the data function skips the whole test.
void TestExportFolder::foundByNameNeverThroughALinkOut_data() {
    QTest::addColumn<QString>("link"); // as makeEntries takes it, in the export folder
    QTest::addColumn<QString>("reason");
#ifdef Q_OS_UNIX
    // From export/news, ../../outside/sprite.bmp reaches the sprite written beside the export
    // folder.
    QTest::newRow("a link to a bitmap outside") << "news/News_large_front_p.bmp -> ../../outside/sprite.bmp"
                                                << "outside the export folder";
    // From export/news, ../tellura-originals/News_large_front_p.bmp reaches a kept original inside
    // the export folder.
    QTest::newRow("a link to the kept originals")
        << "news/News_large_front_p.bmp -> ../tellura-originals/News_large_front_p.bmp"
        << "where Tellura! keeps the original files";
    // The link points at its own name in its own folder, so resolving it never ends.
    QTest::newRow("a link in a loop") << "news/News_large_front_p.bmp -> News_large_front_p.bmp"
                                      << "a loop of links";
#else
    QSKIP("links are made on Unix only");
#endif
}

// Without a description, a row has every file of its name; one that is a link leading out of the export folder is
// not replaced, as a described one is not.
void TestExportFolder::foundByNameNeverThroughALinkOut() {
    QFETCH(QString, link);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("export"));
    const QString outside = dir.filePath(QStringLiteral("outside/sprite.bmp"));
    const QByteArray original = rle8Bitmap(ownSprite());
    // The outside sprite, the top file and the kept original all start with the same bytes, so any
    // write to one of them shows as a change.
    writeFile(outside, original);
    writeFile(root + QStringLiteral("/News_large_front_p.bmp"), original);
    writeFile(root + QStringLiteral("/tellura-originals/News_large_front_p.bmp"), original);
    QVERIFY(makeEntries(root, {link}));

    ExportFolder folder(root, {QStringLiteral("News_large_front_p.bmp")});
    try {
        // The composer gets each file and its exported sprite and returns the sprite to save; here
        // every file would turn red.
        folder.save(0, [](const ExportedFile&, const QImage&) { return uniformSprite(Qt::red); });
        QFAIL("the row was saved");
    } catch (const PictureError& error) {
        // The error names the link in news/, and the whole row is refused even though the top file
        // is an ordinary file.
        QCOMPARE(error.path(), root + QStringLiteral("/news/News_large_front_p.bmp"));
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(QStringLiteral("news/News_large_front_p.bmp"))),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    // The row is not saved and all three files keep their bytes, the top file included: a row is
    // written whole or not at all.
    QVERIFY(!folder.isSaved(0));
    QCOMPARE(readAll(outside), original);
    QCOMPARE(readAll(root + QStringLiteral("/News_large_front_p.bmp")), original);
    QCOMPARE(readAll(root + QStringLiteral("/tellura-originals/News_large_front_p.bmp")), original);
}

// A missing path, an existing file and an empty path must all be refused as not a folder.
void TestExportFolder::folderThatIsNotOneIsRefused_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a file") << "file.bmp";
    QTest::newRow("no name") << "";
}

void TestExportFolder::folderThatIsNotOneIsRefused() {
    QFETCH(QString, relative);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("file.bmp")), rle8Bitmap(ownSprite()));
    // An empty relative name becomes an empty path, so this row tests no path at all rather than
    // the temporary folder.
    const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
    try {
        // The constructor itself must throw; QFAIL is reached only if it did not.
        ExportFolder folder(path, {QStringLiteral("News_large_front_p.bmp")});
        QFAIL("a folder that is not one was attached");
    } catch (const PictureError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("not a folder")), qPrintable(error.message()));
    }
}

// Two files of one row: the RLE sprite at the top and a blue 24-bit one in old/, each composed on
// its own exported pixels.
void TestExportFolder::folderSavesARowOnItsOwnSprites() {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString first = root + QStringLiteral("/News_large_front_p.bmp");
    const QString second = root + QStringLiteral("/old/news_large_front_p.bmp");
    const QByteArray firstOriginal = rle8Bitmap(ownSprite());
    writeFile(first, firstOriginal);
    writeFile(second, encodeBitmap(uniformSprite(Qt::blue), BitmapDepth::Rgb24));
    ExportFolder folder(root, {QStringLiteral("News_large_front_p.bmp")});

    // Each file is composed on its own sprite: here, its top-left pixel is kept and the rest painted red.
    const auto paintRed = [](const ExportedFile&, const QImage& exported) {
        QImage sprite = uniformSprite(Qt::red);
        sprite.setPixel(0, 0, exported.pixel(0, 0));
        return sprite;
    };
    // The report lists every file written, relative to the export folder and with native
    // separators.
    const QString report = folder.save(0, paintRed);
    QCOMPARE(report, QStringLiteral("Saved 2 files in the export folder: News_large_front_p.bmp, %1.")
                         .arg(QDir::toNativeSeparators(QStringLiteral("old/news_large_front_p.bmp"))));
    QVERIFY(folder.isSaved(0));
    // The top-left pixel keeps each file's own colour, yellow on the first and blue on the second,
    // so each was composed on its own sprite.
    QCOMPARE(LoadPicture(first).pixel(0, 0), qRgb(255, 255, 0));
    QCOMPARE(LoadPicture(second).pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(LoadPicture(second).pixel(5, 5), qRgb(255, 0, 0));
    // The first save keeps the RLE bytes as they were exported.
    QCOMPARE(readAll(root + QStringLiteral("/tellura-originals/News_large_front_p.bmp")), firstOriginal);

    // A later save starts again from the sprite as it was exported, not from the one Tellura! wrote.
    const auto keepExported = [](const ExportedFile&, const QImage& exported) { return exported; };
    // Returning the exported sprite unchanged must give back ownSprite, not the red file the first
    // save wrote, and the kept bytes stay as they were.
    folder.save(0, keepExported);
    QCOMPARE(LoadPicture(first).convertToFormat(QImage::Format_RGB32),
             ownSprite().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(readAll(root + QStringLiteral("/tellura-originals/News_large_front_p.bmp")), firstOriginal);
}

// The second file of the row is only 136 × 200, so the row must be refused before either file is
// touched.
void TestExportFolder::folderSaveThatFailsChangesNothing() {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray original = rle8Bitmap(ownSprite());
    const QString good = root + QStringLiteral("/a/News_large_front_p.bmp");
    const QString bad = root + QStringLiteral("/b/News_large_front_p.bmp");
    writeFile(good, original);
    // ownSprite's loop stops at the image's height, so a 200-row sprite gets only part of the
    // television.
    writeFile(bad, rle8Bitmap(ownSprite(QSize(136, 200))));
    ExportFolder folder(root, {QStringLiteral("News_large_front_p.bmp")});
    try {
        folder.save(0, [](const ExportedFile&, const QImage&) { return uniformSprite(Qt::red); });
        QFAIL("a file that is not a sprite was written over");
    } catch (const PictureError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("136 \u00d7 200")), qPrintable(error.message()));
        QCOMPARE(error.path(), bad);
    }
    QVERIFY(!folder.isSaved(0));
    QCOMPARE(readAll(good), original);
    // Not even the originals folder may exist after the refused save.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/tellura-originals")));
}

namespace {

// A television's News sprite as the object tool exports it with "All Zooms": the front view (rot 0) and the back view
// (rot 2) in every zoom, each in its sub-folder, named with Windows separators.
ExportSprite newsSprite(const QString& folder = QStringLiteral("News")) {
    // Frames are pushed zoom by zoom, front then back: index 0 large front, 1 large back, 2 medium
    // front, 3 medium back, 4 small front, 5 small back; the tests below pick frames 2 and 4 by
    // these indices.
    ExportSprite news{QStringLiteral("News"), {}};
    for (int zoom = 0; zoom < 3; ++zoom) {
        for (const auto& [rotation, view] : {std::pair{0, "front"}, std::pair{2, "back"}}) {
            news.frames.push_back(
                exportFrame(zoom, rotation,
                            QStringLiteral("%1\\News_%2_%3_p.bmp").arg(folder, zoomWord(zoom), QLatin1String(view))));
        }
    }
    return news;
}

// Makes each path relative to the root, so expected lists do not depend on where the temporary
// folder lies.
QStringList relativePaths(const QString& root, const std::vector<ExportedFile>& files) {
    QStringList paths;
    for (const ExportedFile& file : files)
        paths << QDir(root).relativeFilePath(file.path);
    return paths;
}

} // namespace

void TestExportFolder::describedRowHasEveryZoomOfItsView() {
    QTemporaryDir dir;
    const QString root = dir.path();
    // frames[2] is the medium front frame (zoom 1, rotation 0), now stored on disk in upper case.
    ExportSprite news = newsSprite();
    // The file of the medium front frame is on disk in another letter case than the description writes.
    news.frames[2].channels[0].diskName = QStringLiteral("News/NEWS_MEDIUM_FRONT_P.BMP");
    // writeExport returns the path of the description it wrote; an empty path means it failed.
    QVERIFY(!writeExport(root + QStringLiteral("/export"), QStringLiteral("MyTV"), {news}).isEmpty());
    // A stray copy of the large file elsewhere: an old export without a description.
    writeFile(root + QStringLiteral("/old/News_large_front_p.bmp"), rle8Bitmap(ownSprite()));

    // The row's name is asked in yet another letter case and still matches the described files.
    const ExportFolder folder(root,
                              {QStringLiteral("news_LARGE_front_p.bmp"), QStringLiteral("Sports_large_front_p.bmp")});
    const std::vector<ExportedFile>& files = folder.files(0);
    // One file per zoom of the front view, large first, with the medium file in its upper-case
    // disk name.
    QCOMPARE(relativePaths(root, files),
             QStringList({"export/News/News_large_front_p.bmp", "export/News/NEWS_MEDIUM_FRONT_P.BMP",
                          "export/News/News_small_front_p.bmp"}));
    QCOMPARE(files[1].zoom, 1);
    QCOMPARE(files[2].zoom, 2);
    // Each described file carries the object named in its description, here "MyTV".
    QCOMPARE(files[0].object, QStringLiteral("MyTV"));
    // With a second argument of 2, the row yields a single file.
    QCOMPARE(folder.files(0, 2).size(), std::size_t(1));
    // A row no description names is found by its name, as in an export without one.
    QVERIFY(folder.files(1).empty());
}

// Each object gets an export of the News sprite in a folder of its own name; "smallMissing" leaves
// out the small front bitmap.
void TestExportFolder::describedRowNotes_data() {
    QTest::addColumn<QStringList>("objects"); // each object's name; its export goes into a folder of that name
    QTest::addColumn<bool>("smallMissing");
    QTest::addColumn<QString>("note");
    QTest::newRow("one object, every zoom") << QStringList{"MyTV"} << false << "MyTV: large, medium, small";
    // A zoom without a file is named in parentheses after the ones present.
    QTest::newRow("a zoom missing") << QStringList{"MyTV"} << true << "MyTV: large, medium (small missing)";
    // "Copy" comes before "MyTV" in the note although MyTV was exported first.
    QTest::newRow("two objects") << QStringList{"MyTV", "Copy"} << false
                                 << "Copy: large, medium, small; MyTV: large, medium, small";
}

void TestExportFolder::describedRowNotes() {
    QFETCH(QStringList, objects);
    QFETCH(bool, smallMissing);
    QFETCH(QString, note);
    QTemporaryDir dir;
    for (const QString& object : objects) {
        ExportSprite news = newsSprite();
        // frames[4] is the small front frame (zoom 2, rotation 0); an empty bitmap leaves its file
        // off the disk.
        if (smallMissing)
            news.frames[4].channels[0].bitmap = QImage();
        QVERIFY(!writeExport(dir.filePath(object), object, {news}).isEmpty());
    }
    const ExportFolder folder(dir.path(), {QStringLiteral("News_large_front_p.bmp")});
    QCOMPARE(folder.note(0), note);
    // The details list each zoom by name, starting with "large: ".
    QVERIFY(folder.details(0).contains(QStringLiteral("large: ")));
}

void TestExportFolder::describedFileMissingIsRefusedOnSave() {
    QTemporaryDir dir;
    ExportSprite news = newsSprite();
    news.frames[4].channels[0].bitmap = QImage(); // the small front frame is not on disk
    // The description's path is kept, since the error must name it.
    const QString xml = writeExport(dir.filePath(QStringLiteral("export")), QStringLiteral("MyTV"), {news});
    const QString large = dir.filePath(QStringLiteral("export/News/News_large_front_p.bmp"));
    const QByteArray before = readAll(large);
    ExportFolder folder(dir.path(), {QStringLiteral("News_large_front_p.bmp")});
    try {
        // Even a composer that changes nothing is refused, because one described file is missing.
        folder.save(0, [](const ExportedFile&, const QImage& exported) { return exported; });
        QFAIL("a row with a missing file was saved");
    } catch (const PictureError& error) {
        // The description by its path in the export folder.
        QVERIFY2(error.message().contains(
                     QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(QStringLiteral("export/MyTV.xml")))),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("News_small_front_p.bmp")), qPrintable(error.message()));
        // error.path() is the description, not the bitmap it names that is missing.
        QCOMPARE(error.path(), xml);
    }
    // The large file is unchanged and no originals folder was made, so nothing was written before
    // the refusal.
    QCOMPARE(readAll(large), before);
    QVERIFY(!QFileInfo::exists(dir.filePath(kOriginalsFolder)));
}

void TestExportFolder::damagedDescriptionIsReportedAndSkipped_data() {
    QTest::addColumn<QByteArray>("damaged"); // at "unrelated/Broken.xml"
    QTest::addColumn<QString>("reason");
    // A well-formed description of an object "Broken" with one Sports frame, which each row then
    // damages.
    const QByteArray tool = exportDescriptionXml(
        QStringLiteral("Broken"),
        {{QStringLiteral("Sports"), {exportFrame(0, 0, QStringLiteral("Sports_large_front_p.bmp"))}}});
    // Keeping only the text before "<sprites" leaves the XML unclosed.
    QTest::newRow("cut short") << tool.left(tool.indexOf("<sprites")) << "not well-formed";
    // Two "..\" steps lead the Sports file's name out of the export folder.
    QTest::newRow("a name leading out") << QByteArray(tool).replace("Sports_large", "..\\..\\Sports_large")
                                        << "outside the export folder";
    // A name on a drive letter must be refused, and the message must show the drive.
    QTest::newRow("on a drive") << QByteArray(tool).replace("Sports_large", "C:\\Windows\\Sports_large") << "C:";
}

// A description that cannot be used no longer refuses the folder: it is reported, and every row a readable
// description names is saved. A row that none names is refused, since the damaged one may name it: its files found by
// name alone might be a backup's, or the large zoom only.
void TestExportFolder::damagedDescriptionIsReportedAndSkipped() {
    QFETCH(QByteArray, damaged);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString root = dir.path();
    // The readable MyTV description names the News sprite; the damaged one, under unrelated/,
    // would name Sports.
    QVERIFY(!writeExport(root, QStringLiteral("MyTV"), {newsSprite()}).isEmpty());
    const QString broken = dir.filePath(QStringLiteral("unrelated/Broken.xml"));
    QVERIFY(writeTestFile(broken, damaged));
    // A Sports file the damaged description might name, found only by its file name.
    const QString sports = dir.filePath(QStringLiteral("Sports_large_front_p.bmp"));
    const QByteArray original = rle8Bitmap(ownSprite());
    writeFile(sports, original);

    ExportFolder folder(root, {QStringLiteral("News_large_front_p.bmp"), QStringLiteral("Sports_large_front_p.bmp")});
    const QString shown =
        QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(QStringLiteral("unrelated/Broken.xml")));
    // The folder opens anyway and reports exactly one problem, naming the damaged description as
    // the user sees it.
    QCOMPARE(folder.problems().size(), 1);
    QVERIFY2(folder.problems().first().startsWith(QStringLiteral("Cannot use the export description %1").arg(shown)),
             qPrintable(folder.problems().first()));
    QVERIFY2(folder.problems().first().contains(reason), qPrintable(folder.problems().first()));

    const auto red = [](const ExportedFile& file, const QImage&) {
        return uniformSprite(Qt::red, spriteSizeAt(file.zoom));
    };
    // The News row is described by the readable MyTV.xml, so it is not refused and saves its three
    // front zooms.
    QVERIFY(folder.refusal(0).isEmpty());
    QVERIFY(folder.save(0, red).startsWith(QStringLiteral("Saved 3 files")));
    // The Sports row is refused before any save, and saving it throws with the damaged
    // description's path.
    QVERIFY(!folder.refusal(1).isEmpty());
    try {
        folder.save(1, red);
        QFAIL("a row no readable description names was saved beside a damaged one");
    } catch (const PictureError& error) {
        QCOMPARE(error.path(), broken);
        QVERIFY2(error.message().contains(shown), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("Sports_large_front_p.bmp")), qPrintable(error.message()));
    }
    // The Sports file keeps its bytes, and its row is not counted as saved.
    QCOMPARE(readAll(sports), original);
    QVERIFY(!folder.isSaved(1));
}

// A backup of the export in a sub-folder describes the same object again: it is not a second object, and its files
// are left alone, as the note says.
void TestExportFolder::backupCopyIsNotASecondObject() {
    QTemporaryDir dir;
    const QString root = dir.path();
    // The backup export is written first, then the real one at the root.
    QVERIFY(!writeExport(dir.filePath(QStringLiteral("backup")), QStringLiteral("MyTV"), {newsSprite()}).isEmpty());
    QVERIFY(!writeExport(root, QStringLiteral("MyTV"), {newsSprite()}).isEmpty());
    // A second backup whose own sprite names only the back view, and whose files the search by name would find.
    QVERIFY(!writeExport(dir.filePath(QStringLiteral("old/deeper")), QStringLiteral("MyTV"),
                         {{QStringLiteral("News"), {exportFrame(0, 2, QStringLiteral("Sports_large_front_p.bmp"))}}})
                 .isEmpty());
    const QString backupLarge = dir.filePath(QStringLiteral("backup/News/News_large_front_p.bmp"));
    const QByteArray before = readAll(backupLarge);

    // Only the root's own three front files belong to the News row; the backup's are not in it.
    ExportFolder folder(root, {QStringLiteral("News_large_front_p.bmp"), QStringLiteral("Sports_large_front_p.bmp")});
    QCOMPARE(
        relativePaths(root, folder.files(0)),
        QStringList({"News/News_large_front_p.bmp", "News/News_medium_front_p.bmp", "News/News_small_front_p.bmp"}));
    // The note names each other description of MyTV that is left alone, with native separators.
    QCOMPARE(folder.note(0), QStringLiteral("MyTV: large, medium, small; left alone: %1, %2")
                                 .arg(QDir::toNativeSeparators(QStringLiteral("backup/MyTV.xml")),
                                      QDir::toNativeSeparators(QStringLiteral("old/deeper/MyTV.xml"))));
    QVERIFY(folder.problems().isEmpty());
    // The copy's files are not found by their name either.
    QVERIFY(folder.files(1).empty());

    folder.save(
        0, [](const ExportedFile& file, const QImage&) { return uniformSprite(Qt::red, spriteSizeAt(file.zoom)); });
    // The backup's large file keeps its bytes while the root's one turns red.
    QCOMPARE(readAll(backupLarge), before);
    QCOMPARE(LoadPicture(dir.filePath(QStringLiteral("News/News_large_front_p.bmp"))).pixel(5, 5), qRgb(255, 0, 0));
}

void TestExportFolder::describedSaveWritesEveryZoomOnItsOwnPixels() {
    QTemporaryDir dir;
    QVERIFY(!writeExport(dir.path(), QStringLiteral("MyTV"), {newsSprite()}).isEmpty());
    // The back view belongs to another row, so its bytes must stay as they were.
    const QString back = dir.filePath(QStringLiteral("News/News_large_back_p.bmp"));
    const QByteArray backBefore = readAll(back);
    ExportFolder folder(dir.path(), {QStringLiteral("News_large_front_p.bmp")});

    // Each zoom gets its own sprite: here its top-left pixel keeps the exported colour and the rest turns red.
    QList<int> zooms;
    QList<QSize> sizes;
    // The composer records each file's zoom and the size of the sprite it is given, and keeps that
    // sprite's top-left pixel.
    const QString report = folder.save(0, [&](const ExportedFile& file, const QImage& exported) {
        zooms << file.zoom;
        sizes << exported.size();
        QImage sprite = uniformSprite(Qt::red, exported.size());
        sprite.setPixel(0, 0, exported.pixel(0, 0));
        return sprite;
    });
    // The composer is called once per zoom, in order 0, 1, 2, each with a sprite of that zoom's
    // size.
    QCOMPARE(zooms, QList<int>({0, 1, 2}));
    QCOMPARE(sizes, QList<QSize>({spriteSizeAt(0), spriteSizeAt(1), spriteSizeAt(2)}));
    QVERIFY2(report.startsWith(QStringLiteral("Saved 3 files")), qPrintable(report));
    for (int zoom = 0; zoom < 3; ++zoom) {
        const QString name = QStringLiteral("News/News_%1_front_p.bmp").arg(zoomWord(zoom));
        const QImage saved = LoadPicture(dir.filePath(name));
        QCOMPARE(saved.size(), spriteSizeAt(zoom));
        // Pixel (2, 2) is off the kept corner, so it shows the composer's red.
        QCOMPARE(saved.pixel(2, 2), qRgb(255, 0, 0));
        // Each zoom's original is kept at the same relative path under the originals folder.
        QVERIFY(QFileInfo::exists(dir.filePath(QString::fromLatin1(kOriginalsFolder) + QLatin1Char('/') + name)));
    }
    QCOMPARE(readAll(back), backBefore); // the other view is not the row's
}

// The medium bitmap is 68 × 192, so a place fits only if x + width ≤ 68 and y + height ≤ 192.
void TestExportFolder::describedFrameMustLieOnItsBitmap_data() {
    QTest::addColumn<QByteArray>("place"); // the medium front frame's place as the description gives it
    QTest::addColumn<bool>("saved");
    QTest::newRow("as exported") << QByteArray("x=\"0\" y=\"0\" width=\"68\" height=\"192\"") << true;
    // 4 + 60 = 64 ≤ 68 and 8 + 100 = 108 ≤ 192, so the frame lies inside its bitmap.
    QTest::newRow("inside its bitmap") << QByteArray("x=\"4\" y=\"8\" width=\"60\" height=\"100\"") << true;
    // With no place given the frame takes the whole bitmap, and the save goes ahead.
    QTest::newRow("no place") << QByteArray() << true;
    // 70 > 68: one column past the bitmap's edge.
    QTest::newRow("wider") << QByteArray("x=\"0\" y=\"0\" width=\"70\" height=\"192\"") << false;
    // 10 + 60 = 70 > 68: the right way, but moved off the bitmap.
    QTest::newRow("moved off") << QByteArray("x=\"10\" y=\"0\" width=\"60\" height=\"192\"") << false;
    QTest::newRow("the large frame's size") << QByteArray("x=\"0\" y=\"0\" width=\"136\" height=\"384\"") << false;
}

void TestExportFolder::describedFrameMustLieOnItsBitmap() {
    QFETCH(QByteArray, place);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString xml = writeExport(dir.path(), QStringLiteral("MyTV"), {newsSprite()});
    QByteArray description = readAll(xml);
    // This text must be present as writeExport wrote it, otherwise the replace below would change
    // nothing and every row would pass.
    const QByteArray exported = "zoom=\"1\" rot=\"0\" x=\"0\" y=\"0\" width=\"68\" height=\"192\"";
    QVERIFY(description.contains(exported));
    // An empty place leaves only the zoom and rotation attributes of the medium front frame.
    writeFile(xml, description.replace(exported, "zoom=\"1\" rot=\"0\" " + place));
    const QString medium = dir.filePath(QStringLiteral("News/News_medium_front_p.bmp"));
    const QByteArray before = readAll(medium);

    ExportFolder folder(dir.path(), {QStringLiteral("News_large_front_p.bmp")});
    const auto red = [](const ExportedFile& file, const QImage&) {
        return uniformSprite(Qt::red, spriteSizeAt(file.zoom));
    };
    if (saved) {
        QVERIFY(folder.save(0, red).startsWith(QStringLiteral("Saved 3 files")));
        return;
    }
    try {
        folder.save(0, red);
        QFAIL("a frame off its bitmap was painted");
    } catch (const PictureError& error) {
        // The error names the medium bitmap, and its message names both that file and the
        // description.
        QCOMPARE(error.path(), medium);
        QVERIFY2(error.message().contains(QStringLiteral("News_medium_front_p.bmp")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("MyTV.xml")), qPrintable(error.message()));
    }
    // A refused frame leaves the bitmap as it was and creates no originals folder.
    QCOMPARE(readAll(medium), before);
    QVERIFY(!QFileInfo::exists(dir.filePath(kOriginalsFolder)));
}

namespace {

/// ownSpriteAtZoom() recoloured, as a maker recolours an object before exporting it again.
QImage recolouredAtZoom(int zoom) {
    // Each palette entry keeps its green and flips red and blue, so (255, 255, 0) becomes (0, 255,
    // 255): the pixels keep their indices and only the colours change.
    QImage sprite = ownSpriteAtZoom(zoom);
    QList<QRgb> colours = sprite.colorTable();
    for (QRgb& colour : colours)
        colour = qRgb(255 - qRed(colour), qGreen(colour), 255 - qBlue(colour));
    sprite.setColorTable(colours);
    return sprite;
}

} // namespace

// The maker recolours the object and exports it again into the same folder: the next save paints on the new export,
// which becomes the original, and the first original is kept too.
void TestExportFolder::reExportBecomesTheNewOriginal() {
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(!writeExport(root, QStringLiteral("MyTV"), {newsSprite()}).isEmpty());
    const QString large = dir.filePath(QStringLiteral("News/News_large_front_p.bmp"));
    // The place where the row's large original is kept.
    const QString kept = originalCopyPath(root, large);
    // Where the first original must be moved once a new export takes its place.
    const QString earlier = dir.filePath(QStringLiteral("tellura-originals/News/News_large_front_p.earlier-1.bmp"));
    const QByteArray first = readAll(large);
    const auto cornerKept = [](const ExportedFile& file, const QImage& exported) {
        QImage sprite = uniformSprite(Qt::red, spriteSizeAt(file.zoom));
        sprite.setPixel(0, 0, exported.pixel(0, 0));
        return sprite;
    };
    // The folder stays attached all along, as in an editor.
    ExportFolder folder(root, {QStringLiteral("News_large_front_p.bmp")});
    folder.save(0, cornerKept);
    // The first save writes a state file at the root of the export folder.
    QVERIFY(QFileInfo(dir.filePath(QString::fromLatin1(kStateFileName))).isFile());

    ExportSprite news = newsSprite();
    // Every zoom of the new export is the recoloured version of its sprite.
    for (ExportFrame& frame : news.frames)
        frame.channels.front().bitmap = recolouredAtZoom(frame.zoom);
    QVERIFY(!writeExport(root, QStringLiteral("MyTV"), {news}).isEmpty());
    const QByteArray second = readAll(large);

    // Without being attached again, the folder gives the new export as the large file's sprite,
    // not the first original.
    QCOMPARE(folder.exportedSprite(folder.files(0).front()).convertToFormat(QImage::Format_RGB32),
             recolouredAtZoom(0).convertToFormat(QImage::Format_RGB32));
    const auto asExported = [](const ExportedFile&, const QImage& exported) { return exported; };
    // Composing on the exported sprite unchanged, the kept original becomes the second export and
    // the first moves to "earlier-1", which the report names.
    const QString report = folder.save(0, asExported);
    QCOMPARE(readAll(kept), second);
    QCOMPARE(readAll(earlier), first);
    QVERIFY2(report.contains(QDir::toNativeSeparators(QStringLiteral("News/News_large_front_p.earlier-1.bmp"))),
             qPrintable(report));
    QCOMPARE(LoadPicture(large).convertToFormat(QImage::Format_RGB32),
             recolouredAtZoom(0).convertToFormat(QImage::Format_RGB32));
    for (int zoom = 1; zoom < 3; ++zoom) {
        const QString name = QStringLiteral("News/News_%1_front_p.bmp").arg(zoomWord(zoom));
        QCOMPARE(LoadPicture(dir.filePath(name)).convertToFormat(QImage::Format_RGB32),
                 recolouredAtZoom(zoom).convertToFormat(QImage::Format_RGB32));
    }

    // What Tellura! wrote is its own: the next save paints on the new original again, and sets nothing more aside.
    folder.save(0, cornerKept);
    QCOMPARE(LoadPicture(large).pixel(0, 0), recolouredAtZoom(0).pixel(0, 0));
    QCOMPARE(readAll(kept), second);
    const QString secondEarlier =
        dir.filePath(QStringLiteral("tellura-originals/News/News_large_front_p.earlier-2.bmp"));
    QVERIFY(!QFileInfo::exists(secondEarlier));

    // Exported again unchanged, the file is its original once more: nothing new to keep.
    QVERIFY(!writeExport(root, QStringLiteral("MyTV"), {news}).isEmpty());
    QCOMPARE(readAll(large), second);
    folder.save(0, cornerKept);
    QCOMPARE(readAll(kept), second);
    QVERIFY(!QFileInfo::exists(secondEarlier));
}

// A folder an earlier Tellura! saved into has kept originals but no note of what was written. A file that differs from
// its kept original is taken for one Tellura! wrote, and painted on the kept original as before; but in case it is
// the maker's newer work it is kept too before it is replaced.
void TestExportFolder::unrecordedChangeIsKeptBeforeItIsReplaced() {
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(!writeExport(root, QStringLiteral("MyTV"), {newsSprite()}).isEmpty());
    const QString large = dir.filePath(QStringLiteral("News/News_large_front_p.bmp"));
    const QByteArray original = readAll(large);
    // A kept original written by hand, with no state file telling what was saved before.
    writeFile(originalCopyPath(root, large), original);
    // The file in the sprite's place now differs from its kept original.
    const QByteArray changed = rle8Bitmap(recolouredAtZoom(0));
    writeFile(large, changed);

    ExportFolder folder(root, {QStringLiteral("News_large_front_p.bmp")});
    // The kept original, not the changed file, is what the composer is given to paint on.
    QCOMPARE(folder.exportedSprite(folder.files(0).front()).convertToFormat(QImage::Format_RGB32),
             ownSprite().convertToFormat(QImage::Format_RGB32));
    const QString report = folder.save(0, [](const ExportedFile&, const QImage& exported) { return exported; });
    // The kept original stays; the changed file is set aside as "earlier-1", and the report says
    // so.
    QCOMPARE(readAll(originalCopyPath(root, large)), original);
    QCOMPARE(readAll(dir.filePath(QStringLiteral("tellura-originals/News/News_large_front_p.earlier-1.bmp"))), changed);
    QVERIFY2(report.contains(QStringLiteral("earlier-1")), qPrintable(report));
    QCOMPARE(LoadPicture(large).convertToFormat(QImage::Format_RGB32),
             ownSprite().convertToFormat(QImage::Format_RGB32));
}

// Runs the tests with no GUI application; the .moc include below is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(TestExportFolder)
#include "tst_exportfolder.moc"
