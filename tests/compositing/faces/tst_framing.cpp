// Framing: which part of a picture reaches a screen box or a face (squeeze, fill, fit), and the moves a maker makes
// with it.

#include "Framing.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace tellura;

// Registering FramingChoice as a metatype lets it be a QTest data column and be read back with
// QFETCH in every data-driven test below.
Q_DECLARE_METATYPE(tellura::FramingChoice)

namespace {

// Builds a Fill choice; with no arguments it centres on the picture at zoom 1, which is the
// neutral framing many rows start from.
FramingChoice fill(QPointF focus = {0.5, 0.5}, double zoom = 1) {
    return FramingChoice{Framing::Fill, focus, zoom};
}

// Compares each of x, y, width and height within an absolute 1e-9, because cuts such as 500 × 99 /
// 68 are not exact in floating point.
bool near(const QRectF& a, const QRectF& b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 && std::abs(a.width() - b.width()) < 1e-9 &&
           std::abs(a.height() - b.height()) < 1e-9;
}

QString describe(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Checks with near() and, on failure, prints both rectangles through describe() so the row shows
// which edge was off.
#define COMPARE_RECTS(actual, expected)                                                                                \
    QVERIFY2(near((actual), (expected)),                                                                               \
             qPrintable(QStringLiteral("%1, expected %2").arg(describe(actual), describe(expected))))

// Not-a-number and infinity feed the rows that check bad drags, bad zoom factors and the problem
// sentences.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

class TestFraming : public QObject {
    Q_OBJECT

private slots:
    void placements_data();
    void placements();
    void pixelPlacements_data();
    void pixelPlacements();
    void dragging_data();
    void dragging();
    void zooming_data();
    void zooming();
    void problems_data();
    void problems();
    void names();
};

void TestFraming::placements_data() {
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("target");
    QTest::addColumn<FramingChoice>("choice");
    QTest::addColumn<QRectF>("cut");
    QTest::addColumn<QRectF>("inner");

    const QSizeF wide(800, 400), square(100, 100);
    const QRectF wholeWide(0, 0, 800, 400), wholeSquare(0, 0, 100, 100);
    // Squeeze takes the whole picture into the whole target whatever their shapes, so its cut and
    // inner are the full rectangles.
    QTest::newRow("squeeze") << wide << square << FramingChoice{} << wholeWide << wholeSquare;
    QTest::newRow("squeeze ignores focus and zoom")
        << wide << square << FramingChoice{Framing::Squeeze, {0, 0}, 3} << wholeWide << wholeSquare;
    // Fill gives the cut the target's shape at the largest size the picture allows: 800 × 400 into
    // a square cuts 400 × 400, centred at x 400, so it starts at 200.
    QTest::newRow("fill: the middle square of a wide picture")
        << wide << square << fill() << QRectF(200, 0, 400, 400) << wholeSquare;
    // A 2:1 target on a 300 × 900 picture cuts 300 × 150; centred at y 450, it starts at 375.
    QTest::newRow("fill: the middle band of a tall picture")
        << QSizeF(300, 900) << QSizeF(200, 100) << fill() << QRectF(0, 375, 300, 150) << QRectF(0, 0, 200, 100);
    QTest::newRow("fill: the picture's own shape takes it whole")
        << QSizeF(640, 480) << QSizeF(4, 3) << fill() << QRectF(0, 0, 640, 480) << QRectF(0, 0, 4, 3);
    QTest::newRow("fill: zoom 2 halves the cut")
        << wide << square << fill({0.5, 0.5}, 2) << QRectF(300, 100, 200, 200) << wholeSquare;
    // Zoom 4 divides the 400 × 400 cut to 100 × 100; the focus (0.25, 0.75) centres it at (200,
    // 300), giving (150, 250).
    QTest::newRow("fill: focus on a point")
        << wide << square << fill({0.25, 0.75}, 4) << QRectF(150, 250, 100, 100) << wholeSquare;
    QTest::newRow("fill: focus at the corner stays inside")
        << wide << square << fill({0, 0}) << QRectF(0, 0, 400, 400) << wholeSquare;
    // Focus 1 would centre the 200 × 200 cut at x 800; it is pushed back so its right edge meets
    // the picture's, at x 600.
    QTest::newRow("fill: focus at the right edge stays inside")
        << wide << square << fill({1, 0.5}, 2) << QRectF(600, 100, 200, 200) << wholeSquare;
    // Zoom 0.5 is raised to 1 and the focus clamped, so the 400 × 400 cut sits at the right edge
    // (x 400) and the top (y 0).
    QTest::newRow("fill: out-of-range focus and zoom are brought back")
        << wide << square << fill({2, -1}, 0.5) << QRectF(400, 0, 400, 400) << wholeSquare;
    QTest::newRow("fill: a fractional cut") << QSizeF(750, 500) << QSizeF(99, 68) << fill({0, 0})
                                            << QRectF(0, 0, 500 * 99.0 / 68, 500) << QRectF(0, 0, 99, 68);
    // Fit scales the whole picture into the target by 100 / 800: 100 × 50, centred with 25-unit
    // bands above and below.
    QTest::newRow("fit: bands above and below")
        << wide << square << FramingChoice{Framing::Fit} << wholeWide << QRectF(0, 25, 100, 50);
    QTest::newRow("fit: bands left and right") << QSizeF(300, 600) << QSizeF(200, 100) << FramingChoice{Framing::Fit}
                                               << QRectF(0, 0, 300, 600) << QRectF(75, 0, 50, 100);
    // 600 × 300 at width 44.7 is 22.35 high; the bands are (30 − 22.35) / 2 = 3.825.
    QTest::newRow("fit: a face's fractional shape")
        << QSizeF(600, 300) << QSizeF(44.7, 30) << FramingChoice{Framing::Fit} << QRectF(0, 0, 600, 300)
        << QRectF(0, 3.825, 44.7, 22.35);
    // A picture or target with a zero side yields empty cut and inner rectangles.
    QTest::newRow("an empty picture") << QSizeF(0, 10) << square << fill() << QRectF() << QRectF();
    QTest::newRow("an empty target") << wide << QSizeF(10, 0) << FramingChoice{Framing::Fit} << QRectF() << QRectF();
}

void TestFraming::placements() {
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, target);
    QFETCH(FramingChoice, choice);
    QFETCH(QRectF, cut);
    QFETCH(QRectF, inner);

    const Placement p = placement(picture, target, choice);
    COMPARE_RECTS(p.cut, cut);
    COMPARE_RECTS(p.inner, inner);
    QCOMPARE(p.target, target);
    // Empty rows are skipped; otherwise the cut lies inside the picture and has the inner
    // rectangle's aspect ratio, by cross-multiplying the sides, except for Squeeze, which
    // stretches.
    if (!cut.isEmpty()) {
        // The cut never leaves the picture, and it has the shape of the part of the target it fills.
        QVERIFY(QRectF(QPointF(0, 0), picture).contains(p.cut));
        QVERIFY(std::abs(p.cut.width() * p.inner.height() - p.cut.height() * p.inner.width()) <
                    1e-9 * p.cut.width() * p.inner.height() ||
                choice.mode == Framing::Squeeze);
    }
}

void TestFraming::pixelPlacements_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<FramingChoice>("choice");
    QTest::addColumn<QRectF>("inner");

    // Fit rounds inner to whole pixels: 750 × 500 into 99 × 68 scales to 99 × 66, leaving 1 row
    // above and 1 below.
    const FramingChoice fit{Framing::Fit};
    QTest::newRow("a 3:2 photo in the Wall Mount's box")
        << QSize(750, 500) << QSize(99, 68) << fit << QRectF(0, 1, 99, 66);
    // 45.3 rounds to 45; the bands are 27 pixels either side.
    QTest::newRow("a 2:3 photo in the Wall Mount's box")
        << QSize(500, 750) << QSize(99, 68) << fit << QRectF(27, 0, 45, 68);
    // 15 × 26.6 / 100 = 3.99 rows: 4, with 5 rows above and 6 below.
    QTest::newRow("a panorama in the Cheap box") << QSize(1000, 266) << QSize(15, 15) << fit << QRectF(0, 5, 15, 4);
    // The 1-pixel-wide picture scales to 0.015 columns, which would round to none; at least one
    // column is kept, centred at (15 − 1) / 2 = 7.
    QTest::newRow("a thread keeps at least one pixel") << QSize(1, 1000) << QSize(15, 15) << fit << QRectF(7, 0, 1, 15);
    QTest::newRow("fill keeps the whole box") << QSize(750, 500) << QSize(99, 68) << fill() << QRectF(0, 0, 99, 68);
}

void TestFraming::pixelPlacements() {
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(FramingChoice, choice);
    QFETCH(QRectF, inner);

    // Only the inner rectangle is rounded; the cut must match the real-valued placement of the
    // same sizes.
    const Placement p = pixelPlacement(picture, box, choice);
    COMPARE_RECTS(p.inner, inner);
    COMPARE_RECTS(p.cut, placement(QSizeF(picture), QSizeF(box), choice).cut);
}

void TestFraming::dragging_data() {
    QTest::addColumn<FramingChoice>("choice");
    QTest::addColumn<QPointF>("distance");
    QTest::addColumn<QPointF>("focus");

    // An 800 × 400 picture on a 100 × 100 target: at zoom 2 the cut is 200 × 200, two picture pixels a target unit.
    QTest::newRow("a small drag") << fill({0.5, 0.5}, 2) << QPointF(10, 0) << QPointF(0.525, 0.5);
    // 200 units is 400 pixels, taking the centre to 800; it stops at 700, where the cut meets the
    // right edge, so the focus is 700 / 800.
    QTest::newRow("stops at the right edge") << fill({0.5, 0.5}, 2) << QPointF(200, 0) << QPointF(0.875, 0.5);
    // Dragging up 100 units moves the centre 200 pixels, from 200 to 0; it stops at 100, half the
    // cut's height, so the focus is 100 / 400 = 0.25.
    QTest::newRow("stops at the top edge") << fill({0.5, 0.5}, 2) << QPointF(0, -100) << QPointF(0.5, 0.25);
    // The focus 0.9 shows the part centred at 0.875: the drag starts from what is shown.
    QTest::newRow("starts from the part shown") << fill({0.9, 0.5}, 2) << QPointF(-10, 0) << QPointF(0.85, 0.5);
    // At zoom 1 the cut already spans the full 400-pixel height, so a vertical drag has no room
    // and the focus stays.
    QTest::newRow("no room down at zoom 1") << fill({0.5, 0.5}, 1) << QPointF(0, 30) << QPointF(0.5, 0.5);
    QTest::newRow("squeeze has nothing to drag")
        << FramingChoice{Framing::Squeeze, {0.3, 0.3}, 1} << QPointF(10, 10) << QPointF(0.3, 0.3);
    // A drag that is not a number leaves the focus where it was instead of spreading into the
    // result.
    QTest::newRow("a drag that is not a number") << fill({0.5, 0.5}, 2) << QPointF(kNaN, 0) << QPointF(0.5, 0.5);
}

void TestFraming::dragging() {
    QFETCH(FramingChoice, choice);
    QFETCH(QPointF, distance);
    QFETCH(QPointF, focus);

    const QPointF after = focusAfterDrag(QSizeF(800, 400), QSizeF(100, 100), choice, distance);
    // The drag arithmetic is held to 1e-12, far tighter than the rectangles' 1e-9.
    QVERIFY2(std::abs(after.x() - focus.x()) < 1e-12 && std::abs(after.y() - focus.y()) < 1e-12,
             qPrintable(QStringLiteral("(%1, %2)").arg(after.x()).arg(after.y())));
}

void TestFraming::zooming_data() {
    QTest::addColumn<FramingChoice>("choice");
    QTest::addColumn<double>("factor");
    QTest::addColumn<FramingChoice>("after");

    QTest::newRow("closer around the middle") << fill() << 2.0 << fill({0.5, 0.5}, 2);
    // At zoom 1 the focus 1 shows the right half, centred at 600: zooming keeps that centre.
    QTest::newRow("closer around the part shown") << fill({1, 0.5}) << 2.0 << fill({0.75, 0.5}, 2);
    // 2 × 0.25 = 0.5 is raised to zoom 1; the 400-wide cut centred at 600 spans 400 to 800 and
    // fits, so the focus stays at 0.75.
    QTest::newRow("further, no further than zoom 1") << fill({0.75, 0.5}, 2) << 0.25 << fill({0.75, 0.5}, 1);
    // Zoom 4 centred at 750 shows 700 to 800; zoom 2 there would show 650 to 850: moved back inside, it is centred
    // at 700.
    QTest::newRow("further near the edge stays inside") << fill({0.9375, 0.5}, 4) << 0.5 << fill({0.875, 0.5}, 2);
    // Any factor that passes kMaxFramingZoom stops at it.
    QTest::newRow("no closer than the limit") << fill() << 1000.0 << fill({0.5, 0.5}, kMaxFramingZoom);
    // A factor that is not a number, or 0, leaves the whole choice as it was, zoom and focus
    // alike.
    QTest::newRow("a factor that is not a number") << fill({0.5, 0.5}, 3) << kNaN << fill({0.5, 0.5}, 3);
    QTest::newRow("a factor of 0") << fill({0.5, 0.5}, 3) << 0.0 << fill({0.5, 0.5}, 3);
}

void TestFraming::zooming() {
    QFETCH(FramingChoice, choice);
    QFETCH(double, factor);
    QFETCH(FramingChoice, after);

    const FramingChoice zoomed = zoomedAround(QSizeF(800, 400), QSizeF(100, 100), choice, factor);
    QCOMPARE(zoomed.mode, after.mode);
    // The zoom is compared exactly, since the rows give it as exact products or limits; the focus
    // is compared within 1e-12.
    QCOMPARE(zoomed.zoom, after.zoom);
    QVERIFY2(std::abs(zoomed.focus.x() - after.focus.x()) < 1e-12 &&
                 std::abs(zoomed.focus.y() - after.focus.y()) < 1e-12,
             qPrintable(QStringLiteral("(%1, %2)").arg(zoomed.focus.x()).arg(zoomed.focus.y())));
}

void TestFraming::problems_data() {
    QTest::addColumn<FramingChoice>("choice");
    QTest::addColumn<QString>("problem"); // a part of the sentence; empty when the framing is fine

    QTest::newRow("the default") << FramingChoice{} << QString();
    // A focus on the picture's corner, with its 0 and 1 edges, counts as lying on the picture.
    QTest::newRow("corners of the picture, closer") << fill({0, 1}, 7.5) << QString();
    QTest::newRow("focus left of the picture") << fill({-0.1, 0.5}) << "The focus must lie on the picture";
    QTest::newRow("focus below the picture") << fill({0.5, 1.5}) << "not 0.5,1.5";
    QTest::newRow("focus not a number") << fill({kNaN, 0.5}) << "The focus";
    QTest::newRow("zoom below 1") << fill({0.5, 0.5}, 0.5)
                                  << "The zoom must be a finite number of at least 1, not 0.5.";
    QTest::newRow("zoom infinite") << fill({0.5, 0.5}, kInfinity) << "The zoom";
    QTest::newRow("zoom not a number") << fill({0.5, 0.5}, kNaN) << "The zoom";
    // The limit itself is accepted; the rows below show that the sentences give it as 64.
    QTest::newRow("the closest zoom") << fill({0.5, 0.5}, kMaxFramingZoom) << QString();
    // Said with the digits that tell it from the limit.
    QTest::newRow("zoom just beyond the closest")
        << fill({0.5, 0.5}, 64.0000001) << "The zoom must be at most 64, not 64.0000001.";
    // A huge zoom is written in exponent form in the sentence.
    QTest::newRow("zoom far beyond") << fill({0.5, 0.5}, 1e308) << "at most 64, not 1e+308.";
}

void TestFraming::problems() {
    QFETCH(FramingChoice, choice);
    QFETCH(QString, problem);

    const QString found = framingProblem(choice);
    // With no expected fragment there must be no problem at all; otherwise the sentence must
    // contain the fragment and end with a full stop.
    if (problem.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.contains(problem) && found.endsWith(u'.'), qPrintable(found));
}

void TestFraming::names() {
    // Each mode's name must be read back as that mode; "FILL" shows that names are matched
    // regardless of case.
    for (Framing mode : {Framing::Squeeze, Framing::Fill, Framing::Fit})
        QCOMPARE(framingFromName(framingName(mode)), mode);
    QCOMPARE(framingFromName(u"FILL"), Framing::Fill);
    // Unknown and empty names give no mode at all, not a default.
    QCOMPARE(framingFromName(u"stretch"), std::nullopt);
    QCOMPARE(framingFromName(u""), std::nullopt);
}

// Creates a core application without a GUI and runs every private slot.
QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"
