// Faces: the parallelograms a picture is laid on, their pixels, the television screens as faces, the handles a maker
// drags, and their text form.

#include "Catalogue.h"
#include "ChangeScreen.h"
#include "Face.h"
#include "SkewPicBox.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace tellura;

Q_DECLARE_METATYPE(tellura::Face)
Q_DECLARE_METATYPE(tellura::Slant)
Q_DECLARE_METATYPE(tellura::FaceHandle)

namespace {

Face face(double x0, double y0, double x1, double y1, double x2, double y2) {
    return Face{QPointF(x0, y0), QPointF(x1, y1), QPointF(x2, y2)};
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    const QPointF nearest = a + t * d;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

/// How far `p` lies from the face's outline.
double distanceToOutline(const Face& f, QPointF p) {
    const QPointF corners[] = {f.topLeft, f.topRight, f.bottomRight(), f.bottomLeft};
    double nearest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 4; ++i)
        nearest = std::min(nearest, distanceToSegment(p, corners[i], corners[(i + 1) % 4]));
    return nearest;
}

QString describe(const Face& f) {
    return QStringLiteral("(%1, %2) (%3, %4) (%5, %6)")
        .arg(f.topLeft.x())
        .arg(f.topLeft.y())
        .arg(f.topRight.x())
        .arg(f.topRight.y())
        .arg(f.bottomLeft.x())
        .arg(f.bottomLeft.y());
}

bool near(QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

#define COMPARE_FACES(actual, expected)                                                                                \
    do {                                                                                                               \
        const Face a_ = (actual), e_ = (expected);                                                                     \
        if (!near(a_.topLeft, e_.topLeft) || !near(a_.topRight, e_.topRight) || !near(a_.bottomLeft, e_.bottomLeft))   \
            QFAIL(qPrintable(QStringLiteral("face %1, expected %2").arg(describe(a_), describe(e_))));                 \
    } while (false)

} // namespace

class TestFace : public QObject {
    Q_OBJECT

private slots:
    void measures_data();
    void measures();
    void screenFaceHoldsWhatTheTransferWrites_data();
    void screenFaceHoldsWhatTheTransferWrites();
    void facesSharingEdgesClaimEveryPointOnce_data();
    void facesSharingEdgesClaimEveryPointOnce();
    void handlesKeepTheSlant_data();
    void handlesKeepTheSlant();
    void startingFaceLiesOnItsFrame_data();
    void startingFaceLiesOnItsFrame();
    void coversAPixelCentre_data();
    void coversAPixelCentre();
    void slantIsRecognised_data();
    void slantIsRecognised();
    void textForm_data();
    void textForm();
    void textFormRoundTrips_data();
    void textFormRoundTrips();
};

void TestFace::measures_data() {
    QTest::addColumn<Face>("face");
    QTest::addColumn<QPointF>("bottomRight");
    QTest::addColumn<double>("area");
    QTest::addColumn<QSizeF>("shape");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QRect>("pixels"); // on a 136 x 384 sprite

    QTest::newRow("upright rectangle") << face(10, 20, 40, 20, 10, 60) << QPointF(40, 60) << 1200.0 << QSizeF(30, 40)
                                       << QRectF(10, 20, 30, 40) << QRect(QPoint(10, 20), QPoint(39, 59));
    QTest::newRow("wall rising") << face(10, 30, 50, 10, 10, 60) << QPointF(50, 40) << 1200.0
                                 << QSizeF(std::hypot(40, 20), 30) << QRectF(10, 10, 40, 50)
                                 << QRect(QPoint(10, 10), QPoint(49, 59));
    QTest::newRow("floor diamond") << face(0, 20, 40, 0, 40, 40) << QPointF(80, 20) << 1600.0
                                   << QSizeF(std::hypot(40, 20), std::hypot(40, 20)) << QRectF(0, 0, 80, 40)
                                   << QRect(QPoint(0, 0), QPoint(79, 39));
    // Mirrored: the picture's left edge turns the other way; the area is still positive.
    QTest::newRow("mirrored") << face(40, 20, 10, 20, 40, 60) << QPointF(10, 60) << 1200.0 << QSizeF(30, 40)
                              << QRectF(10, 20, 30, 40) << QRect(QPoint(10, 20), QPoint(39, 59));
    // Fractional corners: pixel i is a candidate only if its centre i + ½ lies in the bounds.
    QTest::newRow("fractional") << face(10.6, 20.5, 12.4, 20.5, 10.6, 22.4) << QPointF(12.4, 22.4) << 1.8 * 1.9
                                << QSizeF(1.8, 1.9) << QRectF(10.6, 20.5, 1.8, 1.9)
                                << QRect(QPoint(11, 20), QPoint(11, 21));
    QTest::newRow("partly outside the sprite")
        << face(-10, 370, 20, 370, -10, 400) << QPointF(20, 400) << 900.0 << QSizeF(30, 30) << QRectF(-10, 370, 30, 30)
        << QRect(QPoint(0, 370), QPoint(19, 383));
    QTest::newRow("wholly outside") << face(200, 0, 230, 0, 200, 30) << QPointF(230, 30) << 900.0 << QSizeF(30, 30)
                                    << QRectF(200, 0, 30, 30) << QRect();
    QTest::newRow("corners on one line") << face(0, 0, 10, 5, 20, 10) << QPointF(30, 15) << 0.0
                                         << QSizeF(std::hypot(10, 5), std::hypot(20, 10)) << QRectF(0, 0, 30, 15)
                                         << QRect();
}

void TestFace::measures() {
    QFETCH(Face, face);
    QFETCH(QPointF, bottomRight);
    QFETCH(double, area);
    QFETCH(QSizeF, shape);
    QFETCH(QRectF, bounds);
    QFETCH(QRect, pixels);

    QCOMPARE(face.bottomRight(), bottomRight);
    QVERIFY(std::abs(face.area() - area) < 1e-9);
    QCOMPARE(face.isDegenerate(), area == 0);
    QCOMPARE(face.shape(), shape);
    QCOMPARE(face.bounds(), bounds);
    QCOMPARE(face.pixelBounds(kSpriteSize), pixels);

    // Every pixel whose centre the face holds lies within pixelBounds.
    int inside = 0;
    for (int y = -2; y < kSpriteSize.height() + 2; ++y) {
        for (int x = -2; x < kSpriteSize.width() + 2; ++x) {
            if (face.containsPixel(x, y) && QRect(QPoint(0, 0), kSpriteSize).contains(x, y)) {
                QVERIFY2(pixels.contains(x, y), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
                ++inside;
            }
        }
    }
    QCOMPARE(inside > 0, !pixels.isEmpty());

    // The zooms halve and quarter every measure.
    const Face medium = face.scaled(0.5);
    QCOMPARE(medium.bottomRight(), bottomRight / 2);
    QVERIFY(std::abs(medium.area() - area / 4) < 1e-9);
    QCOMPARE(face.scaled(0.25).bounds(), QRectF(bounds.topLeft() / 4, bounds.size() / 4));
}

void TestFace::screenFaceHoldsWhatTheTransferWrites_data() {
    QTest::addColumn<QSize>("screenSize");
    QTest::addColumn<int>("destinationX");
    QTest::addColumn<int>("destinationY");

    for (const EditorConfig& config : allEditorConfigs()) {
        if (config.edition != ExpansionMode::Superstar) // the base game's editors repeat the same tiles
            continue;
        for (const TileConfig& tile : config.tiles) {
            QTest::addRow("%s tile %d", config.windowName.data(), int(tile.side))
                << config.screenSize << tile.destinationX << tile.destinationY;
        }
    }
}

/// SkewPicBox rounds each row to the nearest pixel, so a pixel it writes may lie up to half a pixel beyond the face,
/// and one the face holds may be left by up to half a pixel; nothing further.
void TestFace::screenFaceHoldsWhatTheTransferWrites() {
    QFETCH(QSize, screenSize);
    QFETCH(int, destinationX);
    QFETCH(int, destinationY);

    QImage blank(kSpriteSize, QImage::Format_RGB32);
    blank.fill(Qt::black);
    PictureSurface canvas(blank);
    QImage white(screenSize, QImage::Format_RGB32);
    white.fill(Qt::white);
    const TileConfig tile{TileSide::Only, {}, destinationX, destinationY, {}};
    pasteOntoTile(tile, PictureSurface(white), canvas);

    const Face screen = screenFace(tile, screenSize);
    int written = 0, held = 0;
    for (int y = 0; y < kSpriteSize.height(); ++y) {
        for (int x = 0; x < kSpriteSize.width(); ++x) {
            const bool isWritten = canvas.GetPixel(x, y) != 0;
            const bool isHeld = screen.containsPixel(x, y);
            written += isWritten;
            held += isHeld;
            if (isWritten != isHeld && distanceToOutline(screen, QPointF(x + 0.5, y + 0.5)) > 0.5 + 1e-9)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3 but %4 the face")
                                     .arg(x)
                                     .arg(y)
                                     .arg(isWritten ? "written" : "not written")
                                     .arg(isHeld ? "in" : "outside")));
        }
    }
    // Both cover the box's pixels that land on the canvas, every column as many rows as the box has.
    QCOMPARE(held, written);
    QCOMPARE(screen.shape().height(), double(screenSize.height()));
    QCOMPARE(screen.topRight.x() - screen.topLeft.x(), double(screenSize.width()));
}

void TestFace::facesSharingEdgesClaimEveryPointOnce_data() {
    QTest::addColumn<QList<Face>>("faces"); // side by side, together making up `whole`
    QTest::addColumn<Face>("whole");

    // Coordinates and steps are multiples of a quarter, so the points tested lie exactly on the shared edges.
    QTest::newRow("two wall faces side by side")
        << QList<Face>{face(2, 10, 10, 6, 2, 20), face(10, 6, 18, 2, 10, 16)} << face(2, 10, 18, 2, 2, 20);
    QTest::newRow("two wall faces one above the other")
        << QList<Face>{face(2, 4, 10, 8, 2, 10), face(2, 10, 10, 14, 2, 16)} << face(2, 4, 10, 8, 2, 16);
    QTest::newRow("four floor diamonds") << QList<Face>{face(0, 8, 8, 4, 8, 12), face(8, 4, 16, 0, 16, 8),
                                                        face(8, 12, 16, 8, 16, 16), face(16, 8, 24, 4, 24, 12)}
                                         << face(0, 8, 16, 0, 16, 16);
    // The second face holds the picture turned a quarter round: the shared edge is its top edge, walked upwards.
    QTest::newRow("shared edge as the other's top edge")
        << QList<Face>{face(1, 1, 9, 5, 1, 11), face(9, 15, 9, 5, 17, 19)} << face(1, 1, 17, 9, 1, 11);
    // The second face is mirrored: its left edge walks the shared edge upwards.
    QTest::newRow("shared edge walked the other way by a mirrored face")
        << QList<Face>{face(1, 1, 9, 5, 1, 11), face(9, 15, 17, 19, 9, 5)} << face(1, 1, 17, 9, 1, 11);
    QTest::newRow("free parallelograms") << QList<Face>{face(3, 2, 9.5, 4.25, 5.5, 11),
                                                        face(9.5, 4.25, 16, 6.5, 12, 13.25)}
                                         << face(3, 2, 16, 6.5, 5.5, 11);
}

/// Every point of a fine grid is claimed by one face if the faces' union (`whole`) holds it, and by none otherwise:
/// never by two, also on the shared edges and corners.
void TestFace::facesSharingEdgesClaimEveryPointOnce() {
    QFETCH(QList<Face>, faces);
    QFETCH(Face, whole);

    for (double y = -1; y <= 21; y += 0.25) {
        for (double x = -1; x <= 34; x += 0.25) {
            const QPointF p(x, y);
            int claims = 0;
            for (const Face& f : faces)
                claims += f.contains(p);
            if (claims != int(whole.contains(p)))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is claimed %3 times").arg(x).arg(y).arg(claims)));
        }
    }
}

void TestFace::handlesKeepTheSlant_data() {
    QTest::addColumn<Face>("before");
    QTest::addColumn<Slant>("slant");
    QTest::addColumn<FaceHandle>("handle");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<Face>("after");

    const Face rising = face(10, 20, 30, 10, 10, 50);
    // (30, −20) projected onto (2, −1) is (32, −16).
    QTest::newRow("wall: top-right projected onto the rising top edge")
        << rising << Slant::WallRising << FaceHandle::TopRight << QPointF(40, 0) << face(10, 20, 42, 4, 10, 50);
    QTest::newRow("wall: bottom-left slides down the vertical side")
        << rising << Slant::WallRising << FaceHandle::BottomLeft << QPointF(12, 60) << face(10, 20, 30, 10, 10, 60);
    // Bottom-right (30, 40) stays: (30, 10) = 15 · (2, −1) + 25 · (0, 1).
    QTest::newRow("wall: top-left moves with the opposite corner fixed")
        << rising << Slant::WallRising << FaceHandle::TopLeft << QPointF(0, 30) << face(0, 30, 30, 15, 0, 55);
    QTest::newRow("move carries the whole face")
        << rising << Slant::WallRising << FaceHandle::Move << QPointF(0, 0) << face(0, 0, 20, -10, 0, 30);
    // A free face put on a falling wall: its left edge becomes vertical, keeping its length 5.
    QTest::newRow("wall falling: a free face takes vertical sides")
        << face(0, 0, 10, 0, 3, 4) << Slant::WallFalling << FaceHandle::TopRight << QPointF(20, 10)
        << face(0, 0, 20, 10, 0, 5);
    QTest::newRow("wall falling: bottom-left above top-left stays mirrored")
        << face(0, 10, 10, 15, 0, 0) << Slant::WallFalling << FaceHandle::TopRight << QPointF(20, 20)
        << face(0, 10, 20, 20, 0, 0);

    const Face diamond = face(0, 20, 40, 0, 40, 40); // top edge up to the right, left edge down to the right
    // (60, −25) projected onto (2, −1) is (58, −29).
    QTest::newRow("floor: top-right along the same diagonal")
        << diamond << Slant::Floor << FaceHandle::TopRight << QPointF(60, -5) << face(0, 20, 58, -9, 40, 40);
    // Dragged down to the right, the top edge takes the other diagonal and the left edge turns to keep the picture
    // unmirrored, keeping its length.
    QTest::newRow("floor: top-right onto the other diagonal")
        << diamond << Slant::Floor << FaceHandle::TopRight << QPointF(40, 40) << face(0, 20, 40, 40, -40, 40);
    // Bottom-right (80, 20) stays: (80, 20) − (10, 20) = 17.5 · (2, −1) + 17.5 · (2, 1).
    QTest::newRow("floor: top-left with the opposite corner fixed")
        << diamond << Slant::Floor << FaceHandle::TopLeft << QPointF(10, 20) << face(10, 20, 45, 2.5, 45, 37.5);
    // (19, 12) projected onto (2, 1) is (20, 10).
    QTest::newRow("floor: bottom-left") << diamond << Slant::Floor << FaceHandle::BottomLeft << QPointF(19, 32)
                                        << face(0, 20, 40, 0, 20, 30);

    QTest::newRow("free: the corner goes where it is put")
        << rising << Slant::Free << FaceHandle::TopRight << QPointF(33.3, 7.7) << face(10, 20, 33.3, 7.7, 10, 50);
    QTest::newRow("free: bottom-left too")
        << rising << Slant::Free << FaceHandle::BottomLeft << QPointF(1, 44) << face(10, 20, 30, 10, 1, 44);
    // Free keeps the face's own directions when top-left moves: (20, 30) and the bottom-right (30, 40) fixed.
    QTest::newRow("free: top-left keeps the directions")
        << rising << Slant::Free << FaceHandle::TopLeft << QPointF(20, 20) << face(20, 20, 30, 15, 20, 45);
}

void TestFace::handlesKeepTheSlant() {
    QFETCH(Face, before);
    QFETCH(Slant, slant);
    QFETCH(FaceHandle, handle);
    QFETCH(QPointF, point);
    QFETCH(Face, after);

    const Face moved = moveHandle(before, handle, point, slant);
    COMPARE_FACES(moved, after);
    if (slant != Slant::Free)
        QCOMPARE(slantOf(moved), slant);
    if (handle == FaceHandle::TopLeft)
        QVERIFY(near(moved.bottomRight(), before.bottomRight()));
    // Dragging the handle where it already is changes nothing.
    if (handle != FaceHandle::Move)
        COMPARE_FACES(moveHandle(moved, handle,
                                 handle == FaceHandle::TopLeft    ? moved.topLeft
                                 : handle == FaceHandle::TopRight ? moved.topRight
                                                                  : moved.bottomLeft,
                                 slant),
                      moved);
}

void TestFace::startingFaceLiesOnItsFrame_data() {
    QTest::addColumn<QSize>("frame");
    QTest::newRow("a television's large frame") << QSize(136, 384);
    QTest::newRow("a small zoom's frame") << QSize(34, 96);
    QTest::newRow("wide and low") << QSize(400, 12);
    QTest::newRow("narrow and tall") << QSize(3, 500);
    QTest::newRow("a single pixel") << QSize(1, 1);
    QTest::newRow("odd sizes") << QSize(91, 77);
}

/// A new face is one the maker can see and take: on a rising wall, on whole pixels, around the frame's middle, and
/// never without a pixel of the frame to paint.
void TestFace::startingFaceLiesOnItsFrame() {
    QFETCH(QSize, frame);
    const Face start = startingFace(frame);
    QVERIFY(!start.isDegenerate());
    QCOMPARE(slantOf(start), Slant::WallRising);
    QVERIFY(coversAPixel(start, frame));
    for (const QPointF corner : {start.topLeft, start.topRight, start.bottomLeft})
        QVERIFY2(corner.x() == std::round(corner.x()) && corner.y() == std::round(corner.y()),
                 qPrintable(describe(start)));
    const QPointF away = faceMiddle(start) - QPointF(frame.width(), frame.height()) / 2;
    QVERIFY2(std::abs(away.x()) <= 1 && std::abs(away.y()) <= 1, qPrintable(describe(start)));
}

void TestFace::coversAPixelCentre_data() {
    QTest::addColumn<Face>("face");
    QTest::addColumn<bool>("covers");
    QTest::newRow("inside") << face(10, 20, 30, 10, 10, 40) << true;
    QTest::newRow("only the last pixel's centre") << face(99.2, 79.2, 99.8, 79.2, 99.2, 79.8) << true;
    QTest::newRow("between the centres") << face(10.6, 20, 10.9, 20, 10.6, 40) << false;
    QTest::newRow("beyond the right edge") << face(100, 10, 120, 10, 100, 30) << false;
    QTest::newRow("no area") << face(0, 0, 10, 5, 20, 10) << false;
}

void TestFace::coversAPixelCentre() {
    QFETCH(Face, face);
    QFETCH(bool, covers);
    QCOMPARE(coversAPixel(face, QSize(100, 80)), covers);
}

void TestFace::slantIsRecognised_data() {
    QTest::addColumn<Face>("face");
    QTest::addColumn<Slant>("slant");

    const TileConfig cheap{TileSide::Only, {}, 69, 281, {}};
    QTest::newRow("wall rising") << face(10, 30, 50, 10, 10, 60) << Slant::WallRising;
    QTest::newRow("wall falling") << face(10, 10, 50, 30, 10, 60) << Slant::WallFalling;
    QTest::newRow("wall rising, mirrored") << face(50, 10, 10, 30, 50, 40) << Slant::WallRising;
    QTest::newRow("the Cheap television's screen") << screenFace(cheap, QSize(15, 15)) << Slant::Television;
    QTest::newRow("the Wall Mount's screen, medium zoom")
        << screenFace(TileConfig{TileSide::Left, {}, 28, 143, {}}, QSize(99, 68)).scaled(0.5) << Slant::Television;
    QTest::newRow("the Cheap screen written with two decimals")
        << face(69, 281.25, 84, 273.61, 69, 296.25) << Slant::Television;
    QTest::newRow("floor, top corner first") << face(40, 0, 80, 20, 0, 20) << Slant::Floor;
    QTest::newRow("floor, left corner first") << face(0, 20, 40, 0, 40, 40) << Slant::Floor;
    QTest::newRow("between a wall and the television") << face(0, 10, 100, -40.5, 0, 40) << Slant::Free;
    QTest::newRow("upright rectangle") << face(0, 0, 10, 0, 0, 10) << Slant::Free;
    QTest::newRow("wall top edge, slanted side") << face(10, 30, 50, 10, 12, 60) << Slant::Free;
    QTest::newRow("degenerate") << face(0, 0, 10, 5, 20, 10) << Slant::Free;
}

void TestFace::slantIsRecognised() {
    QFETCH(Face, face);
    QFETCH(Slant, slant);
    QCOMPARE(slantOf(face), slant);
    // Reshaping to the slant it has moves no corner by more than the rounding it allows for.
    const Face reshaped = withSlant(face, slant);
    QCOMPARE(slantOf(reshaped), slant);
    for (const auto& [a, b] :
         {std::pair(reshaped.topRight, face.topRight), std::pair(reshaped.bottomLeft, face.bottomLeft)})
        QVERIFY2(std::hypot(a.x() - b.x(), a.y() - b.y()) < 0.01, qPrintable(describe(reshaped)));
    QCOMPARE(reshaped.topLeft, face.topLeft);
}

void TestFace::textForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Face>("face");     // when read
    QTest::addColumn<QString>("error"); // a part of the reason, when refused

    const Face none;
    QTest::newRow("whole numbers") << "28,143,127,93,28,211" << face(28, 143, 127, 93, 28, 211) << QString();
    QTest::newRow("spaces, fractions, signs, exponent")
        << " -3.5 , 1e2,40.25,+90, 0.5,120 " << face(-3.5, 100, 40.25, 90, 0.5, 120) << QString();
    QTest::newRow("partly outside the sprite")
        << "-20,370,30,370,-20,400" << face(-20, 370, 30, 370, -20, 400) << QString();
    QTest::newRow("five numbers") << "1,2,3,4,5" << none << "six numbers";
    QTest::newRow("seven numbers") << "1,2,3,4,5,6,7" << none << "has 7";
    QTest::newRow("empty") << "" << none << "has 0";
    QTest::newRow("spaces instead of commas") << "1 2 3 4 5 6" << none << "has 1";
    QTest::newRow("a word") << "1,2,three,4,5,6" << none << "holds “three”, which is not a number.";
    QTest::newRow("an empty place") << "1,2,,4,5,6" << none << "an empty place";
    QTest::newRow("not a number") << "nan,0,10,0,0,10" << none << "not a finite number";
    QTest::newRow("infinite") << "0,0,inf,0,0,10" << none << "not a finite number";
    QTest::newRow("overflowing") << "0,0,1e999,0,0,10" << none << "“1e999”";
    // A corner may reach past the largest frame by its size, no farther: the window's number fields stop there.
    QTest::newRow("corners at the farthest")
        << "-4096,-4096,8192,-4096,-4096,8192" << face(-4096, -4096, 8192, -4096, -4096, 8192) << QString();
    QTest::newRow("a corner too far right") << "0,0,8192.5,0,0,10" << none << "“8192.5”, which lies too far";
    QTest::newRow("a corner too far up") << "0,-1e300,10,0,0,10" << none << "from -4096 to 8192";
    QTest::newRow("corners on one line") << "0,0,10,5,20,10" << none << "no area";
    QTest::newRow("two corners the same") << "5,5,5,5,0,10" << none << "no area";
    QTest::newRow("wholly outside") << "136,0,150,0,136,20" << none << "wholly outside the 136 × 384 sprite";
    QTest::newRow("above the sprite") << "0,-30,20,-30,0,-0.5" << none << "wholly outside";
    // Inside the sprite's bounds but between pixel centres.
    QTest::newRow("too thin to hold a centre") << "10.6,20,10.9,20,10.6,40" << none << "covers no pixel";
}

void TestFace::textForm() {
    QFETCH(QString, text);
    QFETCH(Face, face);
    QFETCH(QString, error);

    const FaceParse parsed = parseFace(text);
    if (error.isEmpty()) {
        QVERIFY2(parsed.face.has_value(), qPrintable(parsed.error));
        QVERIFY(parsed.error.isEmpty());
        QCOMPARE(*parsed.face, face);
    } else {
        QVERIFY(!parsed.face.has_value());
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
        // A sentence the composer can print as it is.
        QVERIFY(parsed.error.front().isUpper() && parsed.error.endsWith(u'.'));
    }
}

void TestFace::textFormRoundTrips_data() {
    QTest::addColumn<Face>("face");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << face(28, 143, 127, 93, 28, 211) << "28,143,127,93,28,211";
    QTest::newRow("halves and negatives") << face(-36.5, 175, 62.5, 125, -0.0, 243) << "-36.5,175,62.5,125,0,243";
    QTest::newRow("television") << screenFace(TileConfig{TileSide::Only, {}, 69, 281, {}}, QSize(15, 15)) << QString();
    QTest::newRow("thirds") << face(1.0 / 3, 2.0 / 3, 100.0 / 3, 0.1, 0.2, 50) << QString();
}

/// Written and read back, a face is the same to the bit, in as few digits as that takes.
void TestFace::textFormRoundTrips() {
    QFETCH(Face, face);
    QFETCH(QString, text);

    const QString written = formatFace(face);
    if (!text.isEmpty())
        QCOMPARE(written, text);
    const FaceParse read = parseFace(written);
    QVERIFY2(read.face.has_value(), qPrintable(read.error));
    for (const auto& [a, b] :
         {std::pair(read.face->topLeft, face.topLeft), std::pair(read.face->topRight, face.topRight),
          std::pair(read.face->bottomLeft, face.bottomLeft)}) {
        QVERIFY(a.x() == b.x() && a.y() == b.y());
    }
}

QTEST_GUILESS_MAIN(TestFace)
#include "tst_face.moc"
