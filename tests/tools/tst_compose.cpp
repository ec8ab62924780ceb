#include "BuiltInPictures.h"
#include "Catalogue.h"
#include "ComposeSprite.h"
#include "EditorLayouts.h"
#include "Messages.h"
#include "PictureFiles.h"
#include "Preview.h"
#include "ScreenEditor.h"
#include "ScriptedFileDialogs.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "../TestPlatform.h"

#include <functional>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

using namespace tellura;

Q_DECLARE_METATYPE(tellura::Channel)
Q_DECLARE_METATYPE(tellura::TileSide)

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs tellura-compose; `inChild`, when given, runs in the child process just before the program starts.
Run compose(const QStringList& arguments, const QString& workingDir, const std::function<void()>& inChild = {}) {
    QProcess process;
    process.setWorkingDirectory(workingDir);
#ifdef Q_OS_UNIX
    if (inChild)
        process.setChildProcessModifier(inChild);
#else
    Q_ASSERT_X(!inChild, "compose", "only Unix runs code in the child before it starts");
#endif
    process.start(QStringLiteral(TELLURA_COMPOSE), arguments);
    if (!process.waitForFinished(60000))
        qFatal("tellura-compose did not finish: %s", qPrintable(arguments.join(' ')));
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Windows programs end their text lines with CR LF.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    run.err = QString::fromUtf8(process.readAllStandardError()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return run;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Everything in a folder, hidden files included, so that a left-over temporary file shows.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString televisionWord(TelevisionModel model) {
    switch (model) {
    case TelevisionModel::Expensive:
        return "expensive";
    case TelevisionModel::Cheap:
        return "cheap";
    case TelevisionModel::Moderate:
        return "moderate";
    case TelevisionModel::WallMount:
        return "wall-mount";
    }
    return {};
}

QString tileWord(TileSide side) {
    return side == TileSide::Left ? "left" : side == TileSide::Right ? "right" : "-";
}

QStringList argumentsFor(const EditorConfig& config, const SaveTarget& row) {
    QStringList arguments{"--edition", config.edition == ExpansionMode::Base ? "base" : "superstar", "--television",
                          televisionWord(config.model)};
    if (row.tile != TileSide::Only)
        arguments << "--tile" << tileWord(row.tile);
    arguments << "--channel" << channelCaption(row.channel).toLower();
    return arguments;
}

// A colourful picture of a shape unlike any screen's, so squeezing, shearing and placing all show in the sprite.
QImage photoFixture() {
    QImage image(240, 130, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, (y * 2) & 0xff, ((x / 16 + y / 16) % 2) * 200 + 30));
    return image;
}

// A sprite as the object tool exports it: 8 bits per pixel, RLE-compressed, yellow around a simple set.
QByteArray rle8Bitmap(int width, int height) {
    const QList<QRgb> palette{qRgb(255, 255, 0), qRgb(40, 40, 48), qRgb(20, 60, 140), qRgb(200, 200, 210)};
    const auto indexAt = [&](int x, int y) -> quint8 {
        if (x < 20 || x > width - 20 || y < height / 2 || y > height - 30)
            return 0;
        if (x < 26 || x > width - 26 || y < height / 2 + 6)
            return 3;
        return (x / 4 + y / 3) % 2 == 0 ? 1 : 2;
    };
    QByteArray pixels;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width;) {
            const quint8 index = indexAt(x, y);
            int run = 1;
            while (x + run < width && run < 255 && indexAt(x + run, y) == index)
                ++run;
            pixels.append(char(run)).append(char(index));
            x += run;
        }
        pixels.append(char(0)).append(char(y == 0 ? 1 : 0)); // end of line, end of bitmap after the top row
    }
    const auto le32 = [](QByteArray& out, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    const auto le16 = [](QByteArray& out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const quint32 offset = 14 + 40 + 256 * 4;
    QByteArray bmp("BM");
    le32(bmp, offset + quint32(pixels.size()));
    le32(bmp, 0);
    le32(bmp, offset);
    le32(bmp, 40);
    le32(bmp, quint32(width));
    le32(bmp, quint32(height));
    le16(bmp, 1);
    le16(bmp, 8);
    le32(bmp, 1); // BI_RLE8
    le32(bmp, quint32(pixels.size()));
    le32(bmp, 2835);
    le32(bmp, 2835);
    le32(bmp, 256);
    le32(bmp, 0);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        bmp.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
    return bmp + pixels;
}

const SaveTarget& rowOf(const char* window, Channel channel, TileSide side) {
    const EditorConfig* config = findEditorConfig(window);
    const SaveTarget* row = config != nullptr ? config->saveTarget(channel, side) : nullptr;
    if (row == nullptr)
        qFatal("no row in %s", window);
    return *row;
}

} // namespace

class TestCompose : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void asTheEditorSavesIt_data();
    void asTheEditorSavesIt();
    void depth24IsExact_data();
    void depth24IsExact();
    void ownTemplate_data();
    void ownTemplate();
    void usageErrors_data();
    void usageErrors();
    void unreadableInput_data();
    void unreadableInput();
    void unwritableOutput_data();
    void unwritableOutput();
    void exportDir_data();
    void exportDir();
    void previewOnly();
    void namesAsTheFileSystemHasThem_data();
    void namesAsTheFileSystemHasThem();
    void listsEveryRow();
    void help_data();
    void help();
    void version();

private:
    QTemporaryDir m_fixtures;
    QString m_picture;
    QScopedPointer<QTemporaryDir> m_out;
};

void TestCompose::initTestCase() {
    QVERIFY(m_fixtures.isValid());
    m_picture = m_fixtures.filePath("photo.png");
    QVERIFY(photoFixture().save(m_picture, "PNG"));
    QVERIFY(writeAll(m_fixtures.filePath("exported.bmp"), rle8Bitmap(kSpriteSize.width(), kSpriteSize.height())));
    QVERIFY(writeAll(m_fixtures.filePath("small.bmp"), rle8Bitmap(100, 100)));
    QVERIFY(writeAll(m_fixtures.filePath("notes.jpg"), "shopping list: milk, eggs\n"));
}

void TestCompose::init() {
    m_out.reset(new QTemporaryDir);
    QVERIFY(m_out->isValid());
}

// One run for each arrangement of the editors: one tile or two, base game or Superstar. The composer makes the same
// file as the editor's "Save TV" after "Open Image" and "Change Screen".
void TestCompose::asTheEditorSavesIt_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<TileSide>("tile");

    QTest::newRow("base game, one tile") << "TS_Form4" << Channel::Horror << TileSide::Only;
    QTest::newRow("base game, two tiles") << "TS_Form3" << Channel::Cartoon << TileSide::Right;
    QTest::newRow("Superstar, one tile") << "SS_Form5" << Channel::Sports << TileSide::Only;
    QTest::newRow("Superstar, two tiles") << "SS_Form6" << Channel::News << TileSide::Left;
}

void TestCompose::asTheEditorSavesIt() {
    QFETCH(QString, window);
    QFETCH(Channel, channel);
    QFETCH(TileSide, tile);
    const EditorConfig& config = *findEditorConfig(window.toStdString());
    const SaveTarget& row = rowOf(config.windowName.data(), channel, tile);

    const Run run = compose(argumentsFor(config, row) << "--output-dir" << m_out->path() << m_picture, m_out->path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QString written = m_out->filePath(toQString(row.defaultFileName));
    QCOMPARE(run.out, QDir::toNativeSeparators(written) + '\n');
    QCOMPARE(entries(m_out->path()), QStringList{toQString(row.defaultFileName)});

    const QImage expected = composeSprite(config, row, m_picture);
    QCOMPARE(expected.size(), kSpriteSize);
    const QImage spriteTemplate = rowTemplate(config, row).convertToFormat(QImage::Format_RGB32);
    QVERIFY(readAll(written) == encodeBitmap(expected, BitmapDepth::Indexed8, spriteTemplate));

    // The 8-bit table was reduced for the photo, yet the drawn television is exactly as it was around the screen.
    const QImage back = QImage(written).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < kSpriteSize.height(); ++y) {
        for (int x = 0; x < kSpriteSize.width(); ++x) {
            const QRgb want = spriteTemplate.pixel(x, y);
            if (expected.pixel(x, y) == want && back.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): the template's #%3 became #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(want & 0xffffff, 6, 16, QLatin1Char('0'))
                                     .arg(back.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))));
        }
    }

    // The editor saves the very same file.
    QStringList messages;
    setUserMessenger([&messages](QWidget*, const QString& message) { messages << message; });
    ScriptedFileDialogs dialogs;
    ScreenEditor editor(config, dialogs.provider());
    editor.Load();
    QVERIFY(editor.openPicture(m_picture));
    editor.pasteScreen();
    auto* option = editor.findChild<QRadioButton*>(optionObjectName(row));
    QVERIFY(option);
    option->setChecked(true);
    QTemporaryDir saves;
    const QString saved = saves.filePath(toQString(row.defaultFileName));
    dialogs.answer(saved);
    editor.saveTv();
    setUserMessenger({});
    QCOMPARE(messages, QStringList());
    QVERIFY(readAll(saved) == readAll(written));
}

void TestCompose::depth24IsExact_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<TileSide>("tile");
    QTest::addColumn<bool>("withPicture");

    QTest::newRow("wall mount right news") << "SS_Form6" << Channel::News << TileSide::Right << true;
    QTest::newRow("base moderate romance") << "TS_Form5" << Channel::Romance << TileSide::Only << true;
    QTest::newRow("no picture: the switched-off screen") << "TS_Form4" << Channel::Action << TileSide::Only << false;
}

void TestCompose::depth24IsExact() {
    QFETCH(QString, window);
    QFETCH(Channel, channel);
    QFETCH(TileSide, tile);
    QFETCH(bool, withPicture);
    const EditorConfig& config = *findEditorConfig(window.toStdString());
    const SaveTarget& row = rowOf(config.windowName.data(), channel, tile);

    QStringList arguments = argumentsFor(config, row) << "--depth"
                                                      << "24";
    if (withPicture)
        arguments << m_picture;
    // Relative to the working folder, which is where the sprite goes without --output-dir.
    const QString written = m_out->filePath(toQString(row.defaultFileName));
    QVERIFY(writeAll(written, "an older sprite, replaced"));
    const Run run = compose(arguments, m_out->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QDir::toNativeSeparators(written) + '\n');

    const QImage expected = composeSprite(config, row, withPicture ? m_picture : QString());
    QVERIFY(readAll(written) == encodeBitmap(expected, BitmapDepth::Rgb24));
    const QImage back(written);
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    if (!withPicture) // the default screen image really is on the sprite: it differs from the bare template
        QVERIFY(expected !=
                builtInPicture(config.tiles.front().templateResource).convertToFormat(QImage::Format_RGB32));
}

void TestCompose::ownTemplate_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<TileSide>("tile");

    QTest::newRow("one-tile cheap") << "SS_Form4" << Channel::Sports << TileSide::Only;
    QTest::newRow("right tile of the expensive set") << "TS_Form3" << Channel::Horror << TileSide::Right;
}

void TestCompose::ownTemplate() {
    QFETCH(QString, window);
    QFETCH(Channel, channel);
    QFETCH(TileSide, tile);
    const EditorConfig& config = *findEditorConfig(window.toStdString());
    const SaveTarget& row = rowOf(config.windowName.data(), channel, tile);
    const QString exported = m_fixtures.filePath("exported.bmp");

    const Run run = compose(argumentsFor(config, row) << "--template" << exported << "--depth"
                                                      << "24"
                                                      << "--output-dir" << m_out->path() << m_picture,
                            m_fixtures.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);

    const QImage spriteTemplate = LoadPicture(exported);
    QCOMPARE(spriteTemplate.size(), kSpriteSize);
    QCOMPARE(QColor(spriteTemplate.pixel(0, 0)), QColor(255, 255, 0)); // the RLE sprite decoded as drawn
    QCOMPARE(QColor(spriteTemplate.pixel(21, 300)), QColor(200, 200, 210));
    const QImage expected = composeSprite(config, row, m_picture, &spriteTemplate);
    QCOMPARE(QImage(m_out->filePath(toQString(row.defaultFileName))).convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
}

void TestCompose::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("quoted"); // what the message must say, as the user typed it

    const QStringList cheap{"--television", "cheap", "--channel", "action"};
    QTest::newRow("nothing") << QStringList() << "--television is required";
    QTest::newRow("no television") << QStringList{"--channel", "action"} << "--television is required";
    QTest::newRow("no channel") << QStringList{"--television", "cheap"} << "--channel is required";
    QTest::newRow("unknown option") << (QStringList(cheap) << "--colour"
                                                           << "red")
                                    << "unknown option “--colour”";
    QTest::newRow("unknown option with its value")
        << (QStringList(cheap) << "--colour=red") << "unknown option “--colour=red”";
    QTest::newRow("single-dash word") << QStringList{"-television", "cheap", "--channel", "action"}
                                      << "unknown option “-television”";
    QTest::newRow("switch given a value") << QStringList{"--list=all"} << "unknown option “--list=all”";
    QTest::newRow("unknown television") << QStringList{"--television", "plasma", "--channel", "action"} << "“plasma”";
    QTest::newRow("unknown channel") << QStringList{"--television", "cheap", "--channel", "weather"} << "“weather”";
    QTest::newRow("unknown edition") << (QStringList(cheap) << "--edition"
                                                            << "hot-date")
                                     << "“hot-date”";
    QTest::newRow("base game has no wall mount")
        << QStringList{"--television", "wall-mount", "--tile", "left", "--channel", "action"} << "--edition superstar";
    QTest::newRow("base game has no news")
        << QStringList{"--television", "cheap", "--channel", "news"} << "--edition superstar";
    QTest::newRow("two-tile set without --tile")
        << QStringList{"--television", "expensive", "--channel", "action"} << "--tile left or --tile right";
    QTest::newRow("one-tile set with --tile") << (QStringList(cheap) << "--tile"
                                                                     << "left")
                                              << "leave out --tile";
    QTest::newRow("tile neither left nor right")
        << QStringList{"--television", "expensive", "--tile", "middle", "--channel", "action"} << "“middle”";
    QTest::newRow("depth 16") << (QStringList(cheap) << "--depth"
                                                     << "16")
                              << "“16”";
    QTest::newRow("option without its value") << (QStringList(cheap) << "--depth") << "--depth needs a value";
    QTest::newRow("option given twice") << (QStringList(cheap) << "--channel"
                                                               << "horror")
                                        << "--channel is given twice";
    QTest::newRow("two pictures") << (QStringList(cheap) << "a.png"
                                                         << "b.png")
                                  << "only one picture";
    QTest::newRow("--export-dir with --output-dir") << (QStringList(cheap) << "--export-dir"
                                                                           << ".")
                                                    << "--export-dir cannot be combined";
    QTest::newRow("--export-dir with --template") << (QStringList(cheap) << "--export-dir"
                                                                         << "."
                                                                         << "--template"
                                                                         << "exported.bmp")
                                                  << "--export-dir cannot be combined";
    QTest::newRow("--list with a television") << QStringList{"--list", "--television", "cheap"} << "--list takes no";
}

void TestCompose::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, quoted);
    const Run run = compose(QStringList{"--output-dir", m_out->path()} + arguments, m_out->path());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith("tellura-compose: ") && run.err.count('\n') == 1, qPrintable(run.err));
    QVERIFY2(run.err.contains(quoted), qPrintable(run.err));
    QCOMPARE(entries(m_out->path()), QStringList());
}

void TestCompose::unreadableInput_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");

    const QStringList cheap{"--television", "cheap", "--channel", "action"};
    QTest::newRow("missing picture") << (QStringList(cheap) << "no-such-photo.jpg") << "no-such-photo.jpg";
    QTest::newRow("text file named .jpg") << (QStringList(cheap) << m_fixtures.filePath("notes.jpg")) << "notes.jpg";
    QTest::newRow("picture is a folder") << (QStringList(cheap) << m_fixtures.path())
                                         << QFileInfo(m_fixtures.path()).fileName();
    QTest::newRow("picture after -- that starts with a dash") << (QStringList(cheap) << "--"
                                                                                     << "-no-such.png")
                                                              << "-no-such.png";
    QTest::newRow("missing template") << (QStringList(cheap) << "--template"
                                                             << "gone.bmp")
                                      << "gone.bmp";
    QTest::newRow("template of the wrong size")
        << (QStringList(cheap) << "--template" << m_fixtures.filePath("small.bmp")) << "small.bmp";
}

void TestCompose::unreadableInput() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);

    // A sprite made earlier stays exactly as it was.
    const QString earlier = m_out->filePath("action-screen_large_front_p.bmp");
    QVERIFY(writeAll(earlier, "earlier sprite"));
    const Run run = compose(QStringList{"--output-dir", m_out->path()} + arguments, m_fixtures.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.count('\n') == 1 && run.err.contains(named), qPrintable(run.err));
    QCOMPARE(readAll(earlier), QByteArray("earlier sprite"));
    QCOMPARE(entries(m_out->path()), QStringList{"action-screen_large_front_p.bmp"});
    if (QTest::currentDataTag() == QByteArray("template of the wrong size"))
        QVERIFY2(run.err.contains("136"), qPrintable(run.err));
}

void TestCompose::unwritableOutput_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named"); // what the message must name

    const QString sprite = "News_large_front_p.bmp";
    QTest::newRow("folder does not exist") << "missing"
                                           << "not-yet";
    QTest::newRow("output dir is a file") << "file"
                                          << "a-file";
    QTest::newRow("sprite's name is taken by a folder") << "folder" << sprite;
    QTest::newRow("read-only folder keeps its old sprite") << "read-only" << sprite;
    // Past a file-size limit the system sends SIGXFSZ, whose default action ends the program without a word.
    if (testing::FileSizeLimit::supported())
        QTest::newRow("a file-size limit keeps the old sprite") << "size-limit" << sprite;
}

void TestCompose::unwritableOutput() {
    QFETCH(QString, kind);
    QFETCH(QString, named);
    const QString name = "News_large_front_p.bmp";
    QString outputDir = m_out->path();
    if (kind == "missing") {
        outputDir = m_out->filePath("not-yet");
    } else if (kind == "file") {
        outputDir = m_out->filePath("a-file");
        QVERIFY(writeAll(outputDir, "x"));
    } else if (kind == "folder") {
        QVERIFY(QDir(outputDir).mkdir(name));
    } else if (kind == "size-limit") {
        QVERIFY(writeAll(m_out->filePath(name), "earlier sprite"));
    } else {
        if (!testing::permissionsRestrictUs())
            QSKIP("permission bits do not keep this process out of a folder here");
        QVERIFY(writeAll(m_out->filePath(name), "earlier sprite"));
        QVERIFY(QFile::setPermissions(outputDir, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QStringList before = entries(m_out->path());

    std::function<void()> inChild;
    if (kind == "size-limit") {
#ifdef Q_OS_UNIX
        inChild = [] {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096; // the 8-bit sprite is 53 KB
            setrlimit(RLIMIT_FSIZE, &limit);
        };
#endif
    }
    const Run run = compose(
        {"--edition", "superstar", "--television", "cheap", "--channel", "news", "--output-dir", outputDir, m_picture},
        m_fixtures.path(), inChild);
    QFile::setPermissions(m_out->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.count('\n') == 1 && run.err.contains(named), qPrintable(run.err));
    QCOMPARE(entries(m_out->path()), before);
    if (kind == "folder")
        QVERIFY(QFileInfo(m_out->filePath(name)).isDir());
    if (kind == "read-only" || kind == "size-limit")
        QCOMPARE(readAll(m_out->filePath(name)), QByteArray("earlier sprite"));
}

void TestCompose::exportDir_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on stderr
    QTest::newRow("two files found") << "" << 0 << "";
    QTest::newRow("none found") << "none" << 1 << "“News_large_front_p.bmp”";
    QTest::newRow("wrong-size file") << "wrong size" << 1 << "NEWS_large_front_p.bmp";
    QTest::newRow("read-only file") << "read-only" << 3 << "read-only";
}

void TestCompose::exportDir() {
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // An export folder: the channel's sprite at the top (RLE8) and in a sub-folder in other letters (24-bit), and a
    // sprite of another channel that must stay as it is.
    const QString root = m_out->path();
    QVERIFY(QDir(root).mkpath("zoom/deep"));
    const QString top = root + "/News_large_front_p.bmp";
    const QString nested = root + "/zoom/deep/NEWS_large_front_p.bmp";
    const QString other = root + "/Sports_large_front_p.bmp";
    const QByteArray topBytes = rle8Bitmap(kSpriteSize.width(), kSpriteSize.height());
    QImage nestedSprite(kSpriteSize, QImage::Format_RGB32);
    nestedSprite.fill(qRgb(90, 10, 10));
    QByteArray nestedBytes = encodeBitmap(nestedSprite, BitmapDepth::Rgb24);
    if (fault == "wrong size")
        nestedBytes = rle8Bitmap(kSpriteSize.width(), 200);
    if (fault != "none")
        QVERIFY(writeAll(top, topBytes));
    // With nothing to find, the nested file lacks its extension: a name that only starts like the sprite's.
    QVERIFY(writeAll(nested.left(nested.size() - (fault == "none" ? 4 : 0)), nestedBytes));
    QVERIFY(writeAll(other, topBytes));
    if (fault == "read-only")
        QVERIFY(QFile::setPermissions(nested, QFile::ReadOwner | QFile::ReadUser));
    const QStringList before = entries(root);

    const QStringList arguments{"--export-dir", root,        "--edition", "superstar", "--television",
                                "cheap",        "--channel", "news",      m_picture};
    const Run run = compose(arguments, m_fixtures.path());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(readAll(other), topBytes);
    if (exitCode != 0) {
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("tellura-compose: ") && run.err.count('\n') == 1, qPrintable(run.err));
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QCOMPARE(entries(root), before);
        if (fault != "none")
            QCOMPARE(readAll(top), topBytes);
        return;
    }

    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QDir::toNativeSeparators(top) + '\n' + QDir::toNativeSeparators(nested) + '\n');
    // Each file has the picture on its own sprite.
    const EditorConfig& config = *findEditorConfig(ExpansionMode::Superstar, TelevisionModel::Cheap);
    const SaveTarget& row = *config.saveTarget(Channel::News, TileSide::Only);
    const QString kept = root + "/tellura-originals/";
    QCOMPARE(readAll(kept + "News_large_front_p.bmp"), topBytes);
    QCOMPARE(readAll(kept + "zoom/deep/NEWS_large_front_p.bmp"), nestedBytes);
    const QImage topOriginal = LoadPicture(kept + "News_large_front_p.bmp");
    QCOMPARE(LoadPicture(top).convertToFormat(QImage::Format_RGB32),
             composeSprite(config, row, m_picture, &topOriginal).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(LoadPicture(nested).convertToFormat(QImage::Format_RGB32),
             composeSprite(config, row, m_picture, &nestedSprite).convertToFormat(QImage::Format_RGB32));

    // Once more with the switched-off screen: the files are made from the originals again, which stay as exported.
    const Run again = compose(arguments.mid(0, arguments.size() - 1), m_fixtures.path());
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(readAll(kept + "News_large_front_p.bmp"), topBytes);
    QCOMPARE(LoadPicture(top).convertToFormat(QImage::Format_RGB32),
             composeSprite(config, row, QString(), &topOriginal).convertToFormat(QImage::Format_RGB32));
}

void TestCompose::previewOnly() {
    const QString preview = m_out->filePath("preview.png");
    const Run run = compose({"--edition", "superstar", "--television", "wall-mount", "--tile", "right", "--channel",
                             "news", "--preview", preview, m_picture},
                            m_out->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QDir::toNativeSeparators(preview) + '\n');
    QCOMPARE(entries(m_out->path()), QStringList{"preview.png"}); // a preview alone writes no sprite

    // Both tiles of the channel, joined as the game draws them.
    const EditorConfig& config = *findEditorConfig(ExpansionMode::Superstar, TelevisionModel::WallMount);
    std::vector<TileSprite> tiles;
    for (const TileConfig& tile : config.tiles) {
        tiles.push_back({tile.side, composeSprite(config, *config.saveTarget(Channel::News, tile.side), m_picture),
                         builtInPicture(tile.templateResource)});
    }
    QCOMPARE(QImage(preview).convertToFormat(QImage::Format_RGB32), previewPicture(config, tiles));
}

void TestCompose::namesAsTheFileSystemHasThem_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("outputDir");

    // Qt would take these for built-in resources.
    QTest::newRow("picture and folder starting with ':'") << QByteArray(":photo.png") << QByteArray(":out");
    // Linux names are bytes; this one is Latin-1, not UTF-8.
    QTest::newRow("picture named in Latin-1") << QByteArray("caf\xe9.png") << QByteArray("out");
}

/// The command line's names are files in the working folder, byte for byte.
void TestCompose::namesAsTheFileSystemHasThem() {
#ifndef Q_OS_UNIX
    QSKIP("Windows names are UTF-16 text, never loose bytes, and ':' is not allowed in them");
#else
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, outputDir);

    const QByteArray folder = QFile::encodeName(m_out->path());
    const QByteArray photo = readAll(m_picture);
    const int fd = ::open((folder + '/' + picture).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, photo.constData(), std::size_t(photo.size())), ssize_t(photo.size()));
    ::close(fd);
    QVERIFY(QDir().mkdir(m_out->path() + '/' + QFile::decodeName(outputDir)));

    // xargs hands the bytes on as they are; QProcess would pass every argument as UTF-8.
    const EditorConfig& config = *findEditorConfig("SS_Form4");
    const SaveTarget& row = rowOf("SS_Form4", Channel::News, TileSide::Only);
    QByteArray arguments;
    const QStringList words = argumentsFor(config, row) << "--depth"
                                                        << "24";
    for (const QString& argument : words)
        arguments += argument.toUtf8() + '\0';
    arguments += "--output-dir" + QByteArray(1, '\0') + outputDir + '\0' + picture + '\0';
    QVERIFY(writeAll(m_fixtures.filePath("arguments"), arguments));
    QProcess xargs;
    xargs.setWorkingDirectory(m_out->path());
    xargs.start("xargs", {"-0", "-a", m_fixtures.filePath("arguments"), QStringLiteral(TELLURA_COMPOSE)});
    QVERIFY(xargs.waitForFinished(60000));
    QVERIFY2(xargs.exitCode() == 0, xargs.readAllStandardError().constData());

    const QString written = m_out->path() + '/' + QFile::decodeName(outputDir) + '/' + toQString(row.defaultFileName);
    QCOMPARE(QString::fromUtf8(xargs.readAllStandardOutput()), written + '\n');
    QVERIFY(readAll(written) == encodeBitmap(composeSprite(config, row, m_picture), BitmapDepth::Rgb24));
#endif
}

void TestCompose::listsEveryRow() {
    const Run run = compose({"--list"}, m_out->path());
    QCOMPARE(run.exitCode, 0);
    QStringList lines = run.out.split('\n');
    QCOMPARE(lines.takeLast(), QString());

    QStringList expected;
    for (const EditorConfig& config : allEditorConfigs()) {
        for (const SaveTarget& row : config.saveTable) {
            expected << QStringList{config.edition == ExpansionMode::Base ? "base" : "superstar",
                                    televisionWord(config.model),
                                    tileWord(row.tile),
                                    channelCaption(row.channel).toLower(),
                                    toQString(row.defaultFileName),
                                    toQString(row.spriteNote)}
                            .join('\t');
        }
    }
    QCOMPARE(lines, expected);
    // Both editions, with the names and notes users look for.
    QVERIFY(lines.contains("base\tcheap\t-\taction\taction-screen_large_front_p.bmp\tsprite0200 "));
    QVERIFY(lines.contains(
        "superstar\twall-mount\tright\tsports\tright-Sports_large_front_p.bmp\tsprite2421, sprite2422, sprite2423"));
    QCOMPARE(lines.size(), 4 + 4 + 8 + 8 + 8 + 16 + 16);
    QCOMPARE(entries(m_out->path()), QStringList());
}

void TestCompose::help_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("long") << "--help";
    QTest::newRow("short") << "-h";
}

void TestCompose::help() {
    QFETCH(QString, option);
    const Run run = compose({option}, m_out->path());
    QCOMPARE(run.exitCode, 0);
    for (const char* word : {"--edition", "--television", "--tile", "--channel", "--template", "--depth",
                             "--output-dir", "--list", "--version", "PICTURE", "Exit status"})
        QVERIFY2(run.out.contains(word), word);
    // The kinds of picture this build opens, WebP only where it reads it (the help may wrap the sentence).
    QVERIFY2(run.out.simplified().contains(QImageReader::supportedImageFormats().contains("webp")
                                               ? "a BMP, GIF, JPEG, PNG or WebP picture"
                                               : "a BMP, GIF, JPEG or PNG picture"),
             qPrintable(run.out));
    // A terminal of 80 columns shows every line whole, without breaking it in the middle of a word.
    for (const QString& line : run.out.split('\n'))
        QVERIFY2(line.size() <= 79, qPrintable(line));
    QCOMPARE(entries(m_out->path()), QStringList());
}

void TestCompose::version() {
    const Run run = compose({"--version"}, m_out->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QStringLiteral("tellura-compose " TELLURA_PROJECT_VERSION "\n"));
}

QTEST_MAIN(TestCompose)
#include "tst_compose.moc"
