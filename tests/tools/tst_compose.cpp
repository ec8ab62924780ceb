#include "Arguments.h"
#include "BuiltInPictures.h"
#include "Catalogue.h"
#include "ComposeSprite.h"
#include "EditorLayouts.h"
#include "Face.h"
#include "FaceSampler.h"
#include "Framing.h"
#include "KeptOriginals.h"
#include "Messages.h"
#include "PictureFiles.h"
#include "Preview.h"
#include "ScreenEditor.h"
#include "ScriptedFileDialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "../TestExports.h"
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
Q_DECLARE_METATYPE(tellura::FramingChoice)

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

// Every file and folder under `root`, by its path relative to `root` (a folder's ending in '/'), with its bytes.
QMap<QString, QByteArray> tree(const QString& root) {
    QMap<QString, QByteArray> all;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir())
            all.insert(relative + '/', QByteArray());
        else
            all.insert(relative, readAll(path));
    }
    return all;
}

// The Superstar Cheap television's news row, which the export tests write into.
const EditorConfig& cheapConfig() {
    return *findEditorConfig(ExpansionMode::Superstar, TelevisionModel::Cheap);
}
const SaveTarget& cheapNews() {
    return *cheapConfig().saveTarget(Channel::News, TileSide::Only);
}
const QStringList kCheapNews{"--edition", "superstar", "--television", "cheap", "--channel", "news"};

// A frame whose 'p' file is described as `folder\<name>` and lies on disk as `<folder in lower case>/<NAME>`, as the
// object tool on Windows may leave it.
testing::ExportFrame describedFrame(int zoom, int rotation, const QString& folder, const QString& name,
                                    const QImage& bitmap = QImage()) {
    testing::ExportFrame frame = testing::exportFrame(zoom, rotation, folder + '\\' + name, bitmap);
    frame.channels.front().diskName = folder.toLower() + '/' + name.toUpper();
    return frame;
}

// An All Zooms export of the Superstar Cheap television, as the object tool writes it: the description "MyTV.xml" at
// the top, the news sprite's front (rot 0) and back (rot 1) views in three zooms in a folder of their own, and the
// sports sprite's large front frame.
std::vector<testing::ExportSprite> televisionExport() {
    testing::ExportSprite news{"News", {}};
    for (int rotation : {0, 1}) {
        for (int zoom = 0; zoom < kZoomCount; ++zoom) {
            news.frames.push_back(describedFrame(
                zoom, rotation, "News",
                QStringLiteral("News_%1_%2_p.bmp").arg(zoomWord(zoom), rotation == 0 ? "front" : "back")));
        }
    }
    testing::ExportSprite sports{"Sports", {describedFrame(0, 0, "Sports", "Sports_large_front_p.bmp")}, 129};
    return {news, sports};
}

// The files of the news sprite's front view, as they lie on disk under the export folder.
const QStringList kNewsFront{"news/NEWS_LARGE_FRONT_P.BMP", "news/NEWS_MEDIUM_FRONT_P.BMP",
                             "news/NEWS_SMALL_FRONT_P.BMP"};

// A sprite of some other object, of a size no television has: a brown board, flecked with white, on yellow.
QImage boardSprite(QSize size) {
    QImage sprite(size, QImage::Format_Indexed8);
    sprite.setColorTable({qRgb(255, 255, 0), qRgb(120, 70, 20), qRgb(240, 240, 230)});
    sprite.fill(0);
    for (int y = size.height() / 8; y < size.height() * 7 / 8; ++y) {
        for (int x = size.width() / 10; x < size.width() * 9 / 10; ++x)
            sprite.setPixel(x, y, (x + y) % 7 == 0 ? 2 : 1);
    }
    return sprite;
}

// The large frame of the board, and a face on it rising as a wall does, one row for every two columns.
const QSize kBoardSize(100, 80);
const QString kBoardFace = "10,45,70,15,10,75";

// An export of an easel whose "canvas" sprite has views 2 and 0 (in that order) in three zooms, each half the one
// before, in a folder of its own, and a "legs" sprite.
std::vector<testing::ExportSprite> easelExport() {
    testing::ExportSprite canvas{"canvas", {}};
    for (int rotation : {2, 0}) {
        for (int zoom = 0; zoom < kZoomCount; ++zoom) {
            canvas.frames.push_back(describedFrame(
                zoom, rotation, "Canvas", QStringLiteral("canvas_%1_rot%2_p.bmp").arg(zoomWord(zoom)).arg(rotation),
                boardSprite(kBoardSize / (1 << zoom))));
        }
    }
    testing::ExportSprite legs{
        "legs", {describedFrame(0, 0, "Legs", "legs_large_p.bmp", boardSprite(kBoardSize))}, 129};
    return {canvas, legs};
}

// The files of the canvas's view `rotation` as they lie on disk, large first.
QStringList canvasFiles(int rotation) {
    QStringList files;
    for (int zoom = 0; zoom < kZoomCount; ++zoom)
        files << QStringLiteral("canvas/CANVAS_%1_ROT%2_P.BMP").arg(zoomWord(zoom).toUpper()).arg(rotation);
    return files;
}

// `sprite` at `zoom` with `picture` on `face` (in large-zoom pixels) framed as `framing`.
QImage paintedFace(const QImage& sprite, int zoom, const QString& face, const QString& picture,
                   const FramingChoice& framing) {
    QImage painted = sprite.convertToFormat(QImage::Format_RGB32);
    const FaceParse parsed = parseFace(face, sprite.size() * zoomFactor(zoom));
    if (!parsed.face)
        qFatal("%s", qPrintable(parsed.error));
    paintOnFace(painted, zoom, *parsed.face, PreparedPicture(LoadPicture(picture)), framing);
    return painted;
}

// What a pixel shows, by name, for the framing tests' pictures of pure colours.
QString colourName(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 150 && g < 80 && b < 80)
        return "red";
    if (b > 150 && r < 80 && g < 80)
        return "blue";
    if (g > 150 && r < 80 && b < 80)
        return "green";
    if (r < 40 && g < 40 && b < 40)
        return "black";
    return QStringLiteral("#%1").arg(pixel & 0xffffff, 6, 16, QLatin1Char('0'));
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
    void exportDirEveryZoom_data();
    void exportDirEveryZoom();
    void exportDirRefused_data();
    void exportDirRefused();
    void framingOnTheScreen_data();
    void framingOnTheScreen();
    void faceOnTemplate_data();
    void faceOnTemplate();
    void faceReplacingItsTemplate();
    void faceOnATemplateOfAnExportFolder();
    void faceInExportFolder_data();
    void faceInExportFolder();
    void faceInExportFolderRefused_data();
    void faceInExportFolderRefused();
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

// Refusals of the command line end the run with 2 and one line, before anything is written. What each command line
// asks for and why one is refused is tst_composearguments'; here the refusals that need a sprite to decide.
void TestCompose::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("quoted"); // what the message must say, as the user typed it

    const QStringList cheap{"--television", "cheap", "--channel", "action"};
    QTest::newRow("nothing") << QStringList() << "--television";
    QTest::newRow("unknown option with its value")
        << (QStringList(cheap) << "--colour=red") << "unknown option “--colour=red”";
    QTest::newRow("--zoom a hair beyond 64") << (QStringList(cheap) << "photo.png"
                                                                    << "--framing"
                                                                    << "fill"
                                                                    << "--zoom"
                                                                    << "64.0000001")
                                             << "“64.0000001”";

    // Faces on a template: checked on the template's own size.
    const QStringList onTemplate{"--template", m_fixtures.filePath("exported.bmp"), "--face"};
    QTest::newRow("a face of five numbers") << (onTemplate + QStringList{"1,2,3,4,5", "photo.png"}) << "six numbers";
    QTest::newRow("a face holding a word") << (onTemplate + QStringList{"1,2,3,four,5,6", "photo.png"}) << "“four”";
    QTest::newRow("a face not finite") << (onTemplate + QStringList{"1,2,3,4,inf,6", "photo.png"}) << "“inf”";
    QTest::newRow("a face holding NaN") << (onTemplate + QStringList{"1,2,nan,4,5,6", "photo.png"}) << "“nan”";
    QTest::newRow("a face without area") << (onTemplate + QStringList{"0,0,10,10,20,20", "photo.png"}) << "no area";
    QTest::newRow("a face wholly outside the template")
        << (onTemplate + QStringList{"200,0,300,0,200,100", "photo.png"}) << "outside the 136 × 384 sprite";
    QTest::newRow("a face that holds no pixel's centre")
        << (onTemplate + QStringList{"10.6,10.6,10.9,10.6,10.6,10.9", "photo.png"}) << "no pixel";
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

// An export with the object tool's description, "All Zooms": the news sprite's front view is written in every zoom
// (the large frame through the screen box, the smaller ones straight from the picture), nothing else in the tree
// changes, each original is kept, and the preview shows the smaller frames as written. For some rows the editor saves
// into a copy of the same export, and the two trees end up byte for byte the same.
void TestCompose::exportDirEveryZoom_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<FramingChoice>("framing");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("editorToo");

    QTest::newRow("squeeze, as the editor saves it") << QStringList() << FramingChoice() << 8 << true;
    QTest::newRow("fill, as the editor saves it")
        << QStringList{"--framing", "fill"} << FramingChoice{Framing::Fill} << 8 << true;
    QTest::newRow("fill at a focus, zoomed in")
        << QStringList{"--framing", "FILL", "--focus", "0.2,0.7", "--zoom", "2.5"}
        << FramingChoice{Framing::Fill, QPointF(0.2, 0.7), 2.5} << 8 << false;
    QTest::newRow("fit, 24-bit") << QStringList{"--framing", "fit", "--depth", "24"} << FramingChoice{Framing::Fit}
                                 << 24 << false;
}

void TestCompose::exportDirEveryZoom() {
    QFETCH(QStringList, options);
    QFETCH(FramingChoice, framing);
    QFETCH(int, depth);
    QFETCH(bool, editorToo);
    const QString root = m_out->filePath("export");
    QVERIFY(!testing::writeExport(root, "MyTV", televisionExport()).isEmpty());
    // A copy of the large sprite that no description names.
    QVERIFY(QDir().mkpath(root + "/elsewhere"));
    QVERIFY(QFile::copy(root + '/' + kNewsFront[0], root + "/elsewhere/News_large_front_p.bmp"));
    const QMap<QString, QByteArray> before = tree(root);
    const QString preview = m_out->filePath("preview.png");

    const Run run =
        compose(QStringList{"--export-dir", root} + kCheapNews + options + QStringList{"--preview", preview, m_picture},
                m_fixtures.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QString printed;
    for (const QString& file : kNewsFront)
        printed += QDir::toNativeSeparators(root + '/' + file) + '\n';
    QCOMPARE(run.out, printed + QDir::toNativeSeparators(preview) + '\n');

    // The three files of the front view hold the picture, each on its own pixels; their originals are kept; nothing
    // else changed.
    const SpriteComposer composer(cheapConfig(), m_picture, framing);
    const BitmapDepth bitmapDepth = depth == 24 ? BitmapDepth::Rgb24 : BitmapDepth::Indexed8;
    QMap<QString, QByteArray> expected = before;
    std::array<QImage, kZoomCount> exported;
    std::array<QImage, kZoomCount> written;
    for (int zoom = 0; zoom < kZoomCount; ++zoom) {
        const QString file = kNewsFront[zoom];
        exported[std::size_t(zoom)] = LoadPicture(root + "/tellura-originals/" + file);
        QCOMPARE(exported[std::size_t(zoom)].size(), spriteSizeAt(zoom));
        written[std::size_t(zoom)] = composer.compose(cheapNews(), &exported[std::size_t(zoom)], zoom);
        expected.insert("tellura-originals/" + file.section('/', 0, 0) + '/', QByteArray());
        expected.insert("tellura-originals/" + file, before.value(file));
    }
    // In 8 bits the zooms of the sprite share the large frame's colour table.
    std::vector<BitmapFrame> frames;
    for (int zoom = 0; zoom < kZoomCount; ++zoom)
        frames.push_back({written[std::size_t(zoom)], exported[std::size_t(zoom)]});
    const std::vector<QByteArray> bitmaps = encodeSpriteFrames(frames);
    for (int zoom = 0; zoom < kZoomCount; ++zoom) {
        const QImage& sprite = written[std::size_t(zoom)];
        expected.insert(kNewsFront[zoom], bitmapDepth == BitmapDepth::Rgb24
                                              ? encodeBitmap(sprite, bitmapDepth, exported[std::size_t(zoom)])
                                              : bitmaps[std::size_t(zoom)]);
    }
    expected.insert("tellura-originals/", QByteArray());
    const QMap<QString, QByteArray> after = tree(root);
    // What was written is noted beside the originals.
    for (int zoom = 0; zoom < kZoomCount; ++zoom)
        QCOMPARE(ExportState::read(root).lastWritten(root + '/' + kNewsFront[zoom]),
                 ExportState::hashOf(expected.value(kNewsFront[zoom])));
    expected.insert(kStateFileName, after.value(kStateFileName));
    QCOMPARE(after.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    // The smaller frames really are painted, not left as exported.
    for (int zoom = 1; zoom < kZoomCount; ++zoom)
        QVERIFY(written[std::size_t(zoom)] != exported[std::size_t(zoom)].convertToFormat(QImage::Format_RGB32));

    // The preview shows the medium and small frames as written, not the large one reduced.
    TileSprite tile(TileSide::Only, written[0], exported[0]);
    tile.smallerDrawn = {written[1], written[2]};
    tile.smallerBase = {exported[1], exported[2]};
    const QImage shown = QImage(preview).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, previewPicture(cheapConfig(), std::span(&tile, 1)));
    const TileSprite largeOnly(TileSide::Only, written[0], exported[0]);
    QVERIFY(shown != previewPicture(cheapConfig(), std::span(&largeOnly, 1)));

    if (!editorToo)
        return;
    const QString copy = m_out->filePath("editor");
    QVERIFY(!testing::writeExport(copy, "MyTV", televisionExport()).isEmpty());
    QVERIFY(QDir().mkpath(copy + "/elsewhere"));
    QVERIFY(QFile::copy(copy + '/' + kNewsFront[0], copy + "/elsewhere/News_large_front_p.bmp"));
    QStringList messages;
    setUserMessenger([&messages](QWidget*, const QString& message) { messages << message; });
    ScriptedFileDialogs dialogs;
    ScreenEditor editor(cheapConfig(), dialogs.provider());
    editor.Load();
    QVERIFY(editor.attachExportFolder(copy));
    QVERIFY(editor.openPicture(m_picture));
    editor.setFramingMode(framing.mode);
    QCOMPARE(editor.framing(), framing);
    editor.pasteScreen();
    auto* option = editor.findChild<QRadioButton*>(optionObjectName(cheapNews()));
    QVERIFY(option);
    option->setChecked(true);
    editor.saveTv();
    setUserMessenger({});
    QCOMPARE(messages, QStringList());
    QVERIFY(dialogs.calls().isEmpty());
    QCOMPARE(tree(copy), after);
}

// A description that cannot be used, or that names a file the folder lacks, stops the composer before it writes
// anything anywhere, with the television and with a face alike; the message names the description.
void TestCompose::exportDirRefused_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("face");
    QTest::addColumn<QString>("named");

    for (bool face : {false, true}) {
        const char* form = face ? "face: " : "television: ";
        QTest::addRow("%sa file name leading outside the folder", form) << "outside" << face << "MyTV.xml";
        QTest::addRow("%sa description cut short", form) << "cut" << face << "MyTV.xml";
        QTest::addRow("%sa described file missing", form) << "missing" << face << "News_small_front_p.bmp";
    }
}

void TestCompose::exportDirRefused() {
    QFETCH(QString, fault);
    QFETCH(bool, face);
    QFETCH(QString, named);
    const QString root = m_out->filePath("export");
    std::vector<testing::ExportSprite> sprites = televisionExport();
    testing::ExportChannel& large = sprites.front().frames[0].channels.front();
    testing::ExportChannel& small = sprites.front().frames[2].channels.front();
    if (fault == "outside") {
        // A real sprite of that name lies there, beside the export folder.
        large.fileName = "..\\outside\\News_large_front_p.bmp";
        large.diskName = "../outside/News_large_front_p.bmp";
    } else if (fault == "missing") {
        small.bitmap = QImage();
    }
    const QString xml = testing::writeExport(root, "MyTV", sprites);
    QVERIFY(!xml.isEmpty());
    if (fault == "cut") {
        const QByteArray whole = readAll(xml);
        QVERIFY(writeAll(xml, whole.left(whole.size() / 2)));
    }
    const QMap<QString, QByteArray> before = tree(m_out->path());

    const QStringList arguments = face ? QStringList{"--sprite", "news", "--face", "30,150,100,120,30,300"}
                                       : kCheapNews + QStringList{"--preview", m_out->filePath("preview.png")};
    const Run run = compose(QStringList{"--export-dir", root} + arguments + QStringList{m_picture}, m_fixtures.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith("tellura-compose: ") && run.err.count('\n') == 1, qPrintable(run.err));
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QVERIFY2(run.err.contains("Nothing was written"), qPrintable(run.err));
    QCOMPARE(tree(m_out->path()), before);
}

// Framing on a television's screen: each framing shows the part of the picture it promises, and the sprite is the
// one the library composes with that framing.
void TestCompose::framingOnTheScreen_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<FramingChoice>("framing");
    // What the screen shows across its middle, at a tenth, three tenths, ... of its width ("" where it may be either).
    QTest::addColumn<QStringList>("shown");

    // "halves": red on the left, blue on the right, each half of the screen's shape. "spot": green with a blue spot
    // in the middle, half as wide and high as the screen's shape. "tall": green, four times taller than the screen's
    // shape.
    QTest::newRow("squeeze shows the whole picture")
        << "halves" << QStringList() << FramingChoice() << QStringList{"red", "red", "", "blue", "blue"};
    QTest::newRow("fill at the left edge shows only red")
        << "halves" << QStringList{"--framing", "fill", "--focus", "0,0.5"}
        << FramingChoice{Framing::Fill, QPointF(0, 0.5)} << QStringList{"red", "red", "red", "red", "red"};
    QTest::newRow("fill at the right edge shows only blue")
        << "halves" << QStringList{"--framing", "fill", "--focus", "1,0.5"}
        << FramingChoice{Framing::Fill, QPointF(1, 0.5)} << QStringList{"blue", "blue", "blue", "blue", "blue"};
    QTest::newRow("fill in the middle shows the spot and around it")
        << "spot" << QStringList{"--framing", "fill"} << FramingChoice{Framing::Fill}
        << QStringList{"green", "", "blue", "", "green"};
    QTest::newRow("fill zoomed in 4 times shows only the spot")
        << "spot" << QStringList{"--framing", "fill", "--zoom", "4"} << FramingChoice{Framing::Fill, {0.5, 0.5}, 4}
        << QStringList{"blue", "blue", "blue", "blue", "blue"};
    QTest::newRow("fit puts black bands beside a tall picture")
        << "tall" << QStringList{"--framing", "fit"} << FramingChoice{Framing::Fit}
        << QStringList{"black", "black", "green", "black", "black"};
}

void TestCompose::framingOnTheScreen() {
    QFETCH(QString, picture);
    QFETCH(QStringList, options);
    QFETCH(FramingChoice, framing);
    QFETCH(QStringList, shown);
    const EditorConfig& config = cheapConfig();
    const SaveTarget& row = cheapNews();
    // Pictures twice the screen's size, so that each is squeezed as a photo is.
    const QSize screen = config.screenSize * 2;
    QImage image(picture == "tall" ? QSize(screen.width(), screen.height() * 4)
                                   : QSize(screen.width() * 2, screen.height()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb colour = qRgb(0, 200, 0);
            if (picture == "halves")
                colour = x < image.width() / 2 ? qRgb(220, 0, 0) : qRgb(0, 0, 220);
            else if (picture == "spot" && std::abs(x - image.width() / 2) < screen.width() / 4 &&
                     std::abs(y - image.height() / 2) < screen.height() / 4)
                colour = qRgb(0, 0, 220);
            image.setPixel(x, y, colour);
        }
    }
    const QString path = m_out->filePath(picture + ".png");
    QVERIFY(image.save(path, "PNG"));

    const QString outputDir = m_out->filePath("out");
    QVERIFY(QDir().mkdir(outputDir));
    const Run run =
        compose(kCheapNews + options + QStringList{"--depth", "24", "--output-dir", outputDir, path}, m_out->path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QString written = outputDir + '/' + toQString(row.defaultFileName);
    const QImage expected = SpriteComposer(config, path, framing).compose(row);
    QVERIFY(readAll(written) == encodeBitmap(expected, BitmapDepth::Rgb24));

    const QImage sprite = LoadPicture(written);
    const Face face = screenFace(*config.tile(TileSide::Only), config.screenSize);
    QStringList seen;
    for (int i = 0; i < shown.size(); ++i) {
        const QPointF at = face.at((2 * i + 1) / 10.0, 0.5);
        seen << (shown[i].isEmpty() ? QString() : colourName(sprite.pixel(int(at.x()), int(at.y()))));
    }
    QCOMPARE(seen, shown);
}

// A face of any sprite, given as a template: the picture painted once into that face, framed as asked, saved under
// the template's name in the output folder; the template itself stays as it was.
void TestCompose::faceOnTemplate_data() {
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<FramingChoice>("framing");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("written");

    QTest::newRow("squeeze, 8-bit") << "Board.bmp" << QStringList() << FramingChoice() << 8 << "Board.bmp";
    QTest::newRow("fill at a focus, zoomed in, 24-bit")
        << "Board.bmp" << QStringList{"--framing", "fill", "--focus", "0.3,0.6", "--zoom", "1.5", "--depth", "24"}
        << FramingChoice{Framing::Fill, QPointF(0.3, 0.6), 1.5} << 24 << "Board.bmp";
    QTest::newRow("fit") << "Board.bmp" << QStringList{"--framing", "fit"} << FramingChoice{Framing::Fit} << 8
                         << "Board.bmp";
    QTest::newRow("a PNG template is saved as a bitmap")
        << "board.png" << QStringList() << FramingChoice() << 8 << "board.bmp";
}

void TestCompose::faceOnTemplate() {
    QFETCH(QString, templateName);
    QFETCH(QStringList, options);
    QFETCH(FramingChoice, framing);
    QFETCH(int, depth);
    QFETCH(QString, written);
    QVERIFY(QDir(m_out->path()).mkpath("in/out"));
    const QString spriteTemplate = m_out->filePath("in/" + templateName);
    const QByteArray templateBytes =
        templateName.endsWith(".png") ? QByteArray() : testing::rle8Bitmap(boardSprite(kBoardSize));
    if (templateBytes.isEmpty())
        QVERIFY(boardSprite(kBoardSize).save(spriteTemplate, "PNG"));
    else
        QVERIFY(writeAll(spriteTemplate, templateBytes));
    const QByteArray templateBefore = readAll(spriteTemplate);

    const QString outputDir = m_out->filePath("in/out");
    const Run run = compose(QStringList{"--template", spriteTemplate, "--face", kBoardFace} + options +
                                QStringList{"--output-dir", outputDir, m_picture},
                            m_fixtures.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QDir::toNativeSeparators(outputDir + '/' + written) + '\n');
    QCOMPARE(entries(outputDir), QStringList{written});
    QCOMPARE(readAll(spriteTemplate), templateBefore);

    const QImage original = LoadPicture(spriteTemplate);
    const QImage painted = paintedFace(original, 0, kBoardFace, m_picture, framing);
    QVERIFY(painted.pixel(40, 45) != original.convertToFormat(QImage::Format_RGB32).pixel(40, 45));
    QVERIFY(readAll(outputDir + '/' + written) ==
            encodeBitmap(painted, depth == 24 ? BitmapDepth::Rgb24 : BitmapDepth::Indexed8, original));
}

// Saved over its own template (the current folder is the template's), the sprite keeps its original beside it, once,
// and a second run paints on that original again: a picture with see-through parts shows no trace of the first run.
void TestCompose::faceReplacingItsTemplate() {
    const QString board = m_out->filePath("Board.bmp");
    const QByteArray original = testing::rle8Bitmap(boardSprite(kBoardSize));
    QVERIFY(writeAll(board, original));
    QImage glass(30, 20, QImage::Format_ARGB32);
    for (int y = 0; y < glass.height(); ++y)
        for (int x = 0; x < glass.width(); ++x)
            glass.setPixel(x, y, qRgba(x * 8, 40, 200, 60 + y * 6));
    const QString picture = m_fixtures.filePath("glass.png");
    QVERIFY(glass.save(picture, "PNG"));

    const QImage expected = paintedFace(LoadPicture(board), 0, kBoardFace, picture, FramingChoice());
    const QByteArray expectedBytes = encodeBitmap(expected, BitmapDepth::Indexed8, LoadPicture(board));
    for (int runs = 1; runs <= 2; ++runs) {
        const Run run = compose({"--template", "Board.bmp", "--face", kBoardFace, picture}, m_out->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QDir::toNativeSeparators(board) + '\n');
        QCOMPARE(entries(m_out->path()), (QStringList{"Board.bmp", "tellura-originals", kStateFileName}));
        QCOMPARE(readAll(m_out->filePath("tellura-originals/Board.bmp")), original);
        QVERIFY2(readAll(board) == expectedBytes, qPrintable(QStringLiteral("run %1").arg(runs)));
    }
}

// A template that is a sprite of an export folder is painted on the original the export keeps: saved over itself,
// it keeps its original at the top of the export folder, as a save into the export does; saved elsewhere, it is still
// painted on that original, never on the file Tellura! wrote.
void TestCompose::faceOnATemplateOfAnExportFolder() {
    const QString root = m_out->filePath("export");
    QVERIFY(!testing::writeExport(root, "Easel", easelExport()).isEmpty());
    const QString large = root + '/' + canvasFiles(2)[0];
    const QByteArray original = readAll(large);
    const QImage expected = paintedFace(LoadPicture(large), 0, kBoardFace, m_picture, FramingChoice());

    const Run inPlace =
        compose({"--template", large, "--face", kBoardFace, "--output-dir", QFileInfo(large).path(), m_picture},
                m_fixtures.path());
    QCOMPARE(inPlace.err, QString());
    QCOMPARE(inPlace.exitCode, 0);
    QCOMPARE(readAll(root + "/tellura-originals/" + canvasFiles(2)[0]), original);
    QVERIFY(!QFileInfo::exists(QFileInfo(large).path() + "/tellura-originals"));
    QVERIFY(readAll(large) == encodeBitmap(expected, BitmapDepth::Indexed8,
                                           LoadPicture(root + "/tellura-originals/" + canvasFiles(2)[0])));

    const QString elsewhere = m_out->filePath("elsewhere");
    QVERIFY(QDir().mkdir(elsewhere));
    // A smaller face, so that the first run's picture would show around it on the file written.
    const QString smaller = "30,40,60,25,30,60";
    const Run copy =
        compose({"--template", large, "--face", smaller, "--output-dir", elsewhere, "--depth", "24", m_picture},
                m_fixtures.path());
    QCOMPARE(copy.err, QString());
    QCOMPARE(copy.exitCode, 0);
    QCOMPARE(LoadPicture(elsewhere + '/' + QFileInfo(large).fileName()).convertToFormat(QImage::Format_RGB32),
             paintedFace(LoadPicture(root + "/tellura-originals/" + canvasFiles(2)[0]), 0, smaller, m_picture,
                         FramingChoice()));
}

// A face of a sprite of an export folder, found through its description: every zoom of the view is painted, with
// the face halved and quartered, each on its own pixels; the other view, the other sprites and the other object stay;
// the originals are kept.
void TestCompose::faceInExportFolder_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("twoObjects");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<FramingChoice>("framing");
    QTest::addColumn<int>("depth");

    QTest::newRow("the first frame's view, the name in other letters")
        << QStringList{"--sprite", "CANVAS"} << false << 2 << FramingChoice() << 8;
    QTest::newRow("another view, fill at a focus, 24-bit")
        << QStringList{"--sprite", "canvas",  "--rotation", "0",       "--framing",
                       "fill",     "--focus", "0.1,0.9",    "--depth", "24"}
        << false << 0 << FramingChoice{Framing::Fill, QPointF(0.1, 0.9)} << 24;
    QTest::newRow("--object picks one of two objects")
        << QStringList{"--sprite", "canvas", "--object", "EASEL", "--framing", "fit"} << true << 2
        << FramingChoice{Framing::Fit} << 8;
}

void TestCompose::faceInExportFolder() {
    QFETCH(QStringList, options);
    QFETCH(bool, twoObjects);
    QFETCH(int, rotation);
    QFETCH(FramingChoice, framing);
    QFETCH(int, depth);
    const QString root = m_out->filePath("export");
    QVERIFY(!testing::writeExport(root, "Easel", easelExport()).isEmpty());
    if (twoObjects)
        QVERIFY(!testing::writeExport(root + "/other", "Other", easelExport()).isEmpty());
    const QMap<QString, QByteArray> before = tree(root);

    const Run run = compose(QStringList{"--export-dir", root, "--face", kBoardFace} + options + QStringList{m_picture},
                            m_fixtures.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QString printed;
    for (const QString& file : canvasFiles(rotation))
        printed += QDir::toNativeSeparators(root + '/' + file) + '\n';
    QCOMPARE(run.out, printed);

    QMap<QString, QByteArray> expected = before;
    for (int zoom = 0; zoom < kZoomCount; ++zoom) {
        const QString file = canvasFiles(rotation)[zoom];
        const QImage exported = LoadPicture(root + "/tellura-originals/" + file);
        const QImage painted = paintedFace(exported, zoom, kBoardFace, m_picture, framing);
        QVERIFY(painted != exported.convertToFormat(QImage::Format_RGB32));
        expected.insert(file,
                        encodeBitmap(painted, depth == 24 ? BitmapDepth::Rgb24 : BitmapDepth::Indexed8, exported));
        expected.insert("tellura-originals/" + file, before.value(file));
    }
    expected.insert("tellura-originals/", QByteArray());
    expected.insert("tellura-originals/canvas/", QByteArray());
    const QMap<QString, QByteArray> after = tree(root);
    for (const QString& file : canvasFiles(rotation))
        QCOMPARE(ExportState::read(root).lastWritten(root + '/' + file), ExportState::hashOf(expected.value(file)));
    expected.insert(kStateFileName, after.value(kStateFileName));
    QCOMPARE(after.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

// What cannot be painted is refused with the reason, naming what there is, and nothing is written.
void TestCompose::faceInExportFolderRefused_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("layout"); // "easel", "two objects" or "no description"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");

    const QStringList canvas{"--sprite", "canvas"};
    QTest::newRow("no such sprite") << QStringList{"--sprite", "screen"} << "easel" << 1
                                    << QStringList{"“screen”", "“canvas” and “legs”"};
    QTest::newRow("no such view") << (canvas + QStringList{"--rotation", "1"}) << "easel" << 1
                                  << QStringList{"no view 1", "0 and 2"};
    QTest::newRow("a sprite of two objects")
        << canvas << "two objects" << 2
        << QStringList{"Easel.xml", QDir::toNativeSeparators("other/Other.xml"), "--object"};
    QTest::newRow("no such object") << (canvas + QStringList{"--object", "chair"}) << "two objects" << 1
                                    << QStringList{"“chair”", "“Easel” and “Other”"};
    QTest::newRow("no description") << canvas << "no description" << 1 << QStringList{"no export description"};
    QTest::newRow("a face wholly outside the large frame")
        << (canvas + QStringList{"--face", "200,10,300,10,200,60"}) << "easel" << 2
        << QStringList{"outside the 100 × 80 sprite"};
    QTest::newRow("a face of five numbers")
        << (canvas + QStringList{"--face", "1,2,3,4,5"}) << "easel" << 2 << QStringList{"six numbers"};
    QTest::newRow("--rotation beyond the views")
        << (canvas + QStringList{"--rotation", "4"}) << "easel" << 2 << QStringList{"“4”"};
    QTest::newRow("--rotation not a number")
        << (canvas + QStringList{"--rotation", "front"}) << "easel" << 2 << QStringList{"“front”"};
    QTest::newRow("--export-dir without --sprite") << QStringList() << "easel" << 2 << QStringList{"--sprite NAME"};
}

void TestCompose::faceInExportFolderRefused() {
    QFETCH(QStringList, options);
    QFETCH(QString, layout);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    const QString root = m_out->filePath("export");
    QVERIFY(!testing::writeExport(root, "Easel", easelExport()).isEmpty());
    if (layout == "two objects")
        QVERIFY(!testing::writeExport(root + "/other", "Other", easelExport()).isEmpty());
    if (layout == "no description")
        QVERIFY(QFile::remove(root + "/Easel.xml"));
    const QMap<QString, QByteArray> before = tree(m_out->path());

    // The last --face given would be refused as given twice: the row's own face comes instead of the good one.
    const QStringList face = options.contains("--face") ? QStringList() : QStringList{"--face", kBoardFace};
    const Run run =
        compose(QStringList{"--export-dir", root} + face + options + QStringList{m_picture}, m_fixtures.path());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith("tellura-compose: ") && run.err.count('\n') == 1, qPrintable(run.err));
    for (const QString& words : said)
        QVERIFY2(run.err.contains(words), qPrintable(run.err));
    QCOMPARE(tree(m_out->path()), before);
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
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, composer::helpText());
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
