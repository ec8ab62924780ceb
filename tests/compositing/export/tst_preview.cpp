// The preview: the television as the game draws it, see-through yellow hidden, two-tile sets joined at the seam,
// and the medium and small zooms.

#include "ChangeScreen.h"
#include "Preview.h"
#include "TestSprites.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tellura;
using namespace tellura::testing;

namespace {

constexpr QRgb kYellow = 0xffffff00;
constexpr QRgb kBody = 0xff5a5a5a;

// A screen picture whose every pixel says where it came from; never yellow.
QImage encodedScreen(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 2, y * 3, 77));
    }
    return picture;
}

// A template that shows the set's body left of column `from` (or from it on), see-through yellow elsewhere.
QImage halfTemplate(int from, bool bodyOnTheLeft) {
    QImage sprite(kSpriteSize, QImage::Format_RGB32);
    for (int y = 0; y < sprite.height(); ++y) {
        for (int x = 0; x < sprite.width(); ++x)
            sprite.setPixel(x, y, (x < from) == bodyOnTheLeft ? kBody : kYellow);
    }
    return sprite;
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void twoTilesJoinAtTheSeamWithoutSpill_data();
    void twoTilesJoinAtTheSeamWithoutSpill();
    void reductionsAverageOnlyShownPixels_data();
    void reductionsAverageOnlyShownPixels();
    void previewHoldsTheThreeZoomsOnTheFloor();
    void framesHideEachOnesOwnSeeThroughColour();
    void seeThroughColourIsReadFromTheColourTable_data();
    void seeThroughColourIsReadFromTheColourTable();
};

void TestPreview::twoTilesJoinAtTheSeamWithoutSpill_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("Expensive") << "SS_Form3";
    QTest::newRow("Wall Mount") << "SS_Form6";
}

void TestPreview::twoTilesJoinAtTheSeamWithoutSpill() {
    QFETCH(QString, window);
    const EditorConfig& config = *findEditorConfig(window.toStdString());
    const TileConfig& left = *config.tile(TileSide::Left);
    const TileConfig& right = *config.tile(TileSide::Right);
    const QPoint offset = rightTileOffset(config);

    // Each tile shows its side of the seam, which lies in the middle of the screen; the rest is yellow.
    const int seam = left.destinationX + config.screenSize.width() / 2;
    const QImage leftTemplate = halfTemplate(seam, true);
    const QImage rightTemplate = halfTemplate(seam - offset.x(), false);
    PictureSurface screen(encodedScreen(config.screenSize));
    PictureSurface leftCanvas(leftTemplate);
    PictureSurface rightCanvas(rightTemplate);
    changeScreen(config, screen, leftCanvas, &rightCanvas);

    const std::vector<TileSprite> tiles{{TileSide::Left, maskedSprite(leftCanvas.Image(), leftTemplate), {}},
                                        {TileSide::Right, maskedSprite(rightCanvas.Image(), rightTemplate), {}}};
    const QImage joined = joinTiles(config, tiles, 1);
    // Where the left sprite's corner ends up: the right tile stands higher, so the left one moves down.
    const QPoint leftCorner(0, std::max(0, -offset.y()));
    const QPoint rightCorner = leftCorner + offset;

    // Every pixel of the screen shows once, where it belongs, on whichever side of the seam it falls.
    for (int y = 0; y < config.screenSize.height(); ++y) {
        for (int x = 0; x < config.screenSize.width(); ++x) {
            const QPoint at = leftCorner + landing(left, x, y);
            QCOMPARE(at, rightCorner + landing(right, x, y));
            QCOMPARE(joined.pixel(at), qRgb(x * 2, y * 3, 77));
        }
    }
    // Nothing shows where both templates are yellow, however far the picture spilled.
    for (int y = 0; y < joined.height(); ++y) {
        for (int x = 0; x < joined.width(); ++x) {
            const QPoint inLeft = QPoint(x, y) - leftCorner;
            const QPoint inRight = QPoint(x, y) - rightCorner;
            const bool body = (leftTemplate.rect().contains(inLeft) && leftTemplate.pixel(inLeft) == kBody) ||
                              (rightTemplate.rect().contains(inRight) && rightTemplate.pixel(inRight) == kBody);
            QCOMPARE(qAlpha(joined.pixel(x, y)) != 0, body);
        }
    }
}

void TestPreview::reductionsAverageOnlyShownPixels_data() {
    QTest::addColumn<int>("factor");
    QTest::addColumn<QList<QRgb>>("block"); // the top-left factor x factor block, row by row; the rest is yellow
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("2x: one pixel yellow")
        << 2 << QList<QRgb>{kYellow, qRgb(30, 0, 0), qRgb(60, 0, 0), qRgb(90, 30, 3)} << qRgb(60, 10, 1);
    QTest::newRow("2x: all yellow") << 2 << QList<QRgb>{kYellow, kYellow, kYellow, kYellow} << QRgb(0);
    QTest::newRow("4x: one shown pixel") << 4 << QList<QRgb>{kYellow, kYellow, kYellow, kYellow, kYellow, qRgb(1, 2, 3),
                                                             kYellow, kYellow, kYellow, kYellow, kYellow, kYellow,
                                                             kYellow, kYellow, kYellow, kYellow}
                                         << qRgb(1, 2, 3);
}

void TestPreview::reductionsAverageOnlyShownPixels() {
    QFETCH(int, factor);
    QFETCH(QList<QRgb>, block);
    QFETCH(QRgb, expected);
    QImage sprite(kSpriteSize, QImage::Format_RGB32);
    sprite.fill(kYellow);
    for (int i = 0; i < block.size(); ++i)
        sprite.setPixel(i % factor, i / factor, block[i]);
    const QImage reduced = reduceSprite(maskedSprite(sprite, sprite), factor);
    QCOMPARE(reduced.size(), kSpriteSize / factor);
    QCOMPARE(reduced.pixel(0, 0), expected);
    QCOMPARE(qAlpha(reduced.pixel(1, 1)), 0);
}

void TestPreview::previewHoldsTheThreeZoomsOnTheFloor() {
    // A one-tile set whose sprite is shown all over: the three zooms are solid blocks on the floor, side by side.
    const EditorConfig& config = *findEditorConfig("SS_Form4");
    QImage sprite(kSpriteSize, QImage::Format_RGB32);
    sprite.fill(kBody);
    const std::vector<TileSprite> tiles{{TileSide::Only, sprite, sprite}};
    const QImage preview = previewPicture(config, tiles);

    QList<int> widths;
    int run = 0;
    const int row = preview.height() - 20; // low enough to cross all three zooms, which stand on one line
    for (int x = 0; x < preview.width(); ++x) {
        if (preview.pixel(x, row) == kBody) {
            ++run;
        } else {
            QCOMPARE(preview.pixel(x, row), kPreviewFloor);
            if (run)
                widths << run;
            run = 0;
        }
    }
    QCOMPARE(widths, QList<int>({136, 68, 34}));
}

void TestPreview::framesHideEachOnesOwnSeeThroughColour() {
    // An object's frames: the large one's see-through colour is magenta, the medium one's cyan; the small one is
    // missing. A red picture spills over each frame's last columns, which are see-through.
    constexpr QRgb kMagenta = 0xffff00ff, kCyan = 0xff00ffff, kRed = 0xffff0000;
    const auto frame = [](QSize size, QRgb key) {
        QImage base(size, QImage::Format_RGB32);
        base.fill(kBody);
        for (int y = 0; y < size.height(); ++y)
            for (int x = size.width() - size.width() / 10; x < size.width(); ++x)
                base.setPixel(x, y, key);
        QImage drawn = base.copy();
        for (int y = 0; y < size.height(); ++y)
            for (int x = size.width() * 3 / 4; x < size.width(); ++x)
                drawn.setPixel(x, y, kRed);
        return std::pair{drawn, base};
    };
    auto [large, largeBase] = frame(QSize(40, 40), kMagenta);
    large.setPixel(20, 39, kYellow); // yellow is not this frame's see-through colour: it shows
    const auto [medium, mediumBase] = frame(QSize(20, 20), kCyan);
    const std::vector<PreviewFrame> frames{{large, largeBase, kMagenta}, {medium, mediumBase, kCyan}, {}};
    const QImage preview = previewFrames(frames);

    // The frames stand on one line: their bottom rows lie on the lowest row that is not floor.
    int row = preview.height() - 1;
    while (row > 0 && std::all_of(reinterpret_cast<const QRgb*>(preview.constScanLine(row)),
                                  reinterpret_cast<const QRgb*>(preview.constScanLine(row)) + preview.width(),
                                  [](QRgb pixel) { return pixel == kPreviewFloor; }))
        --row;
    QList<int> widths;
    QList<QRgb> colours;
    int run = 0;
    for (int x = 0; x < preview.width(); ++x) {
        const QRgb pixel = preview.pixel(x, row);
        if (pixel != kPreviewFloor) {
            if (run == 0 || colours.back() != pixel)
                colours << pixel;
            ++run;
        } else if (run) {
            widths << run;
            run = 0;
        }
    }
    // Each frame hidden on its own see-through columns; the small one is the large one reduced, its last column
    // (all see-through below it) hidden too.
    QCOMPARE(widths, QList<int>({36, 18, 9}));
    QCOMPARE(colours.mid(0, 5), QList<QRgb>({kBody, kYellow, kBody, kRed, kBody}));
}

void TestPreview::seeThroughColourIsReadFromTheColourTable_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("8-bit, entry 2") << "indexed.bmp" << 2 << qRgb(255, 0, 255);
    QTest::newRow("8-bit, entry 0") << "indexed.bmp" << 0 << qRgb(0, 160, 0);
    QTest::newRow("no such entry") << "indexed.bmp" << 256 << kYellow;
    QTest::newRow("24-bit: no colour table") << "rgb.bmp" << 0 << kYellow;
    QTest::newRow("not a bitmap") << "indexed.png" << 0 << kYellow;
    QTest::newRow("missing") << "missing.bmp" << 0 << kYellow;
}

void TestPreview::seeThroughColourIsReadFromTheColourTable() {
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(QRgb, expected);
    QTemporaryDir dir;
    QImage indexed(8, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 160, 0), qRgb(0, 0, 128), qRgb(255, 0, 255)});
    indexed.fill(1);
    QFile bitmap(dir.filePath(QStringLiteral("indexed.bmp")));
    QVERIFY(bitmap.open(QIODevice::WriteOnly));
    bitmap.write(rle8Bitmap(indexed));
    bitmap.close();
    QVERIFY(indexed.convertToFormat(QImage::Format_RGB888).save(dir.filePath(QStringLiteral("rgb.bmp"))));
    QVERIFY(indexed.save(dir.filePath(QStringLiteral("indexed.png"))));
    QCOMPARE(seeThroughColour(dir.filePath(file), index), expected);
}

QTEST_GUILESS_MAIN(TestPreview)
#include "tst_preview.moc"
