// One resampling: the squeeze of a part of a picture (resample with a cut), and the face sampler that lays a picture
// on any flat face of a sprite.

#include "Catalogue.h"
#include "ChangeScreen.h"
#include "Face.h"
#include "FaceSampler.h"
#include "PictureSurface.h"
#include "Resample.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <numbers>
#include <optional>

using namespace tellura;

Q_DECLARE_METATYPE(tellura::Face)
Q_DECLARE_METATYPE(tellura::FramingChoice)
Q_DECLARE_METATYPE(std::optional<QRgb>)

namespace {

Face face(double x0, double y0, double x1, double y1, double x2, double y2) {
    return Face{QPointF(x0, y0), QPointF(x1, y1), QPointF(x2, y2)};
}

QImage filled(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

QImage noise(QSize size, quint32 seed, bool translucent = false) {
    QImage image(size, translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, translucent ? random.generate() : random.generate() | 0xff000000u);
    return image;
}

/// A picture in four coloured quarters: red top left, green top right, blue bottom left, white bottom right.
QImage quarters(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool right = x >= size.width() / 2, bottom = y >= size.height() / 2;
            image.setPixel(x, y,
                           bottom ? (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255))
                                  : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)));
        }
    }
    return image;
}

/// Vertical stripes `period` pixels apart: black columns then white columns.
QImage stripes(QSize size, int period) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x / (period / 2)) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

/// Rings whose spatial frequency grows from `lowest` cycles a pixel at the centre to half a cycle at the corners.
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

/// Straight waves of `frequency` cycles a pixel along x and y, grey.
QImage waves(QSize size, QPointF frequency) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double phase = frequency.x() * (x + 0.5) + frequency.y() * (y + 0.5);
            const int grey = int(127.5 + 127.5 * std::cos(2 * std::numbers::pi * phase));
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

/// Soft colour that changes slowly, like most of a photograph.
QImage smooth(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double u = double(x) / size.width(), v = double(y) / size.height();
            image.setPixel(x, y,
                           qRgb(int(127.5 + 120 * std::sin(5 * u + 2 * v)), int(127.5 + 120 * std::cos(4 * v - u)),
                                int(127.5 + 120 * std::sin(3 * (u + v)))));
        }
    }
    return image;
}

Placement squeezed(QSize picture, const Face& f) {
    return placement(QSizeF(picture), f.shape(), FramingChoice{});
}

/// The sprite pixel in which the face's unit-square point (s, t) lies.
QPoint pixelAt(const Face& f, double s, double t) {
    const QPointF p = f.at(s, t);
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

/// Where the sprite's pixel centre (x, y) lies in the face's unit square.
QPointF unitOf(const Face& f, int x, int y) {
    const QPointF d = QPointF(x + 0.5, y + 0.5) - f.topLeft, a = f.topEdge(), b = f.leftEdge();
    const double det = a.x() * b.y() - a.y() * b.x();
    return QPointF((d.x() * b.y() - d.y() * b.x()) / det, (a.x() * d.y() - a.y() * d.x()) / det);
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QString hex(QRgb c) {
    return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
}

const TileConfig kWallMountLeft{TileSide::Left, {}, 28, 143, {}};
const TileConfig kCheap{TileSide::Only, {}, 69, 281, {}};

} // namespace

class TestFaceSampler : public QObject {
    Q_OBJECT

private slots:
    void wholeCutIsTheSqueeze_data();
    void wholeCutIsTheSqueeze();
    void cutReadsItsPart_data();
    void cutReadsItsPart();
    void fractionalCutFollowsARamp();
    void cutBeyondThePicture_data();
    void cutBeyondThePicture();
    void paintsTheFaceAndNothingElse_data();
    void paintsTheFaceAndNothingElse();
    void cornersLandOnTheirCorners_data();
    void cornersLandOnTheirCorners();
    void filterWidths_data();
    void filterWidths();
    void detailTooFineForTheFaceBecomesFlatGrey_data();
    void detailTooFineForTheFaceBecomesFlatGrey();
    void translucentPictureIsComposed_data();
    void translucentPictureIsComposed();
    void agreesWithTheTelevisionsTransfer();
    void sameInputsSameBytes();
};

void TestFaceSampler::wholeCutIsTheSqueeze_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("size");

    QTest::newRow("300 x 100 into 44 x 41") << noise(QSize(300, 100), 1) << QSize(44, 41);
    QTest::newRow("640 x 480 into 99 x 68") << noise(QSize(640, 480), 2) << QSize(99, 68);
    QTest::newRow("a third, not a whole factor") << noise(QSize(100, 100), 3) << QSize(33, 37);
    QTest::newRow("stretched 7 x 3 into 95 x 65") << noise(QSize(7, 3), 4) << QSize(95, 65);
    QTest::newRow("one pixel into 5 x 5") << noise(QSize(1, 1), 5) << QSize(5, 5);
    QTest::newRow("across only") << noise(QSize(1000, 7), 6) << QSize(33, 7);
    QTest::newRow("its own size") << noise(QSize(99, 68), 7) << QSize(99, 68);
    QTest::newRow("translucent") << noise(QSize(120, 90), 8, true) << QSize(15, 15);
    QTest::newRow("palette") << noise(QSize(77, 33), 9).convertToFormat(QImage::Format_Indexed8) << QSize(44, 41);
}

void TestFaceSampler::wholeCutIsTheSqueeze() {
    QFETCH(QImage, picture);
    QFETCH(QSize, size);

    const QImage whole = resample(picture, QRectF(QPointF(0, 0), QSizeF(picture.size())), size);
    const QImage squeeze = resample(picture, size);
    QCOMPARE(whole.format(), squeeze.format());
    QCOMPARE(whole.size(), size);
    for (int y = 0; y < size.height(); ++y)
        QVERIFY2(std::memcmp(whole.constScanLine(y), squeeze.constScanLine(y), std::size_t(size.width()) * 4) == 0,
                 qPrintable(QStringLiteral("row %1 differs").arg(y)));
}

void TestFaceSampler::cutReadsItsPart_data() {
    QTest::addColumn<QRectF>("cut");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("compared"); // the target pixels whose filter stays inside the cut

    // At its own size an integer cut is copied: every target pixel sits on its source pixel's centre.
    QTest::newRow("copied at its own size") << QRectF(10, 5, 20, 15) << QSize(20, 15) << QRect(0, 0, 20, 15);
    // Squeezed threefold the filter reaches 9 source pixels, 3 target pixels: inside those, the part alone gives the
    // same squeeze.
    QTest::newRow("squeezed threefold") << QRectF(40, 30, 120, 90) << QSize(40, 30) << QRect(3, 3, 34, 24);
    QTest::newRow("stretched twice") << QRectF(50, 20, 30, 20) << QSize(60, 40) << QRect(6, 6, 48, 28);
}

/// Inside the cut, resample(picture, cut, size) gives what squeezing the part cut out on its own gives; at its edges
/// it also reads the pixels around the cut (which the part alone does not have).
void TestFaceSampler::cutReadsItsPart() {
    QFETCH(QRectF, cut);
    QFETCH(QSize, size);
    QFETCH(QRect, compared);

    const QImage picture = noise(QSize(200, 150), 11);
    const QImage fromCut = resample(picture, cut, size);
    const QImage fromPart = resample(picture.copy(cut.toRect()), size);
    QCOMPARE(fromCut.size(), size);
    for (int y = compared.top(); y <= compared.bottom(); ++y)
        for (int x = compared.left(); x <= compared.right(); ++x)
            if (channelDistance(fromCut.pixel(x, y), fromPart.pixel(x, y)) > 1)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, the part alone gives %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(hex(fromCut.pixel(x, y)), hex(fromPart.pixel(x, y)))));
    // Not the squeeze of the whole picture.
    QVERIFY(fromCut != resample(picture, size));
}

/// A cut that starts between pixels and is stretched twice: on a ramp whose pixel i is grey i, target pixel j sits at
/// 10.5 + (j + ½) / 2 and reads grey 10 + (j + ½) / 2.
void TestFaceSampler::fractionalCutFollowsARamp() {
    QImage ramp(256, 8, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgb(x, x, x));
    const QImage out = resample(ramp, QRectF(10.5, 2, 50, 4), QSize(100, 4));
    for (int j = 0; j < out.width(); ++j) {
        const double expected = 10 + (j + 0.5) / 2;
        for (int row = 0; row < out.height(); ++row)
            QVERIFY2(
                std::abs(qGreen(out.pixel(j, row)) - expected) <= 0.75,
                qPrintable(
                    QStringLiteral("pixel %1: %2, expected %3").arg(j).arg(qGreen(out.pixel(j, row))).arg(expected)));
    }
    QVERIFY(resample(ramp, QRectF(0, 0, 0, 4), QSize(3, 3)).isNull());
    QVERIFY(resample(ramp, QRectF(0, 0, qQNaN(), 4), QSize(3, 3)).isNull());
}

void TestFaceSampler::cutBeyondThePicture_data() {
    QTest::addColumn<QRectF>("cut");

    QTest::newRow("reaching past the top-left corner") << QRectF(-10, -10, 30, 30);
    QTest::newRow("wholly outside") << QRectF(100, 100, 5, 5);
    QTest::newRow("enormous") << QRectF(-1e12, -1e12, 3e12, 3e12);
}

/// Beyond the picture's edge the filter reads only the picture's pixels: a uniform picture stays uniform, whatever the
/// cut.
void TestFaceSampler::cutBeyondThePicture() {
    QFETCH(QRectF, cut);

    const QRgb colour = qRgb(70, 80, 90);
    const QImage out = resample(filled(QSize(40, 30), colour), cut, QSize(12, 9));
    QCOMPARE(out.size(), QSize(12, 9));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            QCOMPARE(hex(out.pixel(x, y)), hex(colour));
}

void TestFaceSampler::paintsTheFaceAndNothingElse_data() {
    QTest::addColumn<Face>("face");
    QTest::addColumn<QSize>("sprite");
    QTest::addColumn<FramingChoice>("framing");

    const FramingChoice squeeze;
    const Face rising = face(20, 60, 120, 10, 20, 130);
    const Face floor = face(8, 200, 68, 170, 68, 230);
    QTest::newRow("wall rising") << rising << kSpriteSize << squeeze;
    QTest::newRow("wall falling") << face(10, 100, 110, 150, 10, 170) << kSpriteSize << squeeze;
    QTest::newRow("television") << screenFace(kWallMountLeft, QSize(99, 68)) << kSpriteSize << squeeze;
    QTest::newRow("floor") << floor << kSpriteSize << squeeze;
    QTest::newRow("fractional corners") << face(20.3, 40.7, 90.6, 5.2, 20.3, 99.9) << kSpriteSize << squeeze;
    QTest::newRow("mirrored") << face(120, 10, 20, 60, 120, 80) << kSpriteSize << squeeze;
    QTest::newRow("partly outside the sprite") << face(-30, 350, 60, 305, -30, 420) << kSpriteSize << squeeze;
    QTest::newRow("medium zoom") << rising.scaled(0.5) << QSize(68, 192) << squeeze;
    QTest::newRow("small zoom") << floor.scaled(0.25) << QSize(34, 96) << squeeze;
    QTest::newRow("television, small zoom")
        << screenFace(kCheap, QSize(15, 15)).scaled(0.25) << QSize(34, 96) << squeeze;
    QTest::newRow("fill") << rising << kSpriteSize << FramingChoice{Framing::Fill, {0.2, 0.7}, 1.5};
    QTest::newRow("fit: bands above and below") << rising << kSpriteSize << FramingChoice{Framing::Fit};
    QTest::newRow("fit on the floor, medium zoom")
        << floor.scaled(0.5) << QSize(68, 192) << FramingChoice{Framing::Fit};
}

/// A uniform picture paints exactly the pixels whose centres the face holds, all in its colour; with Fit the part
/// outside the picture's shape is the band colour; every other pixel keeps its own.
void TestFaceSampler::paintsTheFaceAndNothingElse() {
    QFETCH(Face, face);
    QFETCH(QSize, sprite);
    QFETCH(FramingChoice, framing);

    const QRgb colour = qRgb(10, 200, 30), band = qRgb(1, 2, 3);
    const QImage before = noise(sprite, 21);
    QImage canvas = before;
    const QSize pictureSize(1200, 400); // three times as wide as tall: Fit leaves bands on every face here
    const Placement place = placement(QSizeF(pictureSize), face.shape(), framing);
    paintFace(canvas, face, PreparedPicture(filled(pictureSize, colour)), place, std::nullopt, band);

    const QRectF innerUnit(place.inner.x() / place.target.width(), place.inner.y() / place.target.height(),
                           place.inner.width() / place.target.width(), place.inner.height() / place.target.height());
    int painted = 0, banded = 0;
    for (int y = 0; y < sprite.height(); ++y) {
        for (int x = 0; x < sprite.width(); ++x) {
            const QRgb got = canvas.pixel(x, y);
            QRgb expected = before.pixel(x, y);
            if (face.containsPixel(x, y)) {
                const QPointF unit = unitOf(face, x, y);
                // Right on the inner part's edge either is right.
                const bool edge =
                    std::min({std::abs(unit.x() - innerUnit.left()), std::abs(unit.x() - innerUnit.right()),
                              std::abs(unit.y() - innerUnit.top()), std::abs(unit.y() - innerUnit.bottom())}) < 1e-9;
                if (edge && (got == colour || got == band))
                    continue;
                expected = innerUnit.contains(unit) ? colour : band;
                (expected == colour ? painted : banded) += 1;
            }
            if (got != expected)
                QFAIL(qPrintable(
                    QStringLiteral("(%1, %2) is %3, expected %4 (%5)")
                        .arg(x)
                        .arg(y)
                        .arg(hex(got), hex(expected), face.containsPixel(x, y) ? "in the face" : "outside the face")));
        }
    }
    QVERIFY(painted > 0);
    QCOMPARE(banded > 0, framing.mode == Framing::Fit);
}

void TestFaceSampler::cornersLandOnTheirCorners_data() {
    QTest::addColumn<Face>("face");
    QTest::addColumn<QRectF>("cut");          // of the 64 x 48 picture in quarters
    QTest::addColumn<QList<QRgb>>("corners"); // near the face's top-left, top-right, bottom-left, bottom-right

    const QRectF whole(0, 0, 64, 48);
    const QList<QRgb> quarterColours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    QTest::newRow("wall rising") << face(20, 60, 120, 10, 20, 130) << whole << quarterColours;
    QTest::newRow("wall falling") << face(10, 100, 110, 150, 10, 170) << whole << quarterColours;
    QTest::newRow("television") << screenFace(kWallMountLeft, QSize(99, 68)) << whole << quarterColours;
    QTest::newRow("television, medium zoom")
        << screenFace(kWallMountLeft, QSize(99, 68)).scaled(0.5) << whole << quarterColours;
    QTest::newRow("floor, top corner first") << face(68, 150, 128, 180, 8, 180) << whole << quarterColours;
    QTest::newRow("floor, left corner first") << face(8, 200, 68, 170, 68, 230) << whole << quarterColours;
    QTest::newRow("mirrored") << face(120, 10, 20, 60, 120, 80) << whole << quarterColours;
    QTest::newRow("turned a quarter round") << face(100, 10, 100, 110, 30, 10) << whole << quarterColours;
    // The left half of the picture: red above blue, on the whole face.
    QTest::newRow("a cut of the left half")
        << face(20, 60, 120, 10, 20, 130) << QRectF(0, 0, 32, 48)
        << QList<QRgb>{qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)};
}

/// Each quarter's colour appears near its own corner of the face, wherever that corner lies.
void TestFaceSampler::cornersLandOnTheirCorners() {
    QFETCH(Face, face);
    QFETCH(QRectF, cut);
    QFETCH(QList<QRgb>, corners);

    QImage canvas = filled(kSpriteSize, qRgb(128, 128, 128));
    const Placement place{cut, QRectF(QPointF(0, 0), face.shape()), face.shape()};
    paintFace(canvas, face, PreparedPicture(quarters(QSize(64, 48))), place);
    const QPointF near[] = {{0.12, 0.12}, {0.88, 0.12}, {0.12, 0.88}, {0.88, 0.88}};
    for (int i = 0; i < 4; ++i) {
        const QPoint at = pixelAt(face, near[i].x(), near[i].y());
        const QRgb got = canvas.pixel(at);
        QVERIFY2(channelDistance(got, corners[i]) <= 8,
                 qPrintable(QStringLiteral("corner %1 at (%2, %3) is %4, expected %5")
                                .arg(i)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(hex(got), hex(corners[i]))));
    }
}

void TestFaceSampler::filterWidths_data() {
    QTest::addColumn<Face>("face");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSizeF>("target");
    QTest::addColumn<FramingChoice>("framing");
    QTest::addColumn<QSizeF>("widths");

    const Face television = screenFace(kWallMountLeft, QSize(99, 68));
    const QSizeF box(99, 68);
    // The television's screen: picture width over box width, picture height over box height, as the squeeze.
    QTest::newRow("television") << television << QSize(990, 680) << box << FramingChoice{} << QSizeF(10, 10);
    QTest::newRow("the Cheap television, a wide picture")
        << screenFace(kCheap, QSize(15, 15)) << QSize(300, 150) << QSizeF(15, 15) << FramingChoice{} << QSizeF(20, 10);
    QTest::newRow("television, medium zoom")
        << television.scaled(0.5) << QSize(990, 680) << box << FramingChoice{} << QSizeF(20, 20);
    QTest::newRow("television, fill at zoom 2")
        << television << QSize(990, 680) << box << FramingChoice{Framing::Fill, {0.5, 0.5}, 2} << QSizeF(5, 5);
    QTest::newRow("television, fit") << television << QSize(990, 340) << box << FramingChoice{Framing::Fit}
                                     << QSizeF(10, 10);
    // A wall: the picture's width over the face's 40 columns, its height over the 30 rows of a side.
    const Face wall = face(10, 30, 50, 10, 10, 60);
    QTest::newRow("wall") << wall << QSize(400, 300) << wall.shape() << FramingChoice{} << QSizeF(10, 10);
    // The floor: the picture's columns spread over 40 sprite columns, but its neighbouring rows interleave: twice
    // the widths the columns alone give, (400 / 40, 400 / 40).
    const Face floor = face(0, 20, 40, 0, 40, 40);
    QTest::newRow("floor") << floor << QSize(400, 400) << floor.shape() << FramingChoice{} << QSizeF(20, 20);
    QTest::newRow("enlarged") << wall << QSize(10, 10) << wall.shape() << FramingChoice{} << QSizeF(1, 1);
}

void TestFaceSampler::filterWidths() {
    QFETCH(Face, face);
    QFETCH(QSize, picture);
    QFETCH(QSizeF, target);
    QFETCH(FramingChoice, framing);
    QFETCH(QSizeF, widths);

    const QSizeF found = faceFilterWidths(face, placement(QSizeF(picture), target, framing));
    QVERIFY2(std::abs(found.width() - widths.width()) < 1e-6 * widths.width() &&
                 std::abs(found.height() - widths.height()) < 1e-6 * widths.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(found.width()).arg(found.height())));
}

void TestFaceSampler::detailTooFineForTheFaceBecomesFlatGrey_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<Face>("face");

    const Face wall = face(10, 40, 50, 20, 10, 66);
    const Face television = screenFace(kWallMountLeft, QSize(99, 68)).scaled(0.25);
    const Face floor = face(10, 200, 50, 180, 50, 220);
    const QImage plate = zonePlate(QSize(600, 400), 0.1);
    const QImage fine = stripes(QSize(600, 400), 6);
    const QImage across = stripes(QSize(400, 600), 6).transformed(QTransform().rotate(90));
    QTest::newRow("zone plate on a wall") << plate << wall;
    QTest::newRow("zone plate on a television, small zoom") << plate << television;
    QTest::newRow("zone plate on the floor") << plate << floor;
    QTest::newRow("3-pixel stripes on a wall") << fine << wall;
    QTest::newRow("3-pixel stripes across, on a wall") << across << wall;
    QTest::newRow("3-pixel stripes on the floor") << fine << floor;
    QTest::newRow("3-pixel stripes across, on the floor") << across << floor;
    // The floor's pixel centres, taken back into this picture, repeat every (−1/30, 1/20) cycles a pixel as well as
    // along the picture's axes: these waves, coarser than the columns and rows alone would let through, fold onto
    // (0.008, −0.015), a slow swell across the diamond, unless the filter is twice as wide as they suggest.
    QTest::newRow("waves that fold on the floor") << waves(QSize(600, 400), QPointF(-0.025, 0.035)) << floor;
}

/// Detail finer than the face's pixels can show comes out as the picture's mean grey, not as moiré: within 2 grey
/// levels RMS over the whole face, as the squeeze into a screen box. Sampled with the filter at the picture's own
/// width these pictures come out 85 to 128 levels away; with the floor's widths not doubled, the folding waves 75.
void TestFaceSampler::detailTooFineForTheFaceBecomesFlatGrey() {
    QFETCH(QImage, picture);
    QFETCH(Face, face);

    double mean = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            mean += qGreen(picture.pixel(x, y));
    mean /= double(picture.width()) * picture.height();

    QImage canvas = filled(kSpriteSize, qRgb(255, 0, 0));
    paintFace(canvas, face, PreparedPicture(picture), squeezed(picture.size(), face));
    double squares = 0;
    int count = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (!face.containsPixel(x, y))
                continue;
            const QRgb c = canvas.pixel(x, y);
            QCOMPARE(qRed(c), qGreen(c));
            squares += (qGreen(c) - mean) * (qGreen(c) - mean);
            ++count;
        }
    }
    const double rms = std::sqrt(squares / count);
    QVERIFY2(rms <= 2.0, qPrintable(QStringLiteral("%1 grey levels RMS from flat grey %2").arg(rms).arg(mean)));
}

void TestFaceSampler::translucentPictureIsComposed_data() {
    QTest::addColumn<std::optional<QRgb>>("under");

    QTest::newRow("over the screen box's grey") << std::optional<QRgb>(kScreenBoxBackground);
    QTest::newRow("over the sprite") << std::optional<QRgb>();
}

/// A translucent picture shows what lies under it as PaintPicture composes it: over the colour given, or over the
/// sprite's own pixel.
void TestFaceSampler::translucentPictureIsComposed() {
    QFETCH(std::optional<QRgb>, under);

    const Face f = screenFace(kWallMountLeft, QSize(99, 68));
    const QRgb translucent = qRgba(255, 255, 255, 51);
    const QImage picture = filled(QSize(300, 200), translucent, QImage::Format_ARGB32);
    const QImage onePixel = filled(QSize(1, 1), translucent, QImage::Format_ARGB32);
    const QImage before = noise(kSpriteSize, 31);
    QImage canvas = before;
    paintFace(canvas, f, PreparedPicture(picture), squeezed(picture.size(), f), under);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (!f.containsPixel(x, y)) {
                QCOMPARE(canvas.pixel(x, y), before.pixel(x, y));
                continue;
            }
            PictureSurface one(filled(QSize(1, 1), under.value_or(before.pixel(x, y))));
            one.PaintPicture(onePixel, 0, 0, 1, 1);
            QCOMPARE(hex(canvas.pixel(x, y)), hex(one.Image().pixel(0, 0)));
        }
    }
}

/// On a television's screen at the large zoom the sampler and the squeeze followed by the skew transfer show the same
/// picture: they differ only by SkewPicBox rounding each row to the nearest pixel, half a pixel at most, which on a
/// smooth picture is a few grey levels.
void TestFaceSampler::agreesWithTheTelevisionsTransfer() {
    const QImage picture = smooth(QSize(1200, 800));
    const QSize box(99, 68);
    const QImage blank = filled(kSpriteSize, qRgb(0, 0, 0));

    PictureSurface screen(filled(box, qRgb(0, 0, 0)));
    putPictureInScreenBox(screen, picture);
    PictureSurface transferred(blank);
    pasteOntoTile(kWallMountLeft, screen, transferred);

    const Face f = screenFace(kWallMountLeft, box);
    QImage sampled = blank;
    paintFace(sampled, f, PreparedPicture(picture), placement(QSizeF(picture.size()), QSizeF(box), FramingChoice{}));

    double total = 0;
    int count = 0, worst = 0;
    for (int y = 0; y < kSpriteSize.height(); ++y) {
        for (int x = 0; x < kSpriteSize.width(); ++x) {
            if (!f.containsPixel(x, y) || transferred.Image().pixel(x, y) == qRgb(0, 0, 0))
                continue;
            const int d = channelDistance(sampled.pixel(x, y), transferred.Image().pixel(x, y));
            total += d;
            worst = std::max(worst, d);
            ++count;
        }
    }
    QVERIFY(count > 99 * 66);
    QVERIFY2(total / count <= 1.5 && worst <= 6,
             qPrintable(QStringLiteral("%1 levels on average, %2 at most").arg(total / count).arg(worst)));
}

/// The same picture and face give the same bytes whichever halvings were made before, and level 0 is the picture.
void TestFaceSampler::sameInputsSameBytes() {
    const QImage picture = noise(QSize(900, 700), 41);
    const Face f = face(20, 60, 120, 10, 20, 130);
    const Placement place = squeezed(picture.size(), f);

    const PreparedPicture first(picture);
    QImage a = filled(kSpriteSize, qRgb(0, 0, 0));
    paintFace(a, f, first, place);

    PreparedPicture second(picture);
    QImage b = filled(QSize(34, 96), qRgb(0, 0, 0));
    paintFace(b, f.scaled(0.25), second, place); // makes coarser halvings first
    b = filled(kSpriteSize, qRgb(0, 0, 0));
    paintFace(b, f, second, place);
    QCOMPARE(a, b);

    QCOMPARE(first.level(0, 0), picture);
    QCOMPARE(first.levelSize(3, 1), QSize(113, 350));
    QCOMPARE(first.level(3, 1).size(), QSize(113, 350));
    QCOMPARE(first.levelSize(20, 20), QSize(1, 1));
}

QTEST_GUILESS_MAIN(TestFaceSampler)
#include "tst_facesampler.moc"
