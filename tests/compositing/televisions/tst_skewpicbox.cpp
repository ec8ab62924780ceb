#include "Catalogue.h"
#include "ChangeScreen.h"
#include "SkewPicBox.h"

#include <QHash>
#include <QPoint>
#include <QTest>

#include <cmath>

using namespace tellura;

namespace {

// Every source pixel has its own colour, so a pixel put in the wrong place shows. Blue is 0x80 on the source and never
// on the canvas, so a canvas pixel that the transfer wrote can always be told from one it left alone.
Colour sourceColour(int x, int y) {
    return rgbColour(x & 0xff, y & 0xff, 0x80 | ((x >> 8) & 0x0f));
}
Colour canvasColour(int x, int y) {
    return rgbColour(x, y & 0xff, 0x10 + (y >> 8));
}

PictureSurface patterned(int width, int height, Colour (*colour)(int, int)) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, toQRgb(colour(x, y)));
    return PictureSurface(image);
}

PictureSurface sourceBox(int width, int height) {
    return patterned(width, height, sourceColour);
}
PictureSurface templateCanvas() {
    return patterned(kSpriteSize.width(), kSpriteSize.height(), canvasColour);
}

// The destination row of source pixel (x, y), worked out from the game tools' arithmetic as written down for this
// program: the row in double handed on in single, and the canvas taking the nearest pixel with halves rounding up.
int expectedRow(int x, int y, int destinationY, float angle) {
    const double slope = skewSlope(angle);
    const float row = float(double(y) - double(x) * slope + double(destinationY));
    return int(std::floor(double(row) + 0.5));
}

// Where every source pixel of the rectangle should land (pixels that leave the canvas are not listed).
QHash<QPoint, Colour> expectedWrites(QSize canvas, int sourceX, int sourceY, int widthSpan, int heightSpan,
                                     int destinationX, int destinationY, float angle) {
    QHash<QPoint, Colour> writes;
    for (int x = sourceX; x <= sourceX + widthSpan; ++x) {
        for (int y = sourceY; y <= sourceY + heightSpan; ++y) {
            const QPoint to(x + destinationX - sourceX, expectedRow(x, y - sourceY, destinationY, angle));
            if (QRect(QPoint(0, 0), canvas).contains(to))
                writes.insert(to, sourceColour(x, y));
        }
    }
    return writes;
}

// Compares the whole canvas: written pixels must hold their source colour, all others must be untouched. Names the
// first pixel that is wrong.
void verifyCanvas(const PictureSurface& canvas, const QHash<QPoint, Colour>& writes) {
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const auto written = writes.constFind(QPoint(x, y));
            const Colour expected = written != writes.constEnd() ? *written : canvasColour(x, y);
            if (canvas.GetPixel(x, y) != expected) {
                QFAIL(qPrintable(QStringLiteral("canvas pixel (%1, %2) is %3, expected %4 (%5)")
                                     .arg(x)
                                     .arg(y)
                                     .arg(canvas.GetPixel(x, y), 6, 16, QLatin1Char('0'))
                                     .arg(expected, 6, 16, QLatin1Char('0'))
                                     .arg(written != writes.constEnd() ? "written" : "should be untouched")));
            }
        }
    }
}

int changedPixels(const PictureSurface& canvas) {
    int changed = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            changed += canvas.GetPixel(x, y) != canvasColour(x, y) ? 1 : 0;
    return changed;
}

} // namespace

class TestSkewPicBox : public QObject {
    Q_OBJECT

private slots:
    void slope();
    void transfer_data();
    void transfer();
    void landing_data();
    void landing();
    void cheapScreenColumns();
    void secondCallChangesNothing();
    void changeScreenUsesEachTilesCanvas_data();
    void changeScreenUsesEachTilesCanvas();
};

void TestSkewPicBox::slope() {
    // Every next column lands one pixel right and this much higher; the exact angle would give 0.5095254.
    QCOMPARE(qRound64(skewSlope(kSkewAngle) * 1e7), 5095249);
}

void TestSkewPicBox::transfer_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QPoint>("sourceOrigin");
    QTest::addColumn<QSize>("spans");
    QTest::addColumn<QPoint>("destination");
    QTest::addColumn<float>("angle");
    QTest::addColumn<int>("written");

    const QPoint origin(0, 0);
    // The televisions' own transfers: the whole rectangle lands, except the columns that fall off a right tile.
    QTest::newRow("cheap 15x15 at (69, 281)")
        << QSize(15, 15) << origin << QSize(14, 14) << QPoint(69, 281) << 27.0f << 225;
    QTest::newRow("moderate 44x41 at (57, 280)")
        << QSize(44, 41) << origin << QSize(43, 40) << QPoint(57, 280) << 27.0f << 44 * 41;
    QTest::newRow("expensive left 95x65 at (37, 251)")
        << QSize(95, 65) << origin << QSize(94, 64) << QPoint(37, 251) << 27.0f << 95 * 65;
    QTest::newRow("expensive right drops its first 28 columns")
        << QSize(95, 65) << origin << QSize(94, 64) << QPoint(-28, 284) << 27.0f << (95 - 28) * 65;
    QTest::newRow("wall mount left 99x68 at (28, 143)")
        << QSize(99, 68) << origin << QSize(98, 67) << QPoint(28, 143) << 27.0f << 99 * 68;
    QTest::newRow("wall mount right drops its first 36 columns")
        << QSize(99, 68) << origin << QSize(98, 67) << QPoint(-36, 175) << 27.0f << (99 - 36) * 68;

    // Spans are not counts.
    QTest::newRow("spans 0 and 0 copy one pixel")
        << QSize(15, 15) << origin << QSize(0, 0) << QPoint(69, 281) << 27.0f << 1;
    QTest::newRow("negative width span writes nothing")
        << QSize(15, 15) << origin << QSize(-1, 14) << QPoint(69, 281) << 27.0f << 0;
    QTest::newRow("negative height span writes nothing")
        << QSize(15, 15) << origin << QSize(14, -1) << QPoint(69, 281) << 27.0f << 0;

    QTest::newRow("angle 0 copies unsheared with the offsets")
        << QSize(10, 8) << origin << QSize(9, 7) << QPoint(5, 7) << 0.0f << 80;
    QTest::newRow("part of the source, shifted by both offsets")
        << QSize(20, 20) << QPoint(3, 2) << QSize(5, 4) << QPoint(10, 100) << 27.0f << 30;
    QTest::newRow("bottom rows fall off the canvas")
        << QSize(15, 15) << origin << QSize(14, 14) << QPoint(60, 375) << 27.0f << 189;
}

void TestSkewPicBox::transfer() {
    QFETCH(QSize, source);
    QFETCH(QPoint, sourceOrigin);
    QFETCH(QSize, spans);
    QFETCH(QPoint, destination);
    QFETCH(float, angle);
    QFETCH(int, written);

    const PictureSurface box = sourceBox(source.width(), source.height());
    PictureSurface canvas = templateCanvas();
    SkewPicBox(box, canvas, angle, sourceOrigin.x(), sourceOrigin.y(), spans.width(), spans.height(), destination.x(),
               destination.y());

    verifyCanvas(canvas, expectedWrites(canvas.Image().size(), sourceOrigin.x(), sourceOrigin.y(), spans.width(),
                                        spans.height(), destination.x(), destination.y(), angle));
    QCOMPARE(changedPixels(canvas), written);
}

void TestSkewPicBox::landing_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QPoint>("sourceOrigin");
    QTest::addColumn<QSize>("spans");
    QTest::addColumn<QPoint>("destination");
    QTest::addColumn<float>("angle");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");

    // Hand-worked landing places of single pixels.
    const QPoint origin(0, 0);
    QTest::newRow("first pixel at the destination, not the canvas origin")
        << QSize(15, 15) << origin << QSize(14, 14) << QPoint(69, 281) << 27.0f << QPoint(0, 0) << QPoint(69, 281);
    QTest::newRow("cheap: last row of column 0")
        << QSize(15, 15) << origin << QSize(14, 14) << QPoint(69, 281) << 27.0f << QPoint(0, 14) << QPoint(69, 295);
    QTest::newRow("cheap: column 14 lifted by 7.13 rows")
        << QSize(15, 15) << origin << QSize(14, 14) << QPoint(69, 281) << 27.0f << QPoint(14, 0) << QPoint(83, 274);
    QTest::newRow("expensive right: column 28 in canvas column 0")
        << QSize(95, 65) << origin << QSize(94, 64) << QPoint(-28, 284) << 27.0f << QPoint(28, 0) << QPoint(0, 270);
    QTest::newRow("wall mount right: column 36 in canvas column 0")
        << QSize(99, 68) << origin << QSize(98, 67) << QPoint(-36, 175) << 27.0f << QPoint(36, 0) << QPoint(0, 157);
    QTest::newRow("wall mount right: last pixel")
        << QSize(99, 68) << origin << QSize(98, 67) << QPoint(-36, 175) << 27.0f << QPoint(98, 67) << QPoint(62, 192);
    // The lift uses the source column number itself; measuring it from SourceX would put this pixel at row 100.
    QTest::newRow("lift counts from column 0, not from SourceX")
        << QSize(20, 20) << QPoint(3, 2) << QSize(5, 4) << QPoint(10, 100) << 27.0f << QPoint(3, 2) << QPoint(10, 98);
    QTest::newRow("angle 0 keeps rows") << QSize(10, 8) << origin << QSize(9, 7) << QPoint(5, 7) << 0.0f << QPoint(9, 7)
                                        << QPoint(14, 14);
    // Far enough out, each rounding point of the arithmetic moves a column by a whole row; one wide source row brings
    // that column onto the canvas.
    QTest::newRow("the decimal 3.14159 (true pi: row 71)")
        << QSize(2993, 1) << origin << QSize(2992, 0) << QPoint(-2992, 1596) << 27.0f << QPoint(2992, 0)
        << QPoint(0, 72);
    QTest::newRow("radians kept in single precision (double: row 99)")
        << QSize(8400, 1) << origin << QSize(8399, 0) << QPoint(-8399, 4379) << 27.0f << QPoint(8399, 0)
        << QPoint(0, 100);
    QTest::newRow("slope in double precision (single: row 99)")
        << QSize(21051, 1) << origin << QSize(21050, 0) << QPoint(-21050, 10825) << 27.0f << QPoint(21050, 0)
        << QPoint(0, 100);
    QTest::newRow("row handed on in single precision (double: row 299)")
        << QSize(75802, 1) << origin << QSize(75801, 0) << QPoint(-75801, 38922) << 27.0f << QPoint(75801, 0)
        << QPoint(0, 300);
}

void TestSkewPicBox::landing() {
    QFETCH(QSize, source);
    QFETCH(QPoint, sourceOrigin);
    QFETCH(QSize, spans);
    QFETCH(QPoint, destination);
    QFETCH(float, angle);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);

    const PictureSurface box = sourceBox(source.width(), source.height());
    PictureSurface canvas = templateCanvas();
    SkewPicBox(box, canvas, angle, sourceOrigin.x(), sourceOrigin.y(), spans.width(), spans.height(), destination.x(),
               destination.y());
    QCOMPARE(canvas.GetPixel(to.x(), to.y()), sourceColour(from.x(), from.y()));
}

void TestSkewPicBox::cheapScreenColumns() {
    // Row by row for the whole cheap screen: column X of the box starts at row topRow[X] of canvas column 69 + X
    // and runs down 15 rows; every other pixel of those columns keeps the template.
    const int topRow[15] = {281, 280, 280, 279, 279, 278, 278, 277, 277, 276, 276, 275, 275, 274, 274};
    const PictureSurface box = sourceBox(15, 15);
    PictureSurface canvas = templateCanvas();
    SkewPicBox(box, canvas, 27.0f, 0, 0, 14, 14, 69, 281);

    for (int x = 0; x < 15; ++x) {
        // The independent derivation of the first and last columns agrees with the hand-worked rows.
        if (x == 0 || x == 14)
            QCOMPARE(expectedRow(x, 0, 281, 27.0f), topRow[x]);
        for (int row = 0; row < kSpriteSize.height(); ++row) {
            const int y = row - topRow[x];
            const Colour expected = y >= 0 && y < 15 ? sourceColour(x, y) : canvasColour(69 + x, row);
            if (canvas.GetPixel(69 + x, row) != expected)
                QFAIL(qPrintable(QStringLiteral("canvas column %1, row %2 is wrong").arg(69 + x).arg(row)));
        }
    }
    QCOMPARE(changedPixels(canvas), 225);
}

void TestSkewPicBox::secondCallChangesNothing() {
    const PictureSurface box = sourceBox(95, 65);
    PictureSurface canvas = templateCanvas();
    SkewPicBox(box, canvas, 27.0f, 0, 0, 94, 64, 37, 251);
    const QImage once = canvas.Image().copy();
    SkewPicBox(box, canvas, 27.0f, 0, 0, 94, 64, 37, 251);
    QCOMPARE(canvas.Image(), once);
}

void TestSkewPicBox::changeScreenUsesEachTilesCanvas_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("left");
    QTest::addColumn<QPoint>("right");

    const QPoint none(0, 0);
    QTest::newRow("TS_Form3") << "TS_Form3" << QPoint(37, 251) << QPoint(-28, 284);
    QTest::newRow("TS_Form4") << "TS_Form4" << QPoint(69, 281) << none;
    QTest::newRow("TS_Form5") << "TS_Form5" << QPoint(57, 280) << none;
    QTest::newRow("SS_Form3") << "SS_Form3" << QPoint(37, 251) << QPoint(-28, 284);
    QTest::newRow("SS_Form4") << "SS_Form4" << QPoint(69, 281) << none;
    QTest::newRow("SS_Form5") << "SS_Form5" << QPoint(57, 280) << none;
    QTest::newRow("SS_Form6") << "SS_Form6" << QPoint(28, 143) << QPoint(-36, 175);
}

void TestSkewPicBox::changeScreenUsesEachTilesCanvas() {
    QFETCH(QString, window);
    QFETCH(QPoint, left);
    QFETCH(QPoint, right);

    const EditorConfig* config = findEditorConfig(window.toStdString());
    QVERIFY(config != nullptr);
    const QSize box = config->screenSize;
    const PictureSurface screenImage = sourceBox(box.width(), box.height());
    PictureSurface leftCanvas = templateCanvas();
    PictureSurface rightCanvas = templateCanvas();
    changeScreen(*config, screenImage, leftCanvas, &rightCanvas);

    const QSize canvasSize = kSpriteSize;
    verifyCanvas(leftCanvas,
                 expectedWrites(canvasSize, 0, 0, box.width() - 1, box.height() - 1, left.x(), left.y(), 27.0f));
    if (config->isTwoTile()) {
        verifyCanvas(rightCanvas,
                     expectedWrites(canvasSize, 0, 0, box.width() - 1, box.height() - 1, right.x(), right.y(), 27.0f));
    } else {
        QCOMPARE(changedPixels(rightCanvas), 0);
    }
}

QTEST_GUILESS_MAIN(TestSkewPicBox)
#include "tst_skewpicbox.moc"
