// The shipped artwork: sizes and bitmap depths, the television boxes of the template sprites, the screen faces under
// the skew transfer, the icon, and that the committed files are exactly
// what the artwork generator draws.
#include "BuiltInPictures.h"
#include "Catalogue.h"
#include "PictureFiles.h"
#include "PictureSurface.h"
#include "SkewPicBox.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>

using namespace tellura;

namespace {

constexpr QRgb kYellow = qRgb(255, 255, 0);

QByteArray rawAsset(const QString& file) {
    QFile in(QStringLiteral(TELLURA_SOURCE_DIR "/assets/") + file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

quint32 le32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}
quint16 le16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

QImage resourcePicture(const QString& file) {
    return QImage(QStringLiteral(":/assets/") + file).convertToFormat(QImage::Format_RGB32);
}

QRgb at(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}

// Bounding box of the pixels that are not pure yellow.
QRect televisionBounds(const QImage& sprite) {
    QRect bounds;
    for (int y = 0; y < sprite.height(); ++y)
        for (int x = 0; x < sprite.width(); ++x)
            if (at(sprite, x, y) != kYellow)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

const TileConfig* tileWithTemplate(const QString& resource, const EditorConfig** editor) {
    for (const EditorConfig& config : allEditorConfigs())
        for (const TileConfig& tile : config.tiles)
            if (QLatin1String(tile.templateResource.data(), qsizetype(tile.templateResource.size())) == resource) {
                *editor = &config;
                return &tile;
            }
    return nullptr;
}

QString toString(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

class AssetsTest : public QObject {
    Q_OBJECT

private slots:
    void sizeAndDepth_data();
    void sizeAndDepth();
    void missingPictureIsNamed();
    void templateBox_data();
    void templateBox();
    void screenFaceUnderTransfer_data();
    void screenFaceUnderTransfer();
    void defaultScreensArePlain_data();
    void defaultScreensArePlain();
    void thumbnailsShowATelevisionOnGrey_data();
    void thumbnailsShowATelevisionOnGrey();
    void iconImages_data();
    void iconImages();
    void installerPictureFitsTheWizardPage();
    void generatorRedrawsTheCommittedFiles();
};

void AssetsTest::sizeAndDepth_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bitsPerPixel");

    for (const char* sprite :
         {"cheap", "moderate", "expensive-left", "expensive-right", "wallmount-left", "wallmount-right"})
        QTest::newRow(sprite) << QStringLiteral("sprites/%1.bmp").arg(sprite) << QSize(136, 384) << 8;
    QTest::newRow("cheap screen") << "screens/cheap.bmp" << QSize(15, 15) << 24;
    QTest::newRow("moderate screen") << "screens/moderate.bmp" << QSize(44, 41) << 24;
    QTest::newRow("expensive screen") << "screens/expensive.bmp" << QSize(95, 65) << 24;
    QTest::newRow("wall mount screen") << "screens/wallmount.bmp" << QSize(99, 68) << 24;
    for (const char* name : {"expensive", "cheap", "moderate"})
        QTest::newRow(qPrintable(QStringLiteral("base %1 thumbnail").arg(name)))
            << QStringLiteral("thumbnails/base-%1.bmp").arg(name) << QSize(100, 100) << 24;
    for (const char* name : {"expensive", "cheap", "moderate", "wallmount"})
        QTest::newRow(qPrintable(QStringLiteral("superstar %1 thumbnail").arg(name)))
            << QStringLiteral("thumbnails/superstar-%1.bmp").arg(name) << QSize(90, 90) << 24;
    QTest::newRow("normal background") << "backgrounds/normal.bmp" << QSize(750, 475) << 24;
    QTest::newRow("large background") << "backgrounds/large.bmp" << QSize(815, 565) << 24;
}

void AssetsTest::sizeAndDepth() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, bitsPerPixel);

    QCOMPARE(QImage(QStringLiteral(":/assets/") + file).size(), size);
    // The program's own quick path for plain bitmaps gives what Qt's reader gives, to the pixel and the resolution.
    QImageReader reader(QStringLiteral(":/assets/") + file, "bmp");
    const QImage qtRead = reader.read();
    const QImage ours = builtInPicture(QStringLiteral(":/assets/") + file);
    QCOMPARE(ours.format(), qtRead.format());
    QCOMPARE(ours.dotsPerMeterX(), qtRead.dotsPerMeterX());
    QCOMPARE(ours.dotsPerMeterY(), qtRead.dotsPerMeterY());
    QVERIFY(ours == qtRead);

    const QByteArray raw = rawAsset(file);
    QVERIFY2(raw.size() >= 54 && raw.startsWith("BM"), qPrintable(file));
    QCOMPARE(le32(raw, 14), 40u);                  // BITMAPINFOHEADER, which every reader takes
    QCOMPARE(qint32(le32(raw, 18)), size.width()); // width
    QCOMPARE(qint32(le32(raw, 22)), size.height());
    QCOMPARE(int(le16(raw, 28)), bitsPerPixel);
    QCOMPARE(le32(raw, 30), 0u); // uncompressed
    if (bitsPerPixel == 8) {
        const quint32 tableEntries = (le32(raw, 10) - 54) / 4;
        QCOMPARE(tableEntries, 256u);
        QVERIFY(le32(raw, 46) == 0 || le32(raw, 46) == 256);
    }
}

/// Only a broken build lacks one of its pictures; the message then names the one it lacks.
void AssetsTest::missingPictureIsNamed() {
    const QString path = QStringLiteral(":/assets/sprites/no-such-television.bmp");
    try {
        builtInPicture(path);
        QFAIL("a missing picture opened");
    } catch (const PictureError& error) {
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
}

// Every template sprite once, with the bounds the catalogue gives its television (the base game and Superstar
// editors of a television share its tiles).
namespace {

void addTemplateRows() {
    QTest::addColumn<QString>("templateResource");
    QTest::addColumn<QRect>("box");
    QStringList seen;
    for (const EditorConfig& config : allEditorConfigs()) {
        for (const TileConfig& tile : config.tiles) {
            const QString resource = toString(tile.templateResource);
            if (seen.contains(resource))
                continue;
            seen << resource;
            QTest::newRow(qPrintable(QFileInfo(resource).baseName())) << resource << tile.spriteBounds;
        }
    }
    QCOMPARE(seen.size(), 6);
}

} // namespace

void AssetsTest::templateBox_data() {
    addTemplateRows();
}

void AssetsTest::templateBox() {
    QFETCH(QString, templateResource);
    QFETCH(QRect, box);

    const QImage sprite = QImage(templateResource).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(televisionBounds(sprite), box);
    // The game keys out pure yellow only: a nearly-yellow pixel would show as a yellow fringe around the set.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = at(sprite, x, y);
            const bool nearlyYellow = qRed(p) > 224 && qGreen(p) > 224 && qBlue(p) < 48;
            if (p != kYellow && nearlyYellow)
                QFAIL(qPrintable(QStringLiteral("nearly yellow pixel at %1, %2").arg(x).arg(y)));
        }
}

void AssetsTest::screenFaceUnderTransfer_data() {
    addTemplateRows();
}

// The glass of each template is drawn in the colours of the television's switched-off screen image, and nowhere
// else. Pasting a picture with the catalogue's parameters must cover that glass: no glass pixel outside the sheared
// parallelogram, and over the set no more than a few edge rows of the parallelogram that are not glass.
void AssetsTest::screenFaceUnderTransfer() {
    QFETCH(QString, templateResource);
    QFETCH(QRect, box);

    const EditorConfig* editor = nullptr;
    const TileConfig* tile = tileWithTemplate(templateResource, &editor);
    QVERIFY(tile);
    const QImage sprite = QImage(templateResource).convertToFormat(QImage::Format_RGB32);
    const QImage screen = QImage(toString(editor->screenImageResource)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), editor->screenSize);

    QSet<QRgb> glassColours;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            glassColours.insert(at(screen, x, y));

    // Where a plain red picture lands; red appears nowhere on the template.
    QImage red(editor->screenSize, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    // The transfer's spans are one less than the box's sides.
    const int widthSpan = editor->screenSize.width() - 1;
    const int heightSpan = editor->screenSize.height() - 1;
    PictureSurface canvas(sprite);
    SkewPicBox(PictureSurface(red), canvas, kSkewAngle, 0, 0, widthSpan, heightSpan, tile->destinationX,
               tile->destinationY);
    // And the switched-off screen itself, as "Change Screen" pastes it before any picture is opened.
    PictureSurface switchedOff(sprite);
    SkewPicBox(PictureSurface(screen), switchedOff, kSkewAngle, 0, 0, widthSpan, heightSpan, tile->destinationX,
               tile->destinationY);

    int glassPixels = 0;
    for (int x = 0; x < sprite.width(); ++x) {
        int coveredNotGlass = 0;
        int covered = 0;
        for (int y = 0; y < sprite.height(); ++y) {
            QVERIFY2(at(sprite, x, y) != qRgb(255, 0, 0), "the template uses the test's marker colour");
            const bool isGlass = glassColours.contains(at(sprite, x, y));
            const bool underPicture = at(canvas.Image(), x, y) == qRgb(255, 0, 0);
            if (isGlass && !underPicture)
                QFAIL(
                    qPrintable(QStringLiteral("glass pixel at %1, %2 is not under the pasted picture").arg(x).arg(y)));
            if (isGlass) {
                ++glassPixels;
                // Pasting the switched-off screen leaves the glass as it was drawn.
                if (at(switchedOff.Image(), x, y) != at(sprite, x, y))
                    QFAIL(qPrintable(QStringLiteral("glass at %1, %2 changes when the switched-off screen is pasted")
                                         .arg(x)
                                         .arg(y)));
            }
            if (underPicture) {
                ++covered;
                if (!isGlass)
                    ++coveredNotGlass;
            }
        }
        // The picture's first and last columns may fall on the thin side of a frame.
        const int pictureColumn = x - tile->destinationX;
        const bool edgeColumn = pictureColumn == 0 || pictureColumn == widthSpan;
        if (covered > 0 && x >= box.left() && x <= box.right() && !edgeColumn && coveredNotGlass > 4)
            QFAIL(qPrintable(
                QStringLiteral("column %1: %2 pixels under the picture are not glass").arg(x).arg(coveredNotGlass)));
    }
    QVERIFY(glassPixels > 0);
}

void AssetsTest::defaultScreensArePlain_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("darkest");
    QTest::addColumn<int>("lightest");
    QTest::newRow("cheap") << "screens/cheap.bmp" << 64 << 160;
    QTest::newRow("moderate") << "screens/moderate.bmp" << 64 << 160;
    QTest::newRow("expensive") << "screens/expensive.bmp" << 64 << 160;
    QTest::newRow("wall mount, black") << "screens/wallmount.bmp" << 0 << 32;
}

// A switched-off screen: grey (or black), with at most a faint sheen.
void AssetsTest::defaultScreensArePlain() {
    QFETCH(QString, file);
    QFETCH(int, darkest);
    QFETCH(int, lightest);
    const QImage screen = resourcePicture(file);
    QSet<QRgb> colours;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb p = at(screen, x, y);
            colours.insert(p);
            QVERIFY(qAbs(qRed(p) - qGreen(p)) <= 8 && qAbs(qGreen(p) - qBlue(p)) <= 8);
            QVERIFY(qGray(p) >= darkest && qGray(p) <= lightest);
        }
    QVERIFY(colours.size() <= 4);
}

void AssetsTest::thumbnailsShowATelevisionOnGrey_data() {
    QTest::addColumn<QString>("file");
    for (const char* name : {"base-expensive", "base-cheap", "base-moderate", "superstar-expensive", "superstar-cheap",
                             "superstar-moderate", "superstar-wallmount"})
        QTest::newRow(name) << QStringLiteral("thumbnails/%1.bmp").arg(name);
}

// The thumbnails sit borderless on the window's grey screen: grey all round, a television in the middle.
void AssetsTest::thumbnailsShowATelevisionOnGrey() {
    QFETCH(QString, file);
    const QImage thumbnail = resourcePicture(file);
    const int last = thumbnail.width() - 1;
    for (int i = 0; i <= last; ++i) {
        QCOMPARE(at(thumbnail, i, 0), kLightGrey);
        QCOMPARE(at(thumbnail, i, last), kLightGrey);
        QCOMPARE(at(thumbnail, 0, i), kLightGrey);
        QCOMPARE(at(thumbnail, last, i), kLightGrey);
    }
    int drawn = 0;
    for (int y = 0; y <= last; ++y)
        for (int x = 0; x <= last; ++x)
            drawn += at(thumbnail, x, y) != kLightGrey;
    QVERIFY2(drawn > thumbnail.width() * thumbnail.height() / 5, "the television fills too little of the thumbnail");
}

// One image of the .ico file: where its directory entry says it is.
struct IconEntry {
    int side = 0;
    int bitsPerPixel = 0;
    QByteArray data;
};

QList<IconEntry> iconEntries(const QByteArray& raw) {
    QList<IconEntry> entries;
    if (raw.size() < 6 || le16(raw, 0) != 0 || le16(raw, 2) != 1)
        return entries;
    for (int entry = 0; entry < le16(raw, 4) && 6 + 16 * (entry + 1) <= raw.size(); ++entry) {
        const int header = 6 + 16 * entry;
        const quint32 size = le32(raw, header + 8);
        const quint32 offset = le32(raw, header + 12);
        if (quint8(raw[header]) != quint8(raw[header + 1]) || offset + quint64(size) > quint64(raw.size()))
            return {};
        entries.append(
            {quint8(raw[header]) == 0 ? 256 : quint8(raw[header]), le16(raw, header + 6), raw.mid(offset, size)});
    }
    return entries;
}

void AssetsTest::iconImages_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("bitsPerPixel"); // in the .ico file; 0: not in it
    QTest::addColumn<bool>("png");         // stored as a PNG inside the .ico
    QTest::addColumn<bool>("inTheme");     // also drawn as a PNG for the desktop's icon theme

    // Windows takes 16, 24, 32, 48 and 256 from the .ico; the desktop's icon theme takes the PNGs.
    QTest::newRow("16, classic colours") << 16 << 4 << false << true;
    QTest::newRow("24") << 24 << 32 << false << false;
    QTest::newRow("32, classic colours") << 32 << 4 << false << true;
    QTest::newRow("48") << 48 << 32 << false << true;
    QTest::newRow("64, theme only") << 64 << 0 << false << true;
    QTest::newRow("128, theme only") << 128 << 0 << false << true;
    QTest::newRow("256 as PNG") << 256 << 32 << true << true;
}

void AssetsTest::iconImages() {
    QFETCH(int, side);
    QFETCH(int, bitsPerPixel);
    QFETCH(bool, png);
    QFETCH(bool, inTheme);

    const QList<IconEntry> entries = iconEntries(rawAsset("tellura.ico"));
    QCOMPARE(entries.size(), 5);
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const IconEntry& e) { return e.side == side; });
    QCOMPARE(entry != entries.end(), bitsPerPixel != 0);

    const QByteArray themePng = rawAsset(QStringLiteral("icons/tellura-%1.png").arg(side));
    QCOMPARE(themePng.startsWith("\x89PNG\r\n\x1a\n"), inTheme);
    QList<QImage> images;
    if (inTheme)
        images << QImage::fromData(themePng, "PNG");
    if (entry != entries.end()) {
        QCOMPARE(entry->bitsPerPixel, bitsPerPixel);
        QCOMPARE(entry->data.startsWith("\x89PNG"), png);
        if (png)
            QVERIFY2(entry->data == themePng, "the .ico and the icon theme carry different 256-pixel icons");
        else
            QCOMPARE(le32(entry->data, 8), quint32(2 * side)); // colours and mask
        // What Windows shows, read back through Qt's own .ico reader.
        QBuffer buffer;
        buffer.setData(rawAsset("tellura.ico"));
        QImageReader reader(&buffer, "ico");
        QVERIFY(reader.jumpToImage(int(entry - entries.begin())));
        images << reader.read();
        QVERIFY2(!images.last().isNull(), qPrintable(reader.errorString()));
    }
    for (const QImage& read : images) {
        const QImage image = read.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(side, side));
        QSet<QRgb> colours;
        int seeThrough = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    ++seeThrough;
                else
                    colours.insert(image.pixel(x, y));
            }
        if (bitsPerPixel == 4)
            QVERIFY(colours.size() <= 16);
        QVERIFY2(colours.size() >= 6, "a television with a picture needs more than a few colours");
        QVERIFY2(seeThrough > 0 && seeThrough < side * side / 2, "the icon is not shaped by its see-through parts");
        QCOMPARE(qAlpha(image.pixel(side / 2, side / 2)), 255);
    }
}

// The picture beside the installer's finish page: a plain 24-bit bitmap, which the installer builder takes, of the
// page's 164 x 314 pixels.
void AssetsTest::installerPictureFitsTheWizardPage() {
    const QByteArray raw = rawAsset(QStringLiteral("installer/finish.bmp"));
    QVERIFY2(raw.size() >= 54 && raw.startsWith("BM"), "installer/finish.bmp is missing or not a bitmap");
    QCOMPARE(le32(raw, 14), 40u);
    QCOMPARE(qint32(le32(raw, 18)), 164);
    QCOMPARE(qint32(le32(raw, 22)), 314);
    QCOMPARE(int(le16(raw, 28)), 24);
    QCOMPARE(le32(raw, 30), 0u);
    QImage picture;
    QVERIFY(picture.loadFromData(raw, "BMP"));
    QCOMPARE(picture.size(), QSize(164, 314));
}

// The committed artwork can always be drawn again: the generator writes the very same bytes, and nothing else.
void AssetsTest::generatorRedrawsTheCommittedFiles() {
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess generator;
    generator.start(QStringLiteral(TELLURA_ARTWORK_GENERATOR), {out.path()});
    QVERIFY(generator.waitForFinished(120000));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());

    QStringList written;
    QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(out.path()).relativeFilePath(it.next());
    written.sort();
    // Every picture in assets/, whether built into the programs or installed beside them.
    const QDir source(QStringLiteral(TELLURA_SOURCE_DIR "/assets"));
    QStringList committed;
    QDirIterator assets(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (assets.hasNext())
        committed << source.relativeFilePath(assets.next());
    committed.removeAll(QStringLiteral("CMakeLists.txt"));
    committed.sort();
    QCOMPARE(written, committed);

    for (const QString& file : written) {
        QFile drawn(QDir(out.path()).filePath(file));
        QVERIFY(drawn.open(QIODevice::ReadOnly));
        if (drawn.readAll() != rawAsset(file))
            QFAIL(qPrintable(file + QStringLiteral(" differs from what the generator draws; run the artwork target")));
    }
}

QTEST_GUILESS_MAIN(AssetsTest)
#include "tst_assets.moc"
