// PictureSurface: the pixel grid every editor draws on, and the squeeze behind PaintPicture.

#include "PictureSurface.h"
#include "Resample.h"
#include "ResampleDetail.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

using namespace tellura;

namespace {

QImage filled(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

QImage noise(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

/// A template canvas like the television sprites: 136 × 384, with a different colour in every pixel so that a stray
/// write anywhere shows.
QImage templateSprite() {
    return noise(QSize(136, 384), 7);
}

/// Vertical stripes `period` pixels apart: black columns then white columns.
QImage stripes(QSize size, int period) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x / (period / 2)) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

/// Rings whose spatial frequency grows from `lowest` cycles a pixel at the centre to half a cycle (the finest a picture
/// holds) at the corners. With `lowest` above what a box can show, the ideal squeeze into it is flat grey.
QImage zonePlate(QSize size, double lowest) {
    QImage image(size, QImage::Format_RGB32);
    const double corner = std::hypot(size.width() / 2.0, size.height() / 2.0);
    const double growth = (0.5 - lowest) / corner;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double r = std::hypot(x + 0.5 - size.width() / 2.0, y + 0.5 - size.height() / 2.0);
            const int grey = int(127.5 + 127.5 * std::cos(2 * std::numbers::pi * (lowest * r + growth * r * r / 2)));
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

/// The first pixel where two images differ, for a message that says where to look.
std::optional<QPoint> firstDifference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QPoint(x, y);
    return std::nullopt;
}

#define COMPARE_IMAGES(actual, expected)                                                                               \
    do {                                                                                                               \
        QCOMPARE((actual).size(), (expected).size());                                                                  \
        const auto at = firstDifference((actual).convertToFormat(QImage::Format_ARGB32),                               \
                                        (expected).convertToFormat(QImage::Format_ARGB32));                            \
        if (at)                                                                                                        \
            QFAIL(qPrintable(QStringLiteral("first difference at (%1, %2): #%3, expected #%4")                         \
                                 .arg(at->x())                                                                         \
                                 .arg(at->y())                                                                         \
                                 .arg((actual).pixel(*at), 8, 16, QLatin1Char('0'))                                    \
                                 .arg((expected).pixel(*at), 8, 16, QLatin1Char('0'))));                               \
    } while (false)

} // namespace

class TestPictureSurface : public QObject {
    Q_OBJECT

private slots:
    void psetRoundsToNearestPixelAndIgnoresOutside_data();
    void psetRoundsToNearestPixelAndIgnoresOutside();
    void getPixelAndPsetUseRedInTheLowByte();
    void drawnLayerIsTrueColourOverAPaletteSprite();
    void clsRestoresTheBasePicture();
    void replaceBasePicture();
    void paintPictureFillsTheWholeBox_data();
    void paintPictureFillsTheWholeBox();
    void squeezeAveragesAreas_data();
    void squeezeAveragesAreas();
    void detailTooFineForTheBoxBecomesFlatGrey_data();
    void detailTooFineForTheBoxBecomesFlatGrey();
    void transparentPixelsShowWhatIsThere_data();
    void transparentPixelsShowWhatIsThere();
    void userScaleAddressesTheWholeBox();
    void enlargingBlendsAndClippingKeepsThePicture();
    void sse2SqueezeGivesThePlainBytes_data();
    void sse2SqueezeGivesThePlainBytes();
};

void TestPictureSurface::psetRoundsToNearestPixelAndIgnoresOutside_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QPoint>("changed"); // (-1, -1): nothing changes

    const QPoint none(-1, -1);
    QTest::newRow("inside") << 69.0f << 281.0f << QPoint(69, 281);
    QTest::newRow("a half rounds up") << 10.5f << 20.5f << QPoint(11, 21);
    QTest::newRow("just below a half rounds down") << 10.49f << 280.4905f << QPoint(10, 280);
    // The skew transfer's rows: 281 - 14 · 0.5095 = 273.867 lands on row 274.
    QTest::newRow("skew row of column 14") << 83.0f << float(281 - 14 * 0.5095) << QPoint(83, 274);
    QTest::newRow("-0.5 rounds up into column 0") << -0.5f << 5.0f << QPoint(0, 5);
    QTest::newRow("negative x") << -1.0f << 5.0f << none;
    QTest::newRow("-0.51 is outside") << -0.51f << 5.0f << none;
    QTest::newRow("far negative x") << -28.0f << 300.0f << none;
    QTest::newRow("x = 136 is outside a 136-wide canvas") << 136.0f << 5.0f << none;
    QTest::newRow("135.5 rounds to 136, outside") << 135.5f << 5.0f << none;
    QTest::newRow("135.49 is the last column") << 135.49f << 5.0f << QPoint(135, 5);
    QTest::newRow("negative y") << 5.0f << -1.0f << none;
    QTest::newRow("y = 384 is outside") << 5.0f << 384.0f << none;
    QTest::newRow("huge x") << 3e38f << 5.0f << none;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 5.0f << none;
}

void TestPictureSurface::psetRoundsToNearestPixelAndIgnoresOutside() {
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QPoint, changed);

    const QImage base = templateSprite();
    PictureSurface canvas(base);
    const Colour colour = rgbColour(1, 2, 3);
    canvas.PSet(x, y, colour);

    QImage expected = base;
    if (changed != QPoint(-1, -1))
        expected.setPixel(changed, toQRgb(colour));
    COMPARE_IMAGES(canvas.Image(), expected);
    QCOMPARE(canvas.width(), 136);
    QCOMPARE(canvas.height(), 384);
}

void TestPictureSurface::getPixelAndPsetUseRedInTheLowByte() {
    QImage base = filled(QSize(4, 4), qRgb(0, 0, 0));
    base.setPixel(1, 2, qRgb(0x11, 0x22, 0x33));
    PictureSurface surface(base);

    QCOMPARE(surface.GetPixel(1, 2), Colour(0x00332211));
    QCOMPARE(surface.GetPixel(-1, 0), Colour(0xFFFFFFFF));
    QCOMPARE(surface.GetPixel(4, 0), Colour(0xFFFFFFFF));

    surface.PSet(3, 3, 0x00FF0000); // blue in the third byte
    QCOMPARE(surface.Image().pixel(3, 3), qRgb(0, 0, 255));
    QCOMPARE(surface.GetPixel(3, 3), Colour(0x00FF0000));
}

void TestPictureSurface::drawnLayerIsTrueColourOverAPaletteSprite() {
    QImage sprite(8, 2, QImage::Format_Indexed8);
    sprite.setColorTable({qRgb(255, 255, 0), qRgb(10, 20, 30)});
    sprite.fill(0);
    sprite.setPixel(3, 1, 1);
    PictureSurface canvas(sprite);

    QCOMPARE(canvas.Image().format(), QImage::Format_RGB32);
    QCOMPARE(canvas.GetPixel(0, 0), kSeeThroughYellow);
    QCOMPARE(canvas.GetPixel(3, 1), rgbColour(10, 20, 30));
    // A colour that is not in the sprite's palette is kept as it is.
    canvas.PSet(5, 0, rgbColour(1, 2, 3));
    QCOMPARE(canvas.GetPixel(5, 0), rgbColour(1, 2, 3));
    QCOMPARE(canvas.basePicture().format(), QImage::Format_Indexed8);
}

void TestPictureSurface::clsRestoresTheBasePicture() {
    const QImage base = templateSprite();
    PictureSurface canvas(base);
    canvas.Cls();
    COMPARE_IMAGES(canvas.Image(), base);

    canvas.PSet(10, 10, rgbColour(255, 0, 0));
    canvas.PaintPicture(filled(QSize(5, 5), qRgb(0, 255, 0)), 20, 20, 50, 50);
    canvas.Cls();
    COMPARE_IMAGES(canvas.Image(), base);
    for (int y : {0, 10, 45, 383})
        for (int x : {0, 10, 45, 135})
            QCOMPARE(canvas.GetPixel(x, y), fromQRgb(base.pixel(x, y)));
}

void TestPictureSurface::replaceBasePicture() {
    PictureSurface canvas(templateSprite());
    canvas.PSet(1, 1, rgbColour(9, 9, 9));
    const QImage before = canvas.Image();

    QVERIFY(!canvas.replaceBasePicture(filled(QSize(135, 384), qRgb(1, 1, 1))));
    COMPARE_IMAGES(canvas.Image(), before);

    const QImage own = noise(QSize(136, 384), 99);
    QVERIFY(canvas.replaceBasePicture(own));
    COMPARE_IMAGES(canvas.Image(), own);
    canvas.PSet(1, 1, rgbColour(9, 9, 9));
    canvas.Cls();
    COMPARE_IMAGES(canvas.Image(), own);
}

void TestPictureSurface::paintPictureFillsTheWholeBox_data() {
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("picture");

    QTest::newRow("300 x 100 squeezed into 44 x 41") << QSize(44, 41) << QSize(300, 100);
    QTest::newRow("photo into 99 x 68") << QSize(99, 68) << QSize(640, 480);
    QTest::newRow("small picture stretched into 95 x 65") << QSize(95, 65) << QSize(7, 3);
    QTest::newRow("tall picture into 15 x 15") << QSize(15, 15) << QSize(10, 200);
}

/// The picture's left half is red and its right half blue; squeezed, the box shows the same two halves, blended only
/// within the filter's reach of their border (three box pixels when squeezing, three picture pixels when stretching),
/// covers every pixel, and keeps its size.
void TestPictureSurface::paintPictureFillsTheWholeBox() {
    QFETCH(QSize, box);
    QFETCH(QSize, picture);

    QImage halves = filled(picture, qRgb(255, 0, 0));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() / 2; x < picture.width(); ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));

    PictureSurface surface(filled(box, qRgb(0, 255, 0)));
    surface.PaintPicture(halves, 0, 0, surface.ScaleWidth(), surface.ScaleHeight());

    QCOMPARE(surface.width(), box.width());
    QCOMPARE(surface.height(), box.height());
    const double boundary = double(picture.width() / 2) * box.width() / picture.width();
    const double reach = 3.0 * std::max(1.0, double(box.width()) / picture.width());
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const Colour c = surface.GetPixel(x, y);
            QVERIFY2(greenOf(c) == 0, qPrintable(QStringLiteral("(%1, %2) was not painted").arg(x).arg(y)));
            if (x + 0.5 + reach <= boundary)
                QCOMPARE(c, rgbColour(255, 0, 0));
            else if (x + 0.5 - reach >= boundary)
                QCOMPARE(c, rgbColour(0, 0, 255));
        }
    }
}

void TestPictureSurface::squeezeAveragesAreas_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest"); // bounds of every channel of every pixel

    // Two source pixels per box pixel: one black, one white; mid-grey but where the picture's edge cuts the filter.
    QTest::newRow("1-pixel stripes halved") << stripes(QSize(88, 41), 2) << QSize(44, 41) << 100 << 155;
    // Nearest-neighbour would give only black and white here.
    QTest::newRow("1-pixel stripes into 44") << stripes(QSize(300, 100), 2) << QSize(44, 41) << 100 << 155;
    QTest::newRow("2-pixel stripes into 15") << stripes(QSize(1000, 1000), 4) << QSize(15, 15) << 100 << 155;
    QTest::newRow("uniform stays uniform, squeezed")
        << filled(QSize(301, 97), qRgb(37, 37, 37)) << QSize(99, 68) << 37 << 37;
    QTest::newRow("uniform stays uniform, stretched")
        << filled(QSize(15, 15), qRgb(201, 201, 201)) << QSize(99, 68) << 201 << 201;
    QTest::newRow("uniform palette picture")
        << filled(QSize(77, 33), qRgb(90, 90, 90)).convertToFormat(QImage::Format_Indexed8) << QSize(44, 41) << 90
        << 90;
}

void TestPictureSurface::squeezeAveragesAreas() {
    QFETCH(QImage, picture);
    QFETCH(QSize, box);
    QFETCH(int, lowest);
    QFETCH(int, highest);

    PictureSurface surface(filled(box, qRgb(255, 0, 0)));
    surface.PaintPicture(picture, 0, 0, surface.ScaleWidth(), surface.ScaleHeight());
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const Colour c = surface.GetPixel(x, y);
            for (int channel : {redOf(c), greenOf(c), blueOf(c)}) {
                if (channel < lowest || channel > highest)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, outside %4..%5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(c, 6, 16, QLatin1Char('0'))
                                         .arg(lowest)
                                         .arg(highest)));
            }
        }
    }
}

void TestPictureSurface::detailTooFineForTheBoxBecomesFlatGrey_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("box");

    // A plain area average leaves 3-pixel stripes squeezed tenfold as bands 20 grey levels RMS away from flat grey, and
    // a zone plate as rings 4 to 6 levels away.
    QTest::newRow("3-pixel stripes into 99 x 68") << stripes(QSize(990, 680), 6) << QSize(99, 68);
    QTest::newRow("3-pixel stripes across, into 99 x 68")
        << stripes(QSize(680, 990), 6).transformed(QTransform().rotate(90)) << QSize(99, 68);
    QTest::newRow("2-pixel stripes into 15 x 15") << stripes(QSize(1000, 1000), 4) << QSize(15, 15);
    QTest::newRow("zone plate into 99 x 68") << zonePlate(QSize(990, 680), 0.1) << QSize(99, 68);
    QTest::newRow("zone plate into 15 x 15") << zonePlate(QSize(300, 300), 0.1) << QSize(15, 15);
}

/// Detail finer than the box can show comes out as the picture's mean grey, not as moiré: within 2 grey levels RMS
/// over the whole box, its edges included.
void TestPictureSurface::detailTooFineForTheBoxBecomesFlatGrey() {
    QFETCH(QImage, picture);
    QFETCH(QSize, box);

    double mean = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            mean += qGreen(picture.pixel(x, y));
    mean /= double(picture.width()) * picture.height();

    PictureSurface surface(filled(box, qRgb(255, 0, 0)));
    surface.PaintPicture(picture, 0, 0, surface.ScaleWidth(), surface.ScaleHeight());
    double squares = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const Colour c = surface.GetPixel(x, y);
            QCOMPARE(redOf(c), greenOf(c)); // still grey: painted everywhere
            squares += (greenOf(c) - mean) * (greenOf(c) - mean);
        }
    }
    const double rms = std::sqrt(squares / (box.width() * box.height()));
    QVERIFY2(rms <= 2.0, qPrintable(QStringLiteral("%1 grey levels RMS from flat grey %2").arg(rms).arg(mean)));
}

void TestPictureSurface::transparentPixelsShowWhatIsThere_data() {
    QTest::addColumn<QImage>("second");
    QTest::addColumn<QImage>("expected");

    const QSize box(44, 41);
    const QImage first = noise(box, 1);
    const QImage opaque = noise(box, 2);
    QTest::newRow("an opaque picture hides the first") << opaque << opaque;
    QTest::newRow("a transparent picture hides nothing")
        << filled(QSize(300, 100), 0, QImage::Format_ARGB32_Premultiplied) << first;

    QImage halfClear = opaque.convertToFormat(QImage::Format_ARGB32);
    QImage halfExpected = opaque;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width() / 2; ++x) {
            halfClear.setPixel(x, y, qRgba(255, 255, 255, 0));
            halfExpected.setPixel(x, y, first.pixel(x, y));
        }
    }
    QTest::newRow("transparent left half") << halfClear << halfExpected;

    QImage shade = filled(box, qRgba(0, 0, 0, 0), QImage::Format_ARGB32);
    shade.fill(QColor(255, 255, 255, 51)); // 20 % white over the first picture
    QImage shaded = first;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            auto mix = [](int below) { return 51 + (below * 204 + 127) / 255; };
            shaded.setPixel(x, y, qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p))));
        }
    }
    QTest::newRow("translucent white") << shade << shaded;
}

/// The box first shows a picture of its own size (copied pixel for pixel), then a second picture is painted over it.
void TestPictureSurface::transparentPixelsShowWhatIsThere() {
    QFETCH(QImage, second);
    QFETCH(QImage, expected);

    const QImage first = noise(QSize(44, 41), 1);
    PictureSurface box(filled(QSize(44, 41), qRgb(0, 0, 0)));
    box.PaintPicture(first, 0, 0, box.ScaleWidth(), box.ScaleHeight());
    COMPARE_IMAGES(box.Image(), first);
    box.PaintPicture(second, 0, 0, box.ScaleWidth(), box.ScaleHeight());
    COMPARE_IMAGES(box.Image(), expected);
}

void TestPictureSurface::userScaleAddressesTheWholeBox() {
    const QImage picture = noise(QSize(44, 41), 3);
    PictureSurface box(filled(QSize(44, 41), qRgb(0, 0, 0)));
    box.setUserScale(660, 615); // twips, 15 to a pixel
    QCOMPARE(box.ScaleWidth(), 660.0);
    box.PaintPicture(picture, 0, 0, box.ScaleWidth(), box.ScaleHeight());
    COMPARE_IMAGES(box.Image(), picture);

    // Half the scale is half the box.
    box.Cls();
    box.PaintPicture(filled(QSize(3, 3), qRgb(255, 255, 255)), 0, 0, 330, 315);
    QCOMPARE(box.GetPixel(21, 20), rgbColour(255, 255, 255));
    QCOMPARE(box.GetPixel(22, 20), rgbColour(0, 0, 0));
    QCOMPARE(box.GetPixel(21, 21), rgbColour(0, 0, 0));

    box.setUserScale(0, -1); // meaningless: ignored
    QCOMPARE(box.ScaleWidth(), 660.0);
}

/// Enlarging follows the sampling convention: 2 pixels into 3, the middle one lies halfway between their centres and
/// the outer two mirror each other. Clipping never changes what is shown.
void TestPictureSurface::enlargingBlendsAndClippingKeepsThePicture() {
    QImage twoPixels(2, 1, QImage::Format_RGB32);
    twoPixels.setPixel(0, 0, qRgb(255, 0, 0));
    twoPixels.setPixel(1, 0, qRgb(0, 0, 255));
    const QImage full = resample(twoPixels, QSize(3, 1));
    QCOMPARE(full.pixel(1, 0), qRgb(128, 0, 128));
    const QRgb left = full.pixel(0, 0), right = full.pixel(2, 0);
    QCOMPARE(qRed(left), qBlue(right));
    QCOMPARE(qBlue(left), qRed(right));
    QVERIFY(qRed(left) > 192 && qBlue(left) < 64);

    // Painted so that only its right two thirds land on the surface, the picture is the same as unclipped.
    PictureSurface strip(filled(QSize(2, 1), qRgb(0, 255, 0)));
    strip.PaintPicture(twoPixels, -1, 0, 3, 1);
    QCOMPARE(strip.GetPixel(0, 0), fromQRgb(full.pixel(1, 0)));
    QCOMPARE(strip.GetPixel(1, 0), fromQRgb(full.pixel(2, 0)));

    // A rectangle two billion pixels wide whose middle is the surface's left edge costs only the visible part, which
    // is the blend halfway between the two pixels.
    PictureSurface box(filled(QSize(15, 15), qRgb(0, 255, 0)));
    box.PaintPicture(twoPixels, -1e9, 0, 2e9, 15);
    for (const QPoint corner : {QPoint(0, 0), QPoint(14, 14)}) {
        const Colour c = box.GetPixel(corner.x(), corner.y());
        QVERIFY2(std::abs(redOf(c) - 128) <= 1 && greenOf(c) == 0 && std::abs(blueOf(c) - 128) <= 1,
                 qPrintable(QString::number(c, 16)));
    }
}

void TestPictureSurface::sse2SqueezeGivesThePlainBytes_data() {
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QSize>("size");

    // Widths that leave one to three pixels after the last group of four, filters of different lengths side by side
    // (a squeeze by a factor that is not whole), see-through pixels, and enlarging.
    QTest::newRow("photo at 1/8 into the Wall Mount's box") << noise(QSize(750, 500), 1) << QSize(99, 68);
    QTest::newRow("odd sizes") << noise(QSize(157, 93), 2) << QSize(15, 13);
    QTest::newRow("width of three") << noise(QSize(31, 17), 3) << QSize(3, 2);
    QImage clear = noise(QSize(121, 77), 4).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); x += 3)
            clear.setPixel(x, y, clear.pixel(x, y) & 0x40ffffffu);
    QTest::newRow("partly see-through") << clear << QSize(44, 41);
    QTest::newRow("enlarging") << noise(QSize(7, 5), 5) << QSize(30, 11);
}

/// Both paths of the squeeze give the same bytes: the SSE2 one only adds four sums at once, in the same order.
void TestPictureSurface::sse2SqueezeGivesThePlainBytes() {
    QFETCH(QImage, source);
    QFETCH(QSize, size);
    const QImage plain = detail::resamplePlain(source, size);
    QCOMPARE(plain.size(), size);
    const QImage sse2 = resample(source, size);
    COMPARE_IMAGES(sse2, plain);
    QVERIFY(sse2 == plain); // premultiplied bytes, which the comparison above sees unpremultiplied
}

QTEST_GUILESS_MAIN(TestPictureSurface)
#include "tst_picturesurface.moc"
