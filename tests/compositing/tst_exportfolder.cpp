// The export folder: finding the exported sprites anywhere in its tree, and replacing them all or none while keeping
// every original once.

#include "ExportFolder.h"
#include "PictureFiles.h"
#include "TestSprites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tellura;
using namespace tellura::testing;

namespace {

// Returns an empty array when the file cannot be opened, so a kept original that was never written
// compares unequal to the real bytes instead of stopping the test here.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so nested relative paths can be written in one call. A failed
// QVERIFY here records the failure and returns from this helper only; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Defaults to kSpriteSize, the size loadExportedSprite accepts. A 32-bit RGB image lets pixels be
// compared directly with qRgb values.
QImage uniformSprite(QColor colour, QSize size = kSpriteSize) {
    QImage sprite(size, QImage::Format_RGB32);
    sprite.fill(colour);
    return sprite;
}

} // namespace

// Each slot builds its own tree in a QTemporaryDir, so no test sees another's files.
class TestExportFolder : public QObject {
    Q_OBJECT
private slots:
    void findsByNameAnywhereIgnoringCase();
    void loadsExportedSprites_data();
    void loadsExportedSprites();
    void replacesAllAndKeepsOriginalsOnce();
    void failureLeavesEveryFileAsItWas_data();
    void failureLeavesEveryFileAsItWas();
    void folderNotesEachRowsFiles();
    void folderThatIsNotOneIsRefused_data();
    void folderThatIsNotOneIsRefused();
    void folderSavesARowOnItsOwnSprites();
    void folderSaveThatFailsChangesNothing();
};

// Seven files are written. Four should be found: the top-level file, the deep one, the upper-case
// one under b, and the one in tellura-originals-x. The Sports file has another name, the .bak file
// has a suffix, and tellura-originals holds kept copies.
void TestExportFolder::findsByNameAnywhereIgnoringCase() {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* relative :
         {"News_large_front_p.bmp", "b/NEWS_LARGE_FRONT_P.BMP", "a/deep/news_large_front_p.bmp",
          "a/Sports_large_front_p.bmp", "a/News_large_front_p.bmp.bak", "tellura-originals/News_large_front_p.bmp",
          "a/tellura-originals-x/news_large_front_p.bmp"})
        writeFile(root + QLatin1Char('/') + QLatin1String(relative), "x");

    // No Horror file exists, so its list is expected to be empty rather than left out.
    const std::vector<QString> names{QStringLiteral("News_large_front_p.bmp"),
                                     QStringLiteral("Horror_large_front_p.bmp")};
    const std::vector<QStringList> found = findExportedFiles(root, names);
    // One list comes back per requested name, in the order the names were given.
    QCOMPARE(found.size(), std::size_t(2));
    QStringList relative;
    for (const QString& path : found[0])
        relative << QDir(root).relativeFilePath(path);
    // In path order; the kept originals are never found again, but a folder that only starts like them is searched.
    QCOMPARE(relative, QStringList({"News_large_front_p.bmp", "a/deep/news_large_front_p.bmp",
                                    "a/tellura-originals-x/news_large_front_p.bmp", "b/NEWS_LARGE_FRONT_P.BMP"}));
    QVERIFY(found[1].isEmpty());
    // A root that does not exist gives empty lists rather than an exception.
    QVERIFY(findExportedFiles(root + QStringLiteral("/missing"), names)[0].isEmpty());
}

void TestExportFolder::loadsExportedSprites_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Otherwise the reason is a part of the error message that must appear, not the whole message.
    QTest::addColumn<QString>("reason"); // empty when the sprite loads
    QTest::newRow("RLE8 as exported") << rle8Bitmap(ownSprite()) << QString();
    QTest::newRow("uncompressed 8-bit") << encodeBitmap(ownSprite().convertToFormat(QImage::Format_RGB32)) << QString();
    QTest::newRow("wrong size") << encodeBitmap(uniformSprite(Qt::red, QSize(136, 383)))
                                << "it is 136 × 383 pixels, but a television sprite exported by The Sims "
                                   "Transmogrifier is 136 × 384 pixels.";
    // Bytes that are not a bitmap at all must raise an error.
    QTest::newRow("not a picture") << QByteArray("not a bitmap") << "not a picture";
    // A kilobyte that claims 16384 × 16384 pixels is refused from its header: decoding it first took seconds and a
    // gigabyte, or ran out of memory and said so instead of what is wrong with the file.
    QFile huge(QStringLiteral(TELLURA_TEST_DATA "/fuzz/rle-16384x16384.bmp"));
    // The fixture is read from the test data folder; if it cannot be opened, the data function
    // fails before any row is added.
    QVERIFY(huge.open(QIODevice::ReadOnly));
    // Only the start of the size message is matched. The expected size follows it, as in the row
    // above.
    QTest::newRow("1 KB claiming 16384 x 16384") << huge.readAll()
                                                 << "it is 16384 × 16384 pixels, but a television "
                                                    "sprite exported by The Sims Transmogrifier is";
}

// Each row writes its bytes under the exported name, so every error message can be checked for
// that file name.
void TestExportFolder::loadsExportedSprites() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("News_large_front_p.bmp"));
    writeFile(path, bytes);
    try {
        const QImage sprite = loadExportedSprite(path);
        // Reaching this line means no error was raised, which is right only for rows with no
        // reason.
        QVERIFY2(reason.isEmpty(), "loadExportedSprite did not raise");
        QCOMPARE(sprite.size(), kSpriteSize);
        // Alpha is masked off, so only the RGB value is compared: ownSprite's top-left pixel is
        // yellow.
        QCOMPARE(sprite.pixel(0, 0) & 0xffffff, 0xffff00u);
    } catch (const PictureError& error) {
        // An error on a row that should load fails here and shows the error's message.
        QVERIFY2(!reason.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("News_large_front_p.bmp")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
}

// There are two copies of one sprite, an RLE8 one at the top and a 24-bit one nested under a
// folder with a different case. Both are replaced in one call.
void TestExportFolder::replacesAllAndKeepsOriginalsOnce() {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString top = root + QStringLiteral("/News_large_front_p.bmp");
    const QString nested = root + QStringLiteral("/sprites/news/NEWS_LARGE_FRONT_P.bmp");
    const QByteArray topOriginal = rle8Bitmap(ownSprite());
    const QByteArray nestedOriginal = encodeBitmap(uniformSprite(Qt::blue), BitmapDepth::Rgb24);
    writeFile(top, topOriginal);
    writeFile(nested, nestedOriginal);

    // Each replacement carries the file to overwrite, its new image and the root that kept copies
    // are placed under.
    const auto replaceWith = [&](QColor colour) {
        const std::vector<SpriteReplacement> replacements{{top, uniformSprite(colour), root},
                                                          {nested, uniformSprite(colour), root}};
        replaceSpritesKeepingOriginals(replacements);
    };
    replaceWith(Qt::red);
    QCOMPARE(LoadPicture(top).pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(LoadPicture(nested).pixel(5, 5), qRgb(255, 0, 0));
    // Kept copies mirror each file's path relative to root under tellura-originals, keeping the
    // file name's case.
    const QString keptTop = root + QStringLiteral("/tellura-originals/News_large_front_p.bmp");
    const QString keptNested = root + QStringLiteral("/tellura-originals/sprites/news/NEWS_LARGE_FRONT_P.bmp");
    QCOMPARE(originalCopyPath(root, nested), keptNested);
    QCOMPARE(readAll(keptTop), topOriginal);
    QCOMPARE(readAll(keptNested), nestedOriginal);

    // A second save replaces the files again, but the kept originals stay the files the export made.
    replaceWith(Qt::green);
    QCOMPARE(LoadPicture(top).pixel(5, 5), qRgb(0, 255, 0));
    QCOMPARE(readAll(keptTop), topOriginal);
    QCOMPARE(readAll(keptNested), nestedOriginal);
}

// Each row breaks the second file a different way. The reason is a part of the error message that
// must appear.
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

// The first file is valid and comes first, so these checks show whether anything was written
// before the failure was found.
void TestExportFolder::failureLeavesEveryFileAsItWas() {
    QFETCH(QString, broken);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString first = root + QStringLiteral("/a/News_large_front_p.bmp");
    const QString second = root + QStringLiteral("/b/News_large_front_p.bmp");
    const QByteArray original = rle8Bitmap(ownSprite());
    writeFile(first, original);
    // A directory is made at the file's own path, so the target exists but is not a file. In the
    // "missing" row the second file is simply never written.
    if (broken == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(second));
    } else if (broken == QLatin1String("read-only")) {
        writeFile(second, original);
        // The file gets read permission only, so it cannot be opened for writing.
        QVERIFY(QFile::setPermissions(second, QFile::ReadOwner | QFile::ReadUser));
    }

    const std::vector<SpriteReplacement> replacements{{first, uniformSprite(Qt::red), root},
                                                      {second, uniformSprite(Qt::red), root}};
    try {
        replaceSpritesKeepingOriginals(replacements);
        // Reaching this line means the broken replacement went through without raising.
        QFAIL("the broken file was written");
    } catch (const PictureError& error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        // The error must name the file that broke, not the first one in the list.
        QCOMPARE(error.path(), second);
    }
    // All or nothing: the first file keeps its bytes, and no kept copy of it is left behind.
    QCOMPARE(readAll(first), original);
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/tellura-originals/a/News_large_front_p.bmp")));
    // Only the read-only file existed before, so only it can be compared afterwards.
    if (broken == QLatin1String("read-only"))
        QCOMPARE(readAll(second), original);
}

// Three names are asked for: News has two files, Sports has one nested file written in lower case,
// and Horror has none.
void TestExportFolder::folderNotesEachRowsFiles() {
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/News_large_front_p.bmp"), rle8Bitmap(ownSprite()));
    writeFile(root + QStringLiteral("/news/NEWS_LARGE_FRONT_P.BMP"), rle8Bitmap(ownSprite()));
    writeFile(root + QStringLiteral("/a/b/sports_large_front_p.bmp"), rle8Bitmap(ownSprite()));

    // The root is given as "a/.." so the check below shows that the folder stores the cleaned
    // path.
    const ExportFolder folder(root + QStringLiteral("/a/.."),
                              {QStringLiteral("News_large_front_p.bmp"), QStringLiteral("Sports_large_front_p.bmp"),
                               QStringLiteral("Horror_large_front_p.bmp")});
    QCOMPARE(folder.root(), QDir::cleanPath(root));
    QCOMPARE(folder.rowCount(), std::size_t(3));
    QCOMPARE(folder.files(0).size(), std::size_t(2));
    // Files are listed in path order, so the top-level file is first and news/ is second.
    QCOMPARE(folder.files(0)[1].path, root + QStringLiteral("/news/NEWS_LARGE_FRONT_P.BMP"));
    // The note lists the folders that hold the files, with "top" standing for the root itself.
    QCOMPARE(folder.note(0), QStringLiteral("2 files (top, news)"));
    QCOMPARE(folder.note(1), QDir::toNativeSeparators(QStringLiteral("1 file (a/b)")));
    QCOMPARE(folder.note(2), QStringLiteral("none found"));
    QCOMPARE(folder.details(1), QDir::toNativeSeparators(root + QStringLiteral("/a/b/sports_large_front_p.bmp")));
    // No row counts as saved until save succeeds on it.
    QVERIFY(!folder.isSaved(0));
}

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
    // An empty relative path becomes a null QString, so constructing the folder with no path is
    // tested too.
    const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
    try {
        ExportFolder folder(path, {QStringLiteral("News_large_front_p.bmp")});
        QFAIL("a folder that is not one was attached");
    } catch (const PictureError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("not a folder")), qPrintable(error.message()));
    }
}

// Two files of one row start from different images: the exported RLE8 sprite and a blue 24-bit
// one. The compose callback runs once per file.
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
    const QString report = folder.save(0, paintRed);
    // The report names each file relative to root with native separators, in the same path order
    // as files().
    QCOMPARE(report, QStringLiteral("Saved 2 files in the export folder: News_large_front_p.bmp, %1.")
                         .arg(QDir::toNativeSeparators(QStringLiteral("old/news_large_front_p.bmp"))));
    QVERIFY(folder.isSaved(0));
    // Each file keeps its own top-left pixel: yellow from ownSprite, blue from the blue original.
    // The rest of each file is red.
    QCOMPARE(LoadPicture(first).pixel(0, 0), qRgb(255, 255, 0));
    QCOMPARE(LoadPicture(second).pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(LoadPicture(second).pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(readAll(root + QStringLiteral("/tellura-originals/News_large_front_p.bmp")), firstOriginal);

    // A later save starts again from the sprite as it was exported, not from the one Tellura! wrote.
    const auto keepExported = [](const ExportedFile&, const QImage& exported) { return exported; };
    folder.save(0, keepExported);
    QCOMPARE(LoadPicture(first).convertToFormat(QImage::Format_RGB32),
             ownSprite().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(readAll(root + QStringLiteral("/tellura-originals/News_large_front_p.bmp")), firstOriginal);
}

// The second file is 136 × 200, so it is not a sprite. The save must fail on it before writing the
// good file.
void TestExportFolder::folderSaveThatFailsChangesNothing() {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray original = rle8Bitmap(ownSprite());
    const QString good = root + QStringLiteral("/a/News_large_front_p.bmp");
    const QString bad = root + QStringLiteral("/b/News_large_front_p.bmp");
    writeFile(good, original);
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
    // No tellura-originals folder is created, so not even the good file's original was kept.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/tellura-originals")));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestExportFolder)
#include "tst_exportfolder.moc"
