// LoadPicture and SavePicture: what opens, what is refused and how, and the bitmaps that the game's tools read.

#include "ChangeScreen.h"
#include "FileReplace.h"
#include "NativeNames.h"
#include "PictureFiles.h"
#include "PictureSurface.h"
#include "SkewPicBox.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include "TestPlatform.h"
#include <array>

#include <cmath>
#include <functional>
#include <optional>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <qt_windows.h>
#endif

using namespace tellura;

namespace {

/// The system's own codes for the failures a save meets: errno values on Unix, GetLastError() values on Windows.
namespace systemError {
#ifdef Q_OS_UNIX
constexpr int kDiskFull = ENOSPC;
constexpr int kQuotaExceeded = EDQUOT;
constexpr int kAccessDenied = EACCES;
constexpr int kIoError = EIO;
constexpr int kOtherDevice = EXDEV;
#else
constexpr int kDiskFull = ERROR_DISK_FULL;
constexpr int kQuotaExceeded = ERROR_HANDLE_DISK_FULL; // what a share says when the quota runs out
constexpr int kAccessDenied = ERROR_ACCESS_DENIED;
constexpr int kIoError = ERROR_WRITE_FAULT;
constexpr int kOtherDevice = ERROR_NOT_SAME_DEVICE;
#endif
} // namespace systemError

QString dataFile(const QString& name) {
    return QStringLiteral(TELLURA_TEST_DATA "/") + name;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QImage noise(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

bool isYellow(QRgb p) {
    return (p & 0xffffff) == 0xffff00;
}

/// Mean absolute difference per channel, over the pixels both pictures have.
double meanError(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

/// Peak signal-to-noise ratio over the pixels that are not pure yellow in `truth`.
double psnrBesideYellow(const QImage& truth, const QImage& test) {
    double squared = 0;
    qint64 samples = 0;
    for (int y = 0; y < truth.height(); ++y) {
        for (int x = 0; x < truth.width(); ++x) {
            const QRgb p = truth.pixel(x, y), q = test.pixel(x, y);
            if (isYellow(p))
                continue;
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                squared += d * d;
            samples += 3;
        }
    }
    return squared == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * samples / squared);
}

/// A Wall Mount sprite with a photograph on its screen: yellow all round, the rose squeezed into the 99 × 68 box.
QImage roseOnYellowCanvas() {
    PictureSurface box(QImage(99, 68, QImage::Format_RGB32));
    box.PaintPicture(LoadPicture(dataFile("rose.png")), 0, 0, box.ScaleWidth(), box.ScaleHeight());
    QImage canvas(136, 384, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 0));
    for (int y = 0; y < 68; ++y)
        for (int x = 0; x < 99; ++x)
            canvas.setPixel(18 + x, 250 + y, box.Image().pixel(x, y));
    return canvas;
}

/// A template sprite as the artwork is drawn: yellow with a body in 200 shades and a few details.
QImage spriteWithFewColours(QSize size) {
    QImage sprite(size, QImage::Format_RGB32);
    sprite.fill(qRgb(255, 255, 0));
    for (int y = size.height() / 4; y < size.height(); ++y)
        for (int x = 0; x < size.width() - 1; ++x)
            sprite.setPixel(x, y, qRgb(40 + (x + y) % 200, 30, 200 - (x + y) % 200));
    return sprite;
}

/// Files in `folder` other than `keep`, e.g. a temporary file left behind by a failed save.
QStringList strayFiles(const QString& folder, const QStringList& keep) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : keep)
        names.removeAll(name);
    return names;
}

/// Decodes a bitmap with another program; an empty result with `skipped` set when that program is not here.
QImage readWithImageMagick(const QString& path, QSize size, bool& skipped) {
    skipped = QStandardPaths::findExecutable("convert").isEmpty();
    if (skipped)
        return {};
    QProcess convert;
    convert.start("convert", {path, "-depth", "8", "rgb:-"});
    if (!convert.waitForFinished(60000) || convert.exitCode() != 0)
        return {};
    const QByteArray rgb = convert.readAllStandardOutput();
    if (rgb.size() != qsizetype(size.width()) * size.height() * 3)
        return {};
    return QImage(reinterpret_cast<const uchar*>(rgb.constData()), size.width(), size.height(), size.width() * 3,
                  QImage::Format_RGB888)
        .convertToFormat(QImage::Format_RGB32);
}

QString pythonWithPillow() {
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(python, {"-c", "import PIL"});
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

QImage readWithPillow(const QString& path, QSize size, bool& skipped) {
    static const QString python = pythonWithPillow();
    skipped = python.isEmpty();
    if (skipped)
        return {};
    QProcess pillow;
    pillow.start(python, {"-c",
                          "import sys\nfrom PIL import Image\n"
                          "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGB').tobytes())",
                          path});
    if (!pillow.waitForFinished(60000) || pillow.exitCode() != 0)
        return {};
    const QByteArray rgb = pillow.readAllStandardOutput();
    if (rgb.size() != qsizetype(size.width()) * size.height() * 3)
        return {};
    return QImage(reinterpret_cast<const uchar*>(rgb.constData()), size.width(), size.height(), size.width() * 3,
                  QImage::Format_RGB888)
        .convertToFormat(QImage::Format_RGB32);
}

quint32 le32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 le16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

/// What a failing call must leave behind: the exception's message names the file and says why.
void verifyMessage(const PictureError& error, const QString& path, const QString& reason) {
    const QString name = QFileInfo(path).fileName();
    QVERIFY2(error.message().contains(QStringLiteral("“%1”").arg(name)), qPrintable(error.message()));
    QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    QCOMPARE(QString::fromStdString(error.what()), error.message());
    QCOMPARE(error.path(), path);
}

/// A Windows bitmap made byte by byte: file header, a 40-byte info header (or `infoSize` bytes, the rest zero apart
/// from the bit-field masks of a larger header), the colour table and the pixel data as given.
struct BitmapFile {
    int width = 0;
    int height = 0; // negative: rows top to bottom
    int bitsPerPixel = 8;
    quint32 compression = 0;
    QList<QRgb> palette;
    QByteArray pixels;
    int infoSize = 40;
    std::array<quint32, 4> masks{}; // red, green, blue, alpha, for headers of 108 bytes and more

    QByteArray bytes() const {
        QByteArray info(infoSize, '\0');
        auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, info.data() + at); };
        put32(0, quint32(infoSize));
        put32(4, quint32(width));
        put32(8, quint32(height));
        qToLittleEndian(quint16(1), info.data() + 12);
        qToLittleEndian(quint16(bitsPerPixel), info.data() + 14);
        put32(16, compression);
        put32(20, quint32(pixels.size()));
        put32(32, quint32(palette.size()));
        if (infoSize >= 108)
            for (int i = 0; i < 4; ++i)
                put32(40 + 4 * i, masks[std::size_t(i)]);
        QByteArray table;
        for (QRgb c : palette) {
            const char entry[4]{char(qBlue(c)), char(qGreen(c)), char(qRed(c)), '\0'};
            table += QByteArray(entry, 4);
        }
        const quint32 offBits = quint32(14 + info.size() + table.size());
        QByteArray file("BM");
        QByteArray header(12, '\0');
        qToLittleEndian(quint32(offBits + pixels.size()), header.data());
        qToLittleEndian(offBits, header.data() + 8);
        return file + header + info + table + pixels;
    }
};

/// Run-length codes for rows of colour-table indices, bottom row first, each ended by end-of-line, then end-of-bitmap.
/// Rows of RLE4 bitmaps hold two pixels a byte in each run.
QByteArray runLengthRows(const QList<QByteArray>& rowsBottomUp, bool fourBit) {
    QByteArray codes;
    for (const QByteArray& row : rowsBottomUp) {
        for (qsizetype x = 0; x < row.size();) {
            qsizetype run = 1;
            while (x + run < row.size() && row[x + run] == row[x] && run < 254)
                ++run;
            codes += char(run);
            codes += fourBit ? char(row[x] << 4 | row[x]) : row[x];
            x += run;
        }
        codes += QByteArray("\x00\x00", 2);
    }
    return codes + QByteArray("\x00\x01", 2);
}

/// A progressive grey JPEG whose frame claims `size` × `size` pixels: a DC scan of `dcBytes` zero bytes (every block
/// flat, a bit each), then `scans` - 1 scans of a byte each that refine every AC coefficient. Made the way
/// tests/data/make-fuzz-fixtures.py makes the crafted files in fuzz/.
QByteArray progressiveGrey(int size, int scans, qsizetype dcBytes) {
    const auto segment = [](int marker, const QByteArray& payload) {
        QByteArray bytes("\xff");
        bytes += char(marker);
        bytes += char((payload.size() + 2) >> 8);
        bytes += char((payload.size() + 2) & 0xff);
        return bytes + payload;
    };
    QByteArray frame("\x08", 1);
    frame += char(size >> 8);
    frame += char(size & 0xff);
    frame += char(size >> 8);
    frame += char(size & 0xff);
    frame += QByteArray("\x01\x01\x11\x00", 4);
    // One code of one bit in each table: category 0 for the DC, the end of a run of blocks for the AC.
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0');
    const QByteArray tables =
        QByteArray(1, '\0') + oneCode + QByteArray(1, '\0') + QByteArray(1, '\x10') + oneCode + QByteArray(1, '\xe0');
    QByteArray jpeg("\xff\xd8");
    jpeg += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'));
    jpeg += segment(0xc2, frame);
    jpeg += segment(0xc4, tables);
    jpeg += segment(0xda, QByteArray("\x01\x01\x00\x00\x00\x00", 6)) + QByteArray(dcBytes, '\0');
    for (int i = 1; i < scans; ++i)
        jpeg += segment(0xda, QByteArray("\x01\x01\x00\x01\x3f\x10", 6)) + QByteArray(1, '\0');
    return jpeg + "\xff\xd9";
}

using Setup = std::function<QString(const QString& scratch)>; // makes the case in a scratch folder, returns the path

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(detail::ReplaceStep)

class TestPictureFiles : public QObject {
    Q_OBJECT

private slots:
    void opensByContent_data();
    void opensByContent();
    void appliesExifOrientation();
    void everyExifOrientationAsQtReadsIt_data();
    void everyExifOrientationAsQtReadsIt();
    void decodesJpegSmallerWhenAllowed_data();
    void decodesJpegSmallerWhenAllowed();
    void reducedJpegLeavesNoMoire_data();
    void reducedJpegLeavesNoMoire();
    void largeJpegDecodesAsQtDecodesIt_data();
    void largeJpegDecodesAsQtDecodesIt();
    void opensTheLargestPictures();
    void refusesWhatItCannotOpen_data();
    void refusesWhatItCannotOpen();
    void refusesCutShortFiles_data();
    void refusesCutShortFiles();
    void refusesCutShortRunLengthBitmaps_data();
    void refusesCutShortRunLengthBitmaps();
    void opensBitmapsOtherProgramsWrite_data();
    void opensBitmapsOtherProgramsWrite();
    void hugeRunLengthBitmapOpensSmall();
    void runningOutOfMemoryIsAMessage();
    void checksSpriteSizeBeforeDecoding_data();
    void checksSpriteSizeBeforeDecoding();
    void opensNamesStartingWithAColon();
    void opensNamesThatAreNotUtf8_data();
    void opensNamesThatAreNotUtf8();
    void transparentPictureShowsTheBoxBackground();
    void survivesTheFilesTheFuzzerFound_data();
    void survivesTheFilesTheFuzzerFound();

    void savedBitmapsReadBack_data();
    void savedBitmapsReadBack();
    void bitmapHeaderFields_data();
    void bitmapHeaderFields();
    void quantisingKeepsYellowApart_data();
    void quantisingKeepsYellowApart();
    void quantisedPhotoIsClose();
    void saveReplacesTheOldFile();
    void failedSaveLeavesEverythingAsItWas_data();
    void failedSaveLeavesEverythingAsItWas();
    void failingStepLeavesEverythingAsItWas_data();
    void failingStepLeavesEverythingAsItWas();
    void saveThroughALink_data();
    void saveThroughALink();
    void savedFileKeepsItsPermissions_data();
    void savedFileKeepsItsPermissions();
    void eightBitKeepsTheTemplateExactly_data();
    void eightBitKeepsTheTemplateExactly();
    void spriteFramesShareTheLargeFramesTable_data();
    void spriteFramesShareTheLargeFramesTable();
};

void TestPictureFiles::opensByContent_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<double>("tolerance"); // mean error per channel; 0 is exact

    QTest::newRow("PNG") << "rose.png"
                         << "rose.png" << 0.0;
    QTest::newRow("PNG named .jpg") << "png-named.jpg"
                                    << "rose.png" << 0.0;
    QTest::newRow("JPEG") << "rose.jpg"
                          << "rose.png" << 3.0;
    QTest::newRow("GIF") << "rose.gif"
                         << "rose.png" << 6.0;
    QTest::newRow("24-bit BMP") << "rose.bmp"
                                << "rose.png" << 0.0;
    QTest::newRow("RLE-compressed 8-bit BMP") << "rle8.bmp"
                                              << "rle8.png" << 0.0;
    QTest::newRow("animated GIF gives its first (red) frame") << "animated.gif"
                                                              << "red" << 0.0;
}

void TestPictureFiles::opensByContent() {
    QFETCH(QString, file);
    QFETCH(QString, reference);
    QFETCH(double, tolerance);

    if (file == "rle8.bmp") // guards the fixture: it must really be run-length encoded
        QCOMPARE(le32(readAll(dataFile(file)), 30), 1u);
    const QImage picture = LoadPicture(dataFile(file));
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QImage expected;
    if (reference == "red") {
        expected = QImage(12, 8, QImage::Format_RGB32);
        expected.fill(qRgb(255, 0, 0));
    } else {
        expected = QImage(dataFile(reference)).convertToFormat(QImage::Format_RGB32);
    }
    QCOMPARE(picture.size(), expected.size());
    const double error = meanError(picture, expected);
    QVERIFY2(error <= tolerance, qPrintable(QString::number(error)));
}

/// A phone photo stored sideways with an EXIF orientation comes out upright.
void TestPictureFiles::appliesExifOrientation() {
    const QImage upright = LoadPicture(dataFile("exif-rotate-90.jpg"));
    QCOMPARE(upright.size(), QSize(240, 400));
    auto looksLike = [&](QPoint at, QRgb colour) {
        return std::abs(qRed(upright.pixel(at)) - qRed(colour)) < 40 &&
               std::abs(qGreen(upright.pixel(at)) - qGreen(colour)) < 40 &&
               std::abs(qBlue(upright.pixel(at)) - qBlue(colour)) < 40;
    };
    QVERIFY(looksLike(QPoint(180, 50), qRgb(255, 0, 0)));  // top right
    QVERIFY(looksLike(QPoint(180, 350), qRgb(0, 255, 0))); // bottom right
    QVERIFY(looksLike(QPoint(60, 200), qRgb(0, 0, 255)));  // left
}

void TestPictureFiles::everyExifOrientationAsQtReadsIt_data() {
    QTest::addColumn<int>("orientation");
    const char* const names[] = {"upright",       "mirrored",  "upside down",  "flipped",
                                 "mirrored, 270", "turned 90", "mirrored, 90", "turned 270"};
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::newRow(names[orientation - 1]) << orientation;
}

/// Each of the eight EXIF orientations turns the picture as Qt's own reader turns it, pixel for pixel.
void TestPictureFiles::everyExifOrientationAsQtReadsIt() {
    QFETCH(int, orientation);

    // A picture that looks different every way it is turned or mirrored.
    QImage picture(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 10, y * 15, x < 6 && y < 4 ? 255 : 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(QImageWriter(&buffer, "jpeg").write(picture));
    // An APP1 segment right after the start of the image: "Exif", a little-endian TIFF header and one IFD entry,
    // the orientation (tag 0x0112, one SHORT).
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    exif += char(orientation);
    exif += QByteArray("\0\0\0\0\0\0\0", 7);
    QByteArray segment("\xff\xe1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xff);
    jpeg.insert(2, segment + exif);
    QTemporaryDir scratch;
    const QString path = scratch.filePath("turned.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
    file.close();

    QImageReader reader(path, "jpeg");
    reader.setAutoTransform(true);
    const QImage qtRead = reader.read().convertToFormat(QImage::Format_RGB32);
    // The orientation is read at all: every one but the first changes the picture.
    QImageReader unturned(path, "jpeg");
    unturned.setAutoTransform(false);
    QCOMPARE(qtRead == unturned.read().convertToFormat(QImage::Format_RGB32), orientation == 1);
    QVERIFY(LoadPicture(path) == qtRead);
}

void TestPictureFiles::decodesJpegSmallerWhenAllowed_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("cover");
    QTest::addColumn<QSize>("expected");

    // The decoder keeps four times the box, room for the squeeze to remove the moiré of its reduction.
    // 70 × 46 at 1/8 is 8 × 5; one more pixel of width needs 2/8.
    QTest::newRow("rose at 1/8") << "rose.jpg" << QSize(2, 1) << QSize(8, 5);
    QTest::newRow("rose at 2/8") << "rose.jpg" << QSize(3, 1) << QSize(17, 11);
    QTest::newRow("rose at 7/8") << "rose.jpg" << QSize(15, 10) << QSize(61, 40);
    QTest::newRow("no smaller scale covers") << "rose.jpg" << QSize(16, 10) << QSize(70, 46);
    QTest::newRow("box bigger than the picture") << "rose.jpg" << QSize(99, 68) << QSize(70, 46);
    QTest::newRow("not a JPEG: full size") << "rose.png" << QSize(2, 1) << QSize(70, 46);
    // Stored 400 × 240, shown 240 × 400: what must be covered turns with the picture. Covering 48 × 28 upright needs
    // 28 × 48 stored, i.e. 2/8; taken unturned it would give 1/8 and a picture only 30 wide.
    QTest::newRow("quarter-turned, wide box") << "exif-rotate-90.jpg" << QSize(12, 7) << QSize(60, 100);
    QTest::newRow("quarter-turned, tall box") << "exif-rotate-90.jpg" << QSize(7, 12) << QSize(30, 50);
}

void TestPictureFiles::decodesJpegSmallerWhenAllowed() {
    QFETCH(QString, file);
    QFETCH(QSize, cover);
    QFETCH(QSize, expected);

    const QImage picture = LoadPicture(dataFile(file), cover);
    QCOMPARE(picture.size(), expected);
    const QImage full = LoadPicture(dataFile(file));
    // The same picture, only smaller.
    const QImage fullScaled = full.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(meanError(picture, fullScaled) < 12, qPrintable(QString::number(meanError(picture, fullScaled))));
}

void TestPictureFiles::reducedJpegLeavesNoMoire_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("box");

    // Decoded at 1/8, barely bigger than the box, 3-pixel stripes would reach the box as bands 20 grey levels RMS
    // away from flat grey: the decoder's own reduction averages blocks of 8 and folds the stripes into coarse ones.
    QTest::newRow("1000 x 700 into 99 x 68") << QSize(1000, 700) << QSize(99, 68);
}

/// A JPEG decoded at a reduced scale for the box still squeezes its fine stripes into flat grey.
void TestPictureFiles::reducedJpegLeavesNoMoire() {
    QFETCH(QSize, size);
    QFETCH(QSize, box);

    QImage stripes(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            stripes.setPixel(x, y, (x / 3) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QTemporaryDir scratch;
    const QString path = scratch.filePath("stripes.jpg");
    QImageWriter writer(path, "jpeg");
    writer.setQuality(95);
    QVERIFY(writer.write(stripes));

    const QImage picture = LoadPicture(path, box);
    QVERIFY2(picture.width() < size.width(), "decoded at full size: the test would show nothing");
    PictureSurface surface(QImage(box, QImage::Format_RGB32));
    surface.PaintPicture(picture, 0, 0, surface.ScaleWidth(), surface.ScaleHeight());
    double squares = 0, sum = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const int grey = greenOf(surface.GetPixel(x, y));
            sum += grey;
            squares += double(grey) * grey;
        }
    }
    const double count = box.width() * box.height(), mean = sum / count;
    const double rms = std::sqrt(squares / count - mean * mean);
    QVERIFY2(std::abs(mean - 127.5) < 3, qPrintable(QString::number(mean)));
    QVERIFY2(rms <= 2.0, qPrintable(QStringLiteral("%1 grey levels RMS").arg(rms)));
}

void TestPictureFiles::largeJpegDecodesAsQtDecodesIt_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QSize>("decoded");

    // Decoded at 2/8 for a 99 × 68 box: 600 × 400 pixels.
    QTest::newRow("colour") << QSize(2400, 1600) << QImage::Format_RGB32 << false << QSize(600, 400);
    QTest::newRow("grey") << QSize(2400, 1600) << QImage::Format_Grayscale8 << false << QSize(600, 400);
    // libjpeg makes 601 × 401 of it, which Qt then resizes to the 600 × 400 asked for.
    QTest::newRow("eighths not whole") << QSize(2403, 1601) << QImage::Format_RGB32 << false << QSize(600, 400);
    // A camera's 24 megapixels in ten progressive scans, which the decoder keeps whole while it reads them: well
    // within what any JPEG may ask for.
    QTest::newRow("24 megapixels, progressive") << QSize(6000, 4000) << QImage::Format_RGB32 << true << QSize(750, 500);
}

/// A large photo comes out reduced, pixel for pixel as Qt's reader gives it at that size.
void TestPictureFiles::largeJpegDecodesAsQtDecodesIt() {
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(bool, progressive);
    QFETCH(QSize, decoded);

    QImage photo(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), int(random.bounded(256)));
    }
    QTemporaryDir scratch;
    const QString path = scratch.filePath("photo.jpg");
    QImageWriter writer(path, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    QVERIFY(writer.write(photo.convertToFormat(format)));
    photo = QImage();

    const QImage picture = LoadPicture(path, QSize(99, 68));
    QCOMPARE(picture.size(), decoded);
    QImageReader reader(path, "jpeg");
    reader.setScaledSize(picture.size());
    const QImage qtDecoded = reader.read();
    QCOMPARE(qtDecoded.format(), format);
    QVERIFY(picture == qtDecoded.convertToFormat(QImage::Format_RGB32));
}

/// 16384 × 16384 pixels open. A one-bit PNG keeps the fixture at 32 MB while it is made; opened for a screen box it
/// is reduced before it is widened to 32 bits.
void TestPictureFiles::opensTheLargestPictures() {
    QTemporaryDir scratch;
    QImage huge(16384, 16384, QImage::Format_Mono);
    huge.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    huge.fill(0);
    for (int y = 0; y < huge.height() / 2; ++y) // top half white
        std::memset(huge.scanLine(y), 0xff, std::size_t(huge.bytesPerLine()));
    const QString path = scratch.filePath("huge.png");
    QVERIFY(huge.save(path, "png"));
    huge = QImage();

    PictureSurface box(QImage(99, 68, QImage::Format_RGB32));
    box.PaintPicture(LoadPicture(path, QSize(99, 68)), 0, 0, box.ScaleWidth(), box.ScaleHeight());
    QCOMPARE(box.GetPixel(50, 10), rgbColour(255, 255, 255));
    QCOMPARE(box.GetPixel(50, 60), rgbColour(0, 0, 0));
}

void TestPictureFiles::refusesWhatItCannotOpen_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("reason");

    auto fixture = [](const char* name) { return Setup([name](const QString&) { return dataFile(name); }); };
    QTest::newRow("missing") << Setup([](const QString& scratch) { return scratch + "/holiday.jpg"; })
                             << "the file does not exist";
    QTest::newRow("folder") << Setup([](const QString& scratch) {
        QDir(scratch).mkdir("holiday.jpg");
        return scratch + "/holiday.jpg";
    }) << "folder";
    QTest::newRow("empty") << fixture("empty.bmp") << "the file is empty";
    QTest::newRow("cut short") << fixture("truncated.jpg") << "incomplete";
    // The message lists what does open, WebP only where this build reads it.
    QTest::newRow("not a picture") << fixture("not-a-picture.jpg")
                                   << (QImageReader::supportedImageFormats().contains("webp")
                                           ? "the file is not a picture (BMP, GIF, JPEG, PNG or WebP)."
                                           : "the file is not a picture (BMP, GIF, JPEG or PNG).");
    QTest::newRow("PNG header of 100000 x 100000") << fixture("bomb-header.png") << "too large";
    QTest::newRow("JPEG header of 65000 x 65000") << fixture("bomb-header.jpg") << "too large";
    QTest::newRow("GIF header of 65535 x 65535") << fixture("bomb-header.gif") << "too large";
    // libjpeg reads the whole picture again for every scan: thousands of empty scans would keep it busy for minutes.
    QTest::newRow("JPEG with 501 scans") << Setup([](const QString& scratch) {
        const QByteArray rose = readAll(dataFile("rose.jpg"));
        const qsizetype sos = rose.indexOf("\xff\xda");
        const QByteArray scanHeader = rose.mid(sos, 2 + (quint8(rose[sos + 2]) << 8 | quint8(rose[sos + 3])));
        const QString path = scratch + "/many-scans.jpg";
        writeAll(path, rose.chopped(2) + scanHeader.repeated(501) + "\xff\xd9");
        return path;
    }) << "more than 500 scans";
    // The scans walked past a marker whose length field says 0, which libjpeg steps over: 1500 scans of 4096 × 4096
    // pixels took 18 seconds to open.
    QTest::newRow("JPEG scans behind a comment of length 0")
        << fixture("fuzz/jpeg-4096x4096-grey-1500-scans-behind-empty-comment.jpg") << "damaged";
    // A progressive decoder keeps the coefficients of the whole picture and walks them in every scan: 5 KB that
    // claim 16384 × 16384 pixels in 500 scans took 15 seconds and 530 MB.
    QTest::newRow("5 KB JPEG of 16384 x 16384 pixels in 500 scans")
        << fixture("fuzz/jpeg-16384x16384-grey-500-scans.jpg") << "far too small for the 16384 × 16384 picture";
    // As many scans with a byte of data for every block, as a real photo has, are still far too many.
    QTest::newRow("JPEG of 16384 x 16384 pixels in 40 scans") << Setup([](const QString& scratch) {
        const QString path = scratch + "/many-scans-of-a-huge-picture.jpg";
        writeAll(path, progressiveGrey(16384, 40, qsizetype(16384 / 8) * (16384 / 8)));
        return path;
    }) << "so many scans for its 16384 × 16384 pixels";
    // Sizes whose products overflow 64 bits in the completeness check.
    QTest::newRow("BMP header sizes that overflow") << Setup([](const QString& scratch) {
        BitmapFile bmp{0x7fffffff, std::numeric_limits<int>::min(), 0xffff, 0, {}, QByteArray(64, '\0')};
        const QString path = scratch + "/overflow.bmp";
        writeAll(path, bmp.bytes());
        return path;
    }) << "damaged";
    QTest::newRow("unreadable") << Setup([](const QString& scratch) {
        if (!testing::permissionsRestrictUs())
            return QString(); // root reads everything, and Windows has no such bits
        const QString path = scratch + "/secret.png";
        QFile::copy(dataFile("rose.png"), path);
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        return path;
    }) << "permission";
}

/// Each refusal raises PictureError naming the file and the reason; a surface that would have received the picture
/// is unchanged.
void TestPictureFiles::refusesWhatItCannotOpen() {
    QFETCH(Setup, setup);
    QFETCH(QString, reason);

    QTemporaryDir scratch;
    const QString path = setup(scratch.path());
    if (path.isEmpty())
        QSKIP("not possible here: permission bits do not keep this process out of a file");

    const QImage before = noise(QSize(44, 41), 5);
    PictureSurface box(before);
    for (const QSize cover : {QSize(), QSize(44, 41)}) {
        try {
            box.PaintPicture(LoadPicture(path, cover), 0, 0, box.ScaleWidth(), box.ScaleHeight());
            QFAIL("LoadPicture did not raise");
        } catch (const PictureError& error) {
            verifyMessage(error, path, reason);
            if (QTest::currentTestFailed())
                return;
        }
    }
    QCOMPARE(box.Image(), before);
}

void TestPictureFiles::refusesCutShortFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("kept"); // the share of the file that is kept

    QTest::newRow("JPEG, within the header") << "rose.jpg" << 0.05;
    QTest::newRow("JPEG, half") << "rose.jpg" << 0.5;
    QTest::newRow("JPEG, 95 %") << "rose.jpg" << 0.95;
    QTest::newRow("progressive JPEG, 60 %") << "progressive" << 0.6;
    QTest::newRow("PNG, half") << "rose.png" << 0.5;
    QTest::newRow("GIF, half") << "rose.gif" << 0.5;
    QTest::newRow("GIF, 95 %") << "rose.gif" << 0.95;
    QTest::newRow("BMP, half") << "rose.bmp" << 0.5;
    QTest::newRow("BMP, 99 %") << "rose.bmp" << 0.99;
    QTest::newRow("RLE BMP, half") << "rle8.bmp" << 0.5;
}

/// Qt's decoders fill a cut-short JPEG, GIF or BMP with grey and call it a success; LoadPicture refuses it.
void TestPictureFiles::refusesCutShortFiles() {
    QFETCH(QString, file);
    QFETCH(double, kept);

    QByteArray whole;
    if (file == "progressive") {
        QBuffer buffer(&whole);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(QImage(dataFile("rose.png"))));
        file = "progressive.jpg";
    } else {
        whole = readAll(dataFile(file));
    }
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("cut-") + file);
    writeAll(path, whole.left(qsizetype(whole.size() * kept)));

    try {
        LoadPicture(path);
        QFAIL("LoadPicture did not raise");
    } catch (const PictureError& error) {
        verifyMessage(error, path, "the file is incomplete");
    }

    writeAll(path, whole); // and whole, it opens
    QVERIFY(!LoadPicture(path).isNull());
}

void TestPictureFiles::refusesCutShortRunLengthBitmaps_data() {
    QTest::addColumn<bool>("fourBit");
    QTest::addColumn<QRgb>("lastEntry");
    QTest::addColumn<int>("cut"); // bytes cut off the end; 0: half the file

    // The last colour-table entry lies just before the pixel data. Read as run-length codes, black (0 0 0 0) is two
    // ends of line and blue 0, green 1 is an end of bitmap.
    for (const bool fourBit : {false, true}) {
        const char* kind = fourBit ? "RLE4" : "RLE8";
        for (const auto& [name, entry] : {std::pair{"black", qRgb(0, 0, 0)}, std::pair{"green 1", qRgb(200, 1, 0)}}) {
            QTest::addRow("%s, last entry %s, last row cut", kind, name) << fourBit << entry << 4;
            QTest::addRow("%s, last entry %s, half", kind, name) << fourBit << entry << 0;
        }
    }
}

/// The exported sprites are run-length encoded; one cut short must not open.
void TestPictureFiles::refusesCutShortRunLengthBitmaps() {
    QFETCH(bool, fourBit);
    QFETCH(QRgb, lastEntry);
    QFETCH(int, cut);

    const QList<QRgb> palette{qRgb(250, 250, 250), qRgb(30, 60, 90), lastEntry};
    QList<QByteArray> rows;
    QImage expected(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y) {
        QByteArray row;
        for (int x = 0; x < expected.width(); ++x) {
            const int index = (x / 4 + y) % 3;
            row += char(index);
            expected.setPixel(x, expected.height() - 1 - y, palette[index]);
        }
        rows << row;
    }
    const QByteArray whole =
        BitmapFile{16, 12, fourBit ? 4 : 8, fourBit ? 2u : 1u, palette, runLengthRows(rows, fourBit)}.bytes();
    QTemporaryDir scratch;
    const QString path = scratch.filePath("cut.bmp");
    writeAll(path, cut ? whole.chopped(cut) : whole.left(whole.size() / 2));
    try {
        LoadPicture(path);
        QFAIL("LoadPicture did not raise");
    } catch (const PictureError& error) {
        verifyMessage(error, path, "the file is incomplete");
    }

    writeAll(path, whole);
    QCOMPARE(LoadPicture(path), expected);
}

void TestPictureFiles::opensBitmapsOtherProgramsWrite_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QImage>("expected");

    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255), green = qRgb(0, 200, 0);
    auto picture = [](int width, const QList<QRgb>& pixels, QImage::Format format = QImage::Format_RGB32) {
        QImage image(width, int(pixels.size()) / width, format);
        for (int i = 0; i < pixels.size(); ++i)
            image.setPixel(i % width, i / width, pixels[i]);
        return image.convertToFormat(format == QImage::Format_ARGB32 ? QImage::Format_ARGB32_Premultiplied : format);
    };
    // Rows top to bottom, as several programs write them: a negative height.
    QTest::newRow("top-down 24-bit") << BitmapFile{3,
                                                   -2,
                                                   24,
                                                   0,
                                                   {},
                                                   QByteArray("\x00\x00\xff\xff\x00\x00\xff\xff\xff"
                                                              "\0\0\0"
                                                              "\xff\xff\xff\x00\x00\xff\x00\x00\xff"
                                                              "\0\0\0",
                                                              24)}
                                            .bytes()
                                     << picture(3, {red, blue, white, white, red, red});
    QTest::newRow("top-down 8-bit")
        << BitmapFile{2, -2, 8, 0, {red, blue}, QByteArray("\x00\x01\0\0\x01\x01\0\0", 8)}.bytes()
        << picture(2, {red, blue, blue, blue});

    // 32 bits with an alpha mask: alpha bytes all 0 mean the writer did not use them, and the picture is opaque...
    const std::array<quint32, 4> masks{0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    BitmapFile noAlpha{2, 1, 32, 3, {}, QByteArray("\x00\xc8\x00\x00\xff\x00\x00\x00", 8), 108, masks};
    QTest::newRow("32-bit, alpha all 0") << noAlpha.bytes() << picture(2, {green, blue});
    // ...while real alpha is kept.
    BitmapFile halfAlpha{2, 1, 32, 3, {}, QByteArray("\x00\xc8\x00\xff\xff\x00\x00\x00", 8), 108, masks};
    QTest::newRow("32-bit, real alpha") << halfAlpha.bytes()
                                        << picture(2, {green | 0xff000000u, qRgba(0, 0, 255, 0)},
                                                   QImage::Format_ARGB32);

    // Pixels that end-of-line, delta and end-of-bitmap codes skip show the colour table's first entry. Bottom row: two
    // pixels of 1 and end of line; next row up: one pixel of 2, a jump 2 right and 1 up, one pixel of 1, end of bitmap.
    const QRgb first = qRgb(10, 200, 30);
    const QImage skipped = picture(6, {first, first, first, first, first, first, //
                                       first, first, first, red,   first, first, //
                                       blue,  first, first, first, first, first, //
                                       red,   red,   first, first, first, first});
    QTest::newRow("RLE8 with skipped pixels")
        << BitmapFile{6,
                      4,
                      8,
                      1,
                      {first, red, blue},
                      QByteArray("\x02\x01\x00\x00\x01\x02\x00\x02\x02\x01\x01\x01\x00\x01", 14)}
               .bytes()
        << skipped;
    QTest::newRow("RLE4 with skipped pixels")
        << BitmapFile{6,
                      4,
                      4,
                      2,
                      {first, red, blue},
                      QByteArray("\x02\x11\x00\x00\x01\x22\x00\x02\x02\x01\x01\x11\x00\x01", 14)}
               .bytes()
        << skipped;
}

void TestPictureFiles::opensBitmapsOtherProgramsWrite() {
    QFETCH(QByteArray, file);
    QFETCH(QImage, expected);

    QTemporaryDir scratch;
    const QString path = scratch.filePath("other.bmp");
    writeAll(path, file);
    const QImage picture = LoadPicture(path);
    QCOMPARE(picture.format(), expected.format());
    QCOMPARE(picture, expected);
}

/// A 60-byte run-length bitmap whose header claims 32 × 8,000,000 pixels (under the pixel limit) shrinks in height
/// for a screen box; widened to 32 bits at full size it would need a gigabyte.
void TestPictureFiles::hugeRunLengthBitmapOpensSmall() {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tall.bmp");
    writeAll(path, BitmapFile{32, 8000000, 8, 1, {qRgb(1, 2, 3)}, QByteArray("\x00\x01", 2)}.bytes());
    const QImage picture = LoadPicture(path, QSize(99, 68));
    QCOMPARE(picture.width(), 32);
    // A few hundred rows (room for the squeeze to come), not eight million.
    QVERIFY2(picture.height() >= 68 && picture.height() < 1000, qPrintable(QString::number(picture.height())));
    QCOMPARE(picture.pixel(5, 5), qRgb(1, 2, 3));
}

/// With little memory left, opening a large picture says so instead of ending the program.
void TestPictureFiles::runningOutOfMemoryIsAMessage() {
#ifndef Q_OS_LINUX
    QSKIP("only Linux limits a process's address space (RLIMIT_AS) and shows its size in /proc");
#else
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer needs far more address space than the limit leaves");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    QSKIP("AddressSanitizer needs far more address space than the limit leaves");
#endif
#endif
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tall.bmp");
    writeAll(path, BitmapFile{32, 8000000, 8, 1, {qRgb(1, 2, 3)}, QByteArray("\x00\x01", 2)}.bytes());

    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        QSKIP("the process's memory size is not known here");
    const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const rlimit before = limit;
    limit.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + 128 * 1024 * 1024); // the picture needs 256 MB at least
    setrlimit(RLIMIT_AS, &limit);
    std::optional<PictureError> error;
    try {
        LoadPicture(path);
    } catch (const PictureError& e) {
        error = e;
    }
    setrlimit(RLIMIT_AS, &before);
    QVERIFY2(error, "LoadPicture did not raise");
    verifyMessage(*error, path, "not enough memory");
#endif
}

void TestPictureFiles::checksSpriteSizeBeforeDecoding_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("sprite");  // the size asked for
    QTest::addColumn<QSize>("refused"); // the size the refusal names; invalid when the sprite opens

    const QSize large(136, 384);
    const QList<QByteArray> rows(384, QByteArray(136, '\1'));
    QTest::newRow("exported sprite")
        << BitmapFile{136, 384, 8, 1, {qRgb(255, 255, 0), qRgb(9, 9, 9)}, runLengthRows(rows, false)}.bytes() << large
        << QSize();
    QTest::newRow("top-down sprite")
        << BitmapFile{136, -384, 8, 0, {qRgb(9, 9, 9)}, QByteArray(136 * 384, '\0')}.bytes() << large << QSize();
    // A kilobyte that claims 16384 × 16384 pixels: decoding it first would take seconds and a gigabyte.
    QTest::newRow("1 KB claiming 16384 x 16384")
        << BitmapFile{16384, 16384, 8, 1, {qRgb(9, 9, 9)}, QByteArray(1000, '\0') + QByteArray("\x00\x01", 2)}.bytes()
        << large << QSize(16384, 16384);
    QTest::newRow("100 x 100") << BitmapFile{100, 100, 8, 0, {qRgb(9, 9, 9)}, QByteArray(100 * 100, '\0')}.bytes()
                               << large << QSize(100, 100);
    // The medium and small zooms.
    QTest::newRow("medium zoom") << BitmapFile{68, 192, 8, 0, {qRgb(9, 9, 9)}, QByteArray(68 * 192, '\0')}.bytes()
                                 << QSize(68, 192) << QSize();
    QTest::newRow("large sprite for the small zoom")
        << BitmapFile{136, -384, 8, 0, {qRgb(9, 9, 9)}, QByteArray(136 * 384, '\0')}.bytes() << QSize(34, 96) << large;
}

void TestPictureFiles::checksSpriteSizeBeforeDecoding() {
    QFETCH(QByteArray, file);
    QFETCH(QSize, sprite);
    QFETCH(QSize, refused);

    QTemporaryDir scratch;
    const QString path = scratch.filePath("News_large_front_p.bmp");
    writeAll(path, file);
    QCOMPARE(PictureSize(path), refused.isValid() ? refused : sprite);
    try {
        const QImage opened = LoadSprite(path, sprite);
        QVERIFY2(!refused.isValid(), "LoadSprite did not raise");
        QCOMPARE(opened.size(), sprite);
        QCOMPARE(opened.pixel(0, 0), qRgb(9, 9, 9));
    } catch (const SpriteSizeError& error) {
        QVERIFY2(refused.isValid(), qPrintable(error.message()));
        QCOMPARE(error.found(), refused);
        QCOMPARE(error.expected(), sprite);
        verifyMessage(error, path, QStringLiteral("%1 × %2").arg(sprite.width()).arg(sprite.height()));
    }
}

/// Qt takes a name starting with ':' for one of the program's resources; a user's picture is always a file.
void TestPictureFiles::opensNamesStartingWithAColon() {
#ifndef Q_OS_UNIX
    QSKIP("Windows names cannot hold a ':'");
#endif
    QTemporaryDir scratch;
    QVERIFY(QFile::copy(dataFile("rose.png"), scratch.path() + "/:rose.png"));
    const QString before = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(scratch.path()));
    QCOMPARE(LoadPicture(":rose.png"), LoadPicture(dataFile("rose.png")));
    QCOMPARE(PictureSize(":rose.png"), QSize(70, 46));
    try {
        LoadPicture(":/assets/missing.png");
        QFAIL("LoadPicture did not raise");
    } catch (const PictureError& error) {
        verifyMessage(error, ":/assets/missing.png", "does not exist");
    }
}

void TestPictureFiles::opensNamesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("Latin-1 é") << QByteArray("caf\xe9.png");
    QTest::newRow("bytes that never start UTF-8") << QByteArray("\xff\xfe.png");
    QTest::newRow("cut-short sequence before ASCII") << QByteArray("\xe2\x82.png");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80.png");
    QTest::newRow("valid UTF-8 beside invalid") << QByteArray("\xc3\xa9t\xe9 \xf0\x9f\x93\xba.png");
}

/// A file whose name is not UTF-8 (Linux names are bytes) opens, given by its name as the command line and a drop
/// bring it.
void TestPictureFiles::opensNamesThatAreNotUtf8() {
#ifndef Q_OS_UNIX
    QSKIP("Windows names are UTF-16 text, never loose bytes");
#else
    QFETCH(QByteArray, name);

    QTemporaryDir scratch;
    const QByteArray native = QFile::encodeName(scratch.path()) + '/' + name;
    const QByteArray rose = readAll(dataFile("rose.png"));
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, rose.constData(), std::size_t(rose.size())), ssize_t(rose.size()));
    ::close(fd);

    const QString path = fileNameFromNative(native);
    QCOMPARE(nativeFileName(path), native);
    QCOMPARE(LoadPicture(path), LoadPicture(dataFile("rose.png")));
    QCOMPARE(PictureSize(path), QSize(70, 46));
    const QUrl dropped = QUrl::fromEncoded("file://" + native.toPercentEncoding("/"));
    QCOMPARE(localFileOf(dropped), path);
    QByteArray argument = native;
    char* argv[] = {argument.data()};
    QCOMPARE(argumentsFromNative(1, argv), QStringList{path});

    ::unlink(native.constData());
    try {
        LoadPicture(path);
        QFAIL("LoadPicture did not raise");
    } catch (const PictureError& error) {
        QVERIFY2(error.message().contains("the file does not exist"), qPrintable(error.message()));
    }
#endif
}

/// A picture's see-through parts show the screen box's own grey, not the picture that was in the box before.
void TestPictureFiles::transparentPictureShowsTheBoxBackground() {
    QImage halfClear(20, 10, QImage::Format_ARGB32);
    halfClear.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            halfClear.setPixel(x, y, qRgba(0, 0, 255, x == 10 ? 128 : 255));
    QTemporaryDir scratch;
    const QString path = scratch.filePath("half-clear.png");
    QVERIFY(halfClear.save(path));

    PictureSurface box(noise(QSize(20, 10), 8));
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    putPictureInScreenBox(box, red);
    putPictureInScreenBox(box, LoadPicture(path, QSize(20, 10)));
    for (int y = 0; y < 10; ++y) {
        QCOMPARE(box.Image().pixel(0, y), kScreenBoxBackground);
        QCOMPARE(box.Image().pixel(9, y), kScreenBoxBackground);
        QCOMPARE(box.Image().pixel(10, y), qRgb(112, 112, 240)); // half blue, half grey
        QCOMPARE(box.Image().pixel(19, y), qRgb(0, 0, 255));
    }
}

void TestPictureFiles::survivesTheFilesTheFuzzerFound_data() {
    QTest::addColumn<QString>("path");
    const QDir found(dataFile("fuzz"));
    for (const QString& name : found.entryList(QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << found.filePath(name);
}

/// Every file that ever crashed the picture fuzzer goes the fuzzer's way: opened for a screen box and as a sprite,
/// squeezed, sheared and saved by both encoders. Refusing it with a message is fine; anything else is not.
void TestPictureFiles::survivesTheFilesTheFuzzerFound() {
    QFETCH(QString, path);

    try {
        const QImage picture = LoadPicture(path, QSize(99, 68));
        QImage black(99, 68, QImage::Format_RGB32);
        black.fill(Qt::black);
        PictureSurface box(black);
        putPictureInScreenBox(box, picture);
        QImage yellow(136, 384, QImage::Format_RGB32);
        yellow.fill(qRgb(255, 255, 0));
        PictureSurface sprite(yellow);
        SkewPicBox(box, sprite, 27.0f, 0, 0, 98, 67, 18, 300);
        QVERIFY(!encodeBitmap(sprite.Image(), BitmapDepth::Indexed8).isEmpty());
        QVERIFY(!encodeBitmap(sprite.Image(), BitmapDepth::Rgb24).isEmpty());
    } catch (const PictureError& error) {
        QVERIFY2(error.message().startsWith("Cannot open"), qPrintable(error.message()));
    }
    try {
        QCOMPARE(LoadSprite(path, QSize(136, 384)).size(), QSize(136, 384));
    } catch (const PictureError& error) {
        QVERIFY2(error.message().startsWith("Cannot open"), qPrintable(error.message()));
    }
}

void TestPictureFiles::savedBitmapsReadBack_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<BitmapDepth>("depth");

    QTest::newRow("8-bit template sprite") << spriteWithFewColours(QSize(136, 384)) << BitmapDepth::Indexed8;
    QTest::newRow("8-bit, odd width") << spriteWithFewColours(QSize(45, 7)) << BitmapDepth::Indexed8;
    QImage exactly255(17, 15, QImage::Format_RGB32);
    for (int i = 0; i < 255; ++i)
        exactly255.setPixel(i % 17, i / 17, qRgb(i, 255 - i, 7));
    exactly255.setPixel(0, 0, qRgb(255, 255, 0)); // 254 colours and yellow...
    exactly255.setPixel(16, 14, qRgb(1, 1, 1));   // ...and the 255th
    QTest::newRow("8-bit, 255 colours beside yellow") << exactly255 << BitmapDepth::Indexed8;
    QTest::newRow("24-bit photo canvas") << noise(QSize(136, 384), 11) << BitmapDepth::Rgb24;
    QTest::newRow("24-bit, odd width") << noise(QSize(45, 7), 12) << BitmapDepth::Rgb24;
}

/// Qt, ImageMagick and Pillow all read back exactly the pixels written (8 bits: when they fit in the table).
void TestPictureFiles::savedBitmapsReadBack() {
    QFETCH(QImage, picture);
    QFETCH(BitmapDepth, depth);

    QTemporaryDir scratch;
    const QString path = scratch.filePath("Sports_large_front_p.bmp");
    SavePicture(picture, path, depth);

    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), picture);
    QCOMPARE(LoadPicture(path), picture);
    bool skippedMagick = false, skippedPillow = false;
    const QImage magick = readWithImageMagick(path, picture.size(), skippedMagick);
    if (!skippedMagick)
        QCOMPARE(magick, picture);
    const QImage pillow = readWithPillow(path, picture.size(), skippedPillow);
    if (!skippedPillow)
        QCOMPARE(pillow, picture);
    if (skippedMagick || skippedPillow)
        QSKIP("ImageMagick or Pillow is not installed; read back by Qt only");
}

void TestPictureFiles::bitmapHeaderFields_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<BitmapDepth>("depth");
    QTest::addColumn<int>("stride");

    QTest::newRow("8-bit sprite") << QSize(136, 384) << BitmapDepth::Indexed8 << 136;
    QTest::newRow("8-bit, rows padded by 1") << QSize(135, 3) << BitmapDepth::Indexed8 << 136;
    QTest::newRow("8-bit, rows padded by 3") << QSize(1, 2) << BitmapDepth::Indexed8 << 4;
    QTest::newRow("24-bit sprite") << QSize(136, 384) << BitmapDepth::Rgb24 << 408;
    QTest::newRow("24-bit, rows padded by 3") << QSize(135, 3) << BitmapDepth::Rgb24 << 408;
    QTest::newRow("24-bit, rows padded by 1") << QSize(1, 2) << BitmapDepth::Rgb24 << 4;
}

/// The fields the object tool and the game's other sprite tools read, byte by byte.
void TestPictureFiles::bitmapHeaderFields() {
    QFETCH(QSize, size);
    QFETCH(BitmapDepth, depth);
    QFETCH(int, stride);

    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    picture.setPixel(0, 0, qRgb(255, 255, 0));             // top-left: yellow
    picture.setPixel(0, size.height() - 1, qRgb(1, 2, 3)); // bottom-left: written first
    const QByteArray bmp = encodeBitmap(picture, depth);
    const bool indexed = depth == BitmapDepth::Indexed8;
    const int offBits = indexed ? 14 + 40 + 1024 : 14 + 40;

    QCOMPARE(bmp.left(2), QByteArray("BM"));
    QCOMPARE(le32(bmp, 2), quint32(bmp.size()));
    QCOMPARE(le32(bmp, 6), 0u); // reserved
    QCOMPARE(le32(bmp, 10), quint32(offBits));
    QCOMPARE(le32(bmp, 14), 40u); // BITMAPINFOHEADER
    QCOMPARE(qint32(le32(bmp, 18)), size.width());
    QCOMPARE(qint32(le32(bmp, 22)), size.height()); // positive: bottom-up
    QCOMPARE(le16(bmp, 26), quint16(1));
    QCOMPARE(le16(bmp, 28), quint16(indexed ? 8 : 24));
    QCOMPARE(le32(bmp, 30), 0u); // BI_RGB
    QCOMPARE(le32(bmp, 34), quint32(stride * size.height()));
    QCOMPARE(bmp.size(), offBits + stride * size.height());
    if (indexed) {
        QCOMPARE(le32(bmp, 46), 256u);
        QCOMPARE(bmp.mid(54, 4), QByteArray("\x00\xff\xff\x00", 4)); // entry 0: blue 0, green 255, red 255
        for (int entry = 0; entry < 256; ++entry)
            QCOMPARE(bmp.at(54 + entry * 4 + 3), '\0');
    }
    const int pixelBytes = indexed ? size.width() : size.width() * 3;
    for (int row = 0; row < size.height(); ++row)
        for (int pad = pixelBytes; pad < stride; ++pad)
            QCOMPARE(bmp.at(offBits + row * stride + pad), '\0');
    // The first row in the file is the picture's bottom row.
    if (indexed) {
        QCOMPARE(bmp.at(offBits + (size.height() - 1) * stride), '\0'); // top-left is yellow, entry 0
        const int index = quint8(bmp.at(offBits));
        QCOMPARE(bmp.mid(54 + index * 4, 3), QByteArray("\x03\x02\x01", 3));
    } else {
        QCOMPARE(bmp.mid(offBits, 3), QByteArray("\x03\x02\x01", 3));
        QCOMPARE(bmp.mid(offBits + (size.height() - 1) * stride, 3), QByteArray("\x00\xff\xff", 3));
    }
}

void TestPictureFiles::quantisingKeepsYellowApart_data() {
    QTest::addColumn<QImage>("canvas");

    QTest::newRow("photo on a yellow sprite") << roseOnYellowCanvas();
    // Thousands of colours a step or two from yellow: averaging them could make pure yellow, which the game would
    // show as a hole.
    QImage nearYellow(136, 384, QImage::Format_RGB32);
    nearYellow.fill(qRgb(255, 255, 0));
    QRandomGenerator random(3);
    for (int y = 100; y < 384; ++y)
        for (int x = 0; x < 136; ++x)
            if ((x + y) % 3)
                nearYellow.setPixel(x, y, qRgb(250 + random.bounded(6), 250 + random.bounded(6), random.bounded(6)));
    QTest::newRow("near-yellow noise") << nearYellow;
}

/// With more colours than the table holds: every yellow pixel stays pure yellow, entry 0, and no other pixel
/// becomes pure yellow.
void TestPictureFiles::quantisingKeepsYellowApart() {
    QFETCH(QImage, canvas);

    const QByteArray bmp = encodeBitmap(canvas, BitmapDepth::Indexed8);
    const QImage back = QImage::fromData(bmp).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(back.size(), canvas.size());
    const int offBits = int(le32(bmp, 10));
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool yellow = isYellow(canvas.pixel(x, y));
            if (yellow != isYellow(back.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("(%1, %2): #%3 became #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(canvas.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                                     .arg(back.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))));
            const int index = quint8(bmp.at(offBits + (canvas.height() - 1 - y) * 136 + x));
            QCOMPARE(index == 0, yellow);
        }
    }
}

/// The rose photograph squeezed into the Wall Mount's screen keeps at least 36 dB through the 8-bit table.
void TestPictureFiles::quantisedPhotoIsClose() {
    const QImage canvas = roseOnYellowCanvas();
    const QImage back = QImage::fromData(encodeBitmap(canvas, BitmapDepth::Indexed8));
    const double psnr = psnrBesideYellow(canvas, back.convertToFormat(QImage::Format_RGB32));
    qInfo("PSNR of the rose beside yellow: %.2f dB", psnr);
    QVERIFY2(psnr >= 36.0, qPrintable(QString::number(psnr)));
}

void TestPictureFiles::saveReplacesTheOldFile() {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("News_large_front_p.bmp");
    writeAll(path, QByteArray(300000, 'x')); // longer than the new file: nothing of it may remain
    const QImage sprite = spriteWithFewColours(QSize(136, 384));
    SavePicture(sprite, path);
    QCOMPARE(readAll(path), encodeBitmap(sprite, BitmapDepth::Indexed8));
    QCOMPARE(strayFiles(scratch.path(), {"News_large_front_p.bmp"}), QStringList());
}

void TestPictureFiles::failedSaveLeavesEverythingAsItWas_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("diskFillsUp");
    QTest::addColumn<QString>("reason");

    auto oldFile = [](const QString& scratch) {
        writeAll(scratch + "/News_large_front_p.bmp", encodeBitmap(noise(QSize(136, 384), 1), BitmapDepth::Rgb24));
        return scratch + "/News_large_front_p.bmp";
    };
    QTest::newRow("the path is a folder") << Setup([](const QString& scratch) {
        QDir(scratch).mkpath("News_large_front_p.bmp/inside");
        return scratch + "/News_large_front_p.bmp";
    }) << false << "a folder of that name";
    QTest::newRow("the folder does not exist")
        << Setup([](const QString& scratch) { return scratch + "/gone/News_large_front_p.bmp"; }) << false
        << "does not exist";
    QTest::newRow("the folder is a file") << Setup([](const QString& scratch) {
        writeAll(scratch + "/objects", "not a folder");
        return scratch + "/objects/News_large_front_p.bmp";
    }) << false << "is a file, not a folder";
    // A file-size limit makes every write past 4 KB fail, as a full disk does halfway through the file.
    if (testing::FileSizeLimit::supported())
        QTest::newRow("writing fails halfway") << Setup(oldFile) << true << "cannot be written";
#ifdef Q_OS_UNIX
    // Renaming over a device or a pipe would put a bitmap in its place (run as root, over /dev/null).
    QTest::newRow("the name is a pipe") << Setup([](const QString& scratch) {
        const QString path = scratch + "/News_large_front_p.bmp";
        return mkfifo(QFile::encodeName(path).constData(), 0644) == 0 ? path : QStringLiteral("mkfifo failed");
    }) << false << "not a file but a device or another special file";
    QTest::newRow("the name is a link to a pipe") << Setup([](const QString& scratch) {
        const QString pipe = scratch + "/pipe";
        if (mkfifo(QFile::encodeName(pipe).constData(), 0644) != 0)
            return QStringLiteral("mkfifo failed");
        QFile::link(pipe, scratch + "/News_large_front_p.bmp");
        return scratch + "/News_large_front_p.bmp";
    }) << false << "not a file but a device or another special file";
    QTest::newRow("the name is a link to a folder") << Setup([](const QString& scratch) {
        QDir(scratch).mkpath("objects");
        QFile::link(scratch + "/objects", scratch + "/News_large_front_p.bmp");
        return scratch + "/News_large_front_p.bmp";
    }) << false << "a folder of that name";
#endif
    QTest::newRow("the file is read-only") << Setup([oldFile](const QString& scratch) {
        if (!testing::permissionsRestrictUs())
            return QString(); // root may write it all the same: see savedFileKeepsItsPermissions
        const QString path = oldFile(scratch);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return path;
    }) << false << "read-only";
    QTest::newRow("the folder is read-only") << Setup([oldFile](const QString& scratch) {
        if (!testing::permissionsRestrictUs())
            return QString(); // root writes everywhere, and Windows has no such bits
        const QString path = oldFile(scratch);
        QFile::setPermissions(scratch, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return path;
    }) << false << "permission";
}

/// Every file and folder under `folder`, with the files' bytes.
static QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray what = info.isSymLink() ? "<link to " + info.symLinkTarget().toUtf8() + ">" : QByteArray();
        if (info.isDir())
            what += "<folder>";
        else if (!info.isFile())
            what += "<special file>"; // reading a pipe would wait for a writer
        else
            what += readAll(path);
        entries.insert(QDir(folder).relativeFilePath(path), what);
    }
    return entries;
}

/// A failed save raises a clear PictureError and leaves the folder as it was: the old file byte for byte and no
/// temporary file.
void TestPictureFiles::failedSaveLeavesEverythingAsItWas() {
    QFETCH(Setup, setup);
    QFETCH(bool, diskFillsUp);
    QFETCH(QString, reason);

    QTemporaryDir scratch;
    const QString path = setup(scratch.path());
    auto makeWritable = [&] {
        QFile::setPermissions(scratch.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const auto writableAtTheEnd = qScopeGuard(makeWritable); // so that the scratch folder can be removed
    if (path.isEmpty())
        QSKIP("not possible here: permission bits do not restrict this process");
    if (path == "mkfifo failed")
        QSKIP("this file system cannot hold a named pipe");
    const QImage canvas = roseOnYellowCanvas();
    const QMap<QString, QByteArray> before = snapshot(scratch.path());

    std::optional<PictureError> error;
    {
        std::optional<testing::FileSizeLimit> limit;
        if (diskFillsUp)
            limit.emplace(4096);
        try {
            SavePicture(canvas, path);
        } catch (const PictureError& e) {
            error = e;
        }
    }
    makeWritable();

    QVERIFY2(error, "SavePicture did not raise");
    verifyMessage(*error, path, reason);
    QCOMPARE(snapshot(scratch.path()), before);
}

void TestPictureFiles::failingStepLeavesEverythingAsItWas_data() {
    using detail::ReplaceStep;
    QTest::addColumn<ReplaceStep>("step");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no room for the temporary file")
        << ReplaceStep::Create << systemError::kDiskFull << true << "the disk is full.";
    QTest::newRow("no permission for the temporary file") << ReplaceStep::Create << systemError::kAccessDenied << true
                                                          << "you do not have permission to write in the folder";
    QTest::newRow("the disk fills up while writing")
        << ReplaceStep::Write << systemError::kDiskFull << true << "the disk is full.";
    QTest::newRow("the quota runs out while writing")
        << ReplaceStep::Write << systemError::kQuotaExceeded << true << "the disk is full.";
    QTest::newRow("flushing to the disk fails")
        << ReplaceStep::Flush << systemError::kIoError << true << "the file cannot be written (";
    QTest::newRow("flushing fails, no old file")
        << ReplaceStep::Flush << systemError::kIoError << false << "the file cannot be written (";
    QTest::newRow("closing reports a late error")
        << ReplaceStep::Close << systemError::kIoError << true << "the file cannot be written (";
    QTest::newRow("closing reports a full share")
        << ReplaceStep::Close << systemError::kDiskFull << false << "the disk is full.";
    QTest::newRow("the rename fails") << ReplaceStep::Replace << systemError::kOtherDevice << true
                                      << "the old file cannot be replaced (";
}

/// Every step of writing the file is checked up to and including the rename: a step that fails is reported as a
/// failure, the old file (or none) stays exactly as it was, and the temporary file is gone.
void TestPictureFiles::failingStepLeavesEverythingAsItWas() {
    QFETCH(detail::ReplaceStep, step);
    QFETCH(int, code);
    QFETCH(bool, oldFile);
    QFETCH(QString, reason);

    QTemporaryDir scratch;
    const QString path = scratch.filePath("News_large_front_p.bmp");
    if (oldFile)
        writeAll(path, "the sprite exported before");
    const QMap<QString, QByteArray> before = snapshot(scratch.path());

    std::optional<PictureError> error;
    try {
        detail::savePicture(spriteWithFewColours(QSize(136, 384)), path, BitmapDepth::Indexed8, QImage(),
                            detail::ReplaceFault{step, code});
    } catch (const PictureError& e) {
        error = e;
    }
    QVERIFY2(error, "SavePicture reported success");
    verifyMessage(*error, path, reason);
    QCOMPARE(snapshot(scratch.path()), before);

    SavePicture(spriteWithFewColours(QSize(136, 384)), path); // and the file can be saved after all
    QCOMPARE(strayFiles(scratch.path(), {"News_large_front_p.bmp"}), QStringList());
}

void TestPictureFiles::saveThroughALink_data() {
    QTest::addColumn<QString>("linkTarget"); // relative to the scratch folder
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("link to a file beside it") << "exported.bmp" << true;
    QTest::newRow("link to a file in another folder") << "objects/News_large_front_p.bmp" << true;
    QTest::newRow("link to nothing") << "gone.bmp" << false;
}

/// A link to a file keeps working: the link stays and the file it points to gets the sprite. A link to nothing is
/// replaced by the sprite itself.
void TestPictureFiles::saveThroughALink() {
#ifndef Q_OS_UNIX
    QSKIP("QFile::link makes a Windows shortcut, a file of its own that other programs do not open through");
#endif
    QFETCH(QString, linkTarget);
    QFETCH(bool, targetExists);

    QTemporaryDir scratch;
    QDir(scratch.path()).mkpath("objects");
    const QString target = scratch.filePath(linkTarget);
    if (targetExists)
        writeAll(target, "the sprite exported before");
    const QString link = scratch.filePath("News_large_front_p.bmp");
    QVERIFY(QFile::link(target, link));

    const QImage sprite = spriteWithFewColours(QSize(136, 384));
    SavePicture(sprite, link);

    const QByteArray expected = encodeBitmap(sprite, BitmapDepth::Indexed8);
    QCOMPARE(readAll(link), expected);
    QCOMPARE(QFileInfo(link).isSymLink(), targetExists);
    if (targetExists) {
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(readAll(target), expected);
    }
    QCOMPARE(strayFiles(scratch.path(), {"News_large_front_p.bmp", "exported.bmp", "objects"}), QStringList());
    QCOMPARE(strayFiles(scratch.filePath("objects"), {"News_large_front_p.bmp"}), QStringList());
}

void TestPictureFiles::savedFileKeepsItsPermissions_data() {
    QTest::addColumn<int>("mode");

    QTest::newRow("0644") << 0644;
    QTest::newRow("0600, private") << 0600;
    QTest::newRow("0664, shared with the group") << 0664;
    QTest::newRow("0755") << 0755;
    QTest::newRow("0444, read-only") << 0444;
}

/// A replaced file keeps its permission bits, whatever the umask says. A read-only file is replaced only by someone
/// allowed to write it all the same (root), and stays read-only; for anyone else the save is refused (see
/// failedSaveLeavesEverythingAsItWas).
void TestPictureFiles::savedFileKeepsItsPermissions() {
#ifdef Q_OS_UNIX
    QFETCH(int, mode);
    if ((mode & 0200) == 0 && testing::permissionsRestrictUs())
        QSKIP("only root may replace a read-only file");

    QTemporaryDir scratch;
    const QString path = scratch.filePath("News_large_front_p.bmp");
    writeAll(path, "the sprite exported before");
    QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    const QImage sprite = spriteWithFewColours(QSize(136, 384));
    SavePicture(sprite, path);

    struct stat after {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(readAll(path), encodeBitmap(sprite, BitmapDepth::Indexed8));
#else
    QSKIP("Unix permission bits only");
#endif
}

namespace {

/// A template whose body has `colours` shades that lie close together, as a drawn television's metal and glass do, some
/// of them in a few pixels only, the rest pure yellow; the screen box (18, 250, 99 × 68) is where a photo goes.
QImage closeShadesTemplate(int colours) {
    QImage sprite(136, 384, QImage::Format_RGB32);
    sprite.fill(qRgb(255, 255, 0));
    for (int y = 200; y < 384; ++y)
        for (int x = 4; x < 132; ++x) {
            // A few shades cover most of the body and the others only details, which a table chosen for the
            // photo alone would merge.
            const double u = ((x * 31 + y * 17) % 1000) / 1000.0;
            const int shade = int(colours * u * u * u);
            sprite.setPixel(x, y, qRgb(170 + shade % 12 * 2, 174 + shade / 12 * 2, 184 + shade % 5));
        }
    return sprite;
}

QImage withPhotoOnScreen(const QImage& spriteTemplate) {
    PictureSurface box(QImage(99, 68, QImage::Format_RGB32));
    box.PaintPicture(LoadPicture(dataFile("rose.png")), 0, 0, box.ScaleWidth(), box.ScaleHeight());
    QImage canvas = spriteTemplate;
    for (int y = 0; y < 68; ++y)
        for (int x = 0; x < 99; ++x)
            canvas.setPixel(18 + x, 250 + y, box.Image().pixel(x, y) | 0xff000000u);
    return canvas;
}

} // namespace

void TestPictureFiles::eightBitKeepsTheTemplateExactly_data() {
    QTest::addColumn<int>("templateColours");
    QTest::addColumn<int>("exactColours"); // how many of them, the most used first, must stay exact

    QTest::newRow("64 colours, all kept") << 64 << 64;
    QTest::newRow("100 colours: the 64 most used are kept") << 100 << 64;
}

/// With a photo on the screen the table must be reduced; the template's colours keep places of their own, so every
/// pixel the paste left alone comes out exactly as in the template (up to 64 colours). The file is the same on
/// every run.
void TestPictureFiles::eightBitKeepsTheTemplateExactly() {
    QFETCH(int, templateColours);
    QFETCH(int, exactColours);

    const QImage spriteTemplate = closeShadesTemplate(templateColours);
    const QImage canvas = withPhotoOnScreen(spriteTemplate);
    const QByteArray bmp = encodeBitmap(canvas, BitmapDepth::Indexed8, spriteTemplate);
    const QImage back = QImage::fromData(bmp).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(back.size(), canvas.size());

    QHash<QRgb, int> uses;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) == spriteTemplate.pixel(x, y) && !isYellow(canvas.pixel(x, y)))
                ++uses[canvas.pixel(x, y)];
    QList<int> counts = uses.values();
    std::sort(counts.begin(), counts.end(), std::greater<>());
    QCOMPARE(counts.size(), templateColours);
    // Colours used as often as the first one left out may be left out as well.
    const int mustExceed = exactColours < counts.size() ? counts[exactColours] : 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb want = canvas.pixel(x, y);
            if (want != spriteTemplate.pixel(x, y) || isYellow(want) || uses.value(want) <= mustExceed)
                continue;
            if (back.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): #%3 became #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(want & 0xffffff, 6, 16, QLatin1Char('0'))
                                     .arg(back.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))));
        }
    }
    // The photo still gets a good share of the table.
    QVERIFY2(psnrBesideYellow(canvas, back) >= 33.0, qPrintable(QString::number(psnrBesideYellow(canvas, back))));
    QCOMPARE(encodeBitmap(canvas, BitmapDepth::Indexed8, spriteTemplate), bmp);
}

namespace {

/// Every second pixel of `picture` across and down: its frame a zoom smaller.
QImage halved(const QImage& picture) {
    QImage half(picture.width() / 2, picture.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x)
            half.setPixel(x, y, picture.pixel(2 * x, 2 * y));
    return half;
}

/// The colour table of an 8-bit bitmap file.
QList<QRgb> tableOf(const QByteArray& bmp) {
    return QImage::fromData(bmp, "BMP").colorTable();
}

} // namespace

void TestPictureFiles::spriteFramesShareTheLargeFramesTable_data() {
    QTest::addColumn<bool>("ownColourInTheSmallFrame");
    QTest::addColumn<bool>("shared");
    QTest::newRow("the small frame's template colours are the large one's") << false << true;
    QTest::newRow("a colour of its own: the small frame gets its own table") << true << false;
}

/// The zooms of one sprite are written with the large frame's colour table, chosen once, as long as every pixel the
/// paste left alone keeps its exact colour; the large frame's file is what encodeBitmap writes.
void TestPictureFiles::spriteFramesShareTheLargeFramesTable() {
    QFETCH(bool, ownColourInTheSmallFrame);
    QFETCH(bool, shared);
    const QImage largeTemplate = closeShadesTemplate(60); // few enough that every one of them keeps its place
    const QImage large = withPhotoOnScreen(largeTemplate);
    QImage smallTemplate = halved(largeTemplate);
    if (ownColourInTheSmallFrame) {
        for (int x = 0; x < 20; ++x)
            smallTemplate.setPixel(x, 0, qRgb(1, 2, 3));
    }
    // The paste on the small frame: the large one's screen, halved, over its own template.
    QImage small = halved(large);
    const QImage halvedTemplate = halved(largeTemplate);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            if (halvedTemplate.pixel(x, y) == small.pixel(x, y))
                small.setPixel(x, y, smallTemplate.pixel(x, y));

    const std::vector<BitmapFrame> frames{{large, largeTemplate}, {small, smallTemplate}};
    const std::vector<QByteArray> files = encodeSpriteFrames(frames);
    QCOMPARE(files.size(), std::size_t(2));
    QCOMPARE(files[0], encodeBitmap(large, BitmapDepth::Indexed8, largeTemplate));
    QCOMPARE(tableOf(files[1]) == tableOf(files[0]), shared);
    if (!shared)
        QCOMPARE(files[1], encodeBitmap(small, BitmapDepth::Indexed8, smallTemplate));

    // Every pixel of the small frame that the paste left alone keeps its colour; the rest are near it, never yellow.
    const QImage back = QImage::fromData(files[1], "BMP").convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QRgb want = small.pixel(x, y);
            if (want == smallTemplate.pixel(x, y))
                QCOMPARE(back.pixel(x, y), want);
            else
                QVERIFY(!isYellow(back.pixel(x, y)));
        }
    }
    QVERIFY2(psnrBesideYellow(small, back) >= 30.0, qPrintable(QString::number(psnrBesideYellow(small, back))));
}

QTEST_GUILESS_MAIN(TestPictureFiles)
#include "tst_picturefiles.moc"
