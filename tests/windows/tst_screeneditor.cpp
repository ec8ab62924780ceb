// The seven screen editors: their controls, and what "Open Image", "Change Screen", "Clear Screen", "Save TV", "OK"
// and "Cancel" do; dropping, pasting, and painting on the user's own exported sprite.

#include "WindowChecks.h"

#include "Catalogue.h"
#include "EditorLayouts.h"
#include "Messages.h"
#include "PictureBox.h"
#include "PictureFiles.h"
#include "ScreenEditor.h"
#include "ScriptedFileDialogs.h"
#include "SkewPicBox.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace tellura;
using namespace tellura::testing;

namespace {

QImage uniform(QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Left half one colour, right half another.
QImage halves(QSize size, QColor left, QColor right) {
    QImage picture = uniform(size, right);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x)
            picture.setPixelColor(x, y, left);
    }
    return picture;
}

QImage asRgb32(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32);
}

// An 8-bit, RLE-compressed, bottom-up bitmap, as the object tool exports its sprites. Palette entry 0 is the
// see-through yellow.
QByteArray rle8Bitmap(const QImage& indexed) {
    QByteArray pixels;
    for (int y = indexed.height() - 1; y >= 0; --y) {
        const uchar* row = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width();) {
            int run = 1;
            while (x + run < indexed.width() && run < 255 && row[x + run] == row[x])
                ++run;
            pixels.append(char(run)).append(char(row[x]));
            x += run;
        }
        pixels.append('\0').append('\0'); // end of line
    }
    pixels.append('\0').append('\1'); // end of bitmap

    QByteArray file;
    const auto put16 = [&file](int v) { file.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    const auto put32 = [&](int v) {
        put16(v & 0xffff);
        put16((v >> 16) & 0xffff);
    };
    const int offset = 14 + 40 + 256 * 4;
    file.append("BM");
    put32(offset + int(pixels.size()));
    put32(0);
    put32(offset);
    put32(40);
    put32(indexed.width());
    put32(indexed.height());
    put16(1);
    put16(8);
    put32(1); // BI_RLE8
    put32(int(pixels.size()));
    put32(2835);
    put32(2835);
    put32(256);
    put32(0);
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        file.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    return file + pixels;
}

// A sprite of the user's own: yellow all over, with a dark-blue television whose screen is green.
QImage ownSprite(QSize size = kSpriteSize) {
    QImage sprite(size, QImage::Format_Indexed8);
    sprite.setColorTable({qRgb(255, 255, 0), qRgb(0, 0, 128), qRgb(0, 160, 0)});
    sprite.fill(0);
    for (int y = 100; y < 340 && y < size.height(); ++y) {
        for (int x = 10; x < 126; ++x)
            sprite.setPixel(x, y, y > 140 && y < 300 && x > 20 && x < 116 ? 2 : 1);
    }
    return sprite;
}

// Where SkewPicBox puts source pixel (x, y) of the screen image on a canvas: column dx + x, row dy + y - x tan 27°,
// to the nearest row.
QPoint landing(const TileConfig& tile, int x, int y) {
    const double slope = skewSlope(kSkewAngle);
    return {tile.destinationX + x, int(std::floor(double(float(y - x * slope + tile.destinationY)) + 0.5))};
}

} // namespace

class TestScreenEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void separators_data();
    void separators();
    void controlCounts_data();
    void controlCounts();
    void captionsReadInFull();
    void optionsFormOneGroupAcrossFrames();
    void loadSelectsTheFirstRow_data();
    void loadSelectsTheFirstRow();

    void openImageSqueezesIntoTheBox();
    void openImageCancelledChangesNothing();
    void changeScreenBeforeOpeningPastesTheDefaultScreen_data();
    void changeScreenBeforeOpeningPastesTheDefaultScreen();
    void secondOpaquePictureHidesTheFirst_data();
    void secondOpaquePictureHidesTheFirst();
    void clearScreenRestoresTheTemplate_data();
    void clearScreenRestoresTheTemplate();
    void saveWritesTheSelectedRowsCanvas_data();
    void saveWritesTheSelectedRowsCanvas();
    void cancelledSaveWritesNothing();
    void saveTakesTheChosenDepth_data();
    void saveTakesTheChosenDepth();
    void closingDiscardsTheWork_data();
    void closingDiscardsTheWork();
    void showingTwiceKeepsOneWindowWithItsWork();

    void unreadablePictureLeavesTheBoxAndSaysWhy_data();
    void unreadablePictureLeavesTheBoxAndSaysWhy();
    void failedSaveSaysWhyAndKeepsTheOldFile_data();
    void failedSaveSaysWhyAndKeepsTheOldFile();

    void drop_data();
    void drop();
    void paste_data();
    void paste();
    void exportedSpriteIsPaintedOnAndSaved();
    void exportedSpriteOfTheWrongSizeIsRefused();

private:
    ScreenEditor* showEditor(const QString& window);
    QString writePicture(const QString& fileName, const QImage& picture);
    QImage templateOf(const ScreenEditor* editor, TileSide side) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedFileDialogs m_dialogs;
    QStringList m_messages;
};

void TestScreenEditor::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    Forms::registerAllWindows();
    setUserMessenger([this](QWidget*, const QString& message) { m_messages << message; });
}

void TestScreenEditor::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = ScriptedFileDialogs();
    setDefaultFileDialogProvider(m_dialogs.provider());
    m_messages.clear();
}

void TestScreenEditor::cleanup() {
    QVERIFY(unloadAllWindows());
    QCOMPARE(m_dialogs.pending(), 0); // every scripted answer was asked for
}

ScreenEditor* TestScreenEditor::showEditor(const QString& window) {
    return qobject_cast<ScreenEditor*>(Forms::show(window));
}

QString TestScreenEditor::writePicture(const QString& fileName, const QImage& picture) {
    const QString path = m_dir->filePath(fileName);
    if (!picture.save(path))
        qWarning("could not write the fixture %s", qPrintable(path));
    return path;
}

QImage TestScreenEditor::templateOf(const ScreenEditor* editor, TileSide side) const {
    const TileConfig& tile = editor->config().tiles[side == TileSide::Right ? 1 : 0];
    return asRgb32(QImage(toQString(tile.templateResource)));
}

// ---- Layout ----

void TestScreenEditor::layout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // empty for anonymous labels, found by their text (and frame)
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("frame"); // the frame the control sits in, or empty
    QTest::addColumn<QRect>("twips");   // left, top, width, height; inside a frame relative to it
    QTest::addColumn<bool>("bold");

    const auto row = [](const char* window, const char* control, const char* caption, QRect twips,
                        const char* frame = "", bool bold = false) {
        QTest::addRow("%s %s %s%s", window, control, frame, caption)
            << QString::fromLatin1(window) << QString::fromLatin1(control) << QString::fromUtf8(caption)
            << QString::fromLatin1(frame) << twips << bold;
    };

    // Base game, Cheap.
    row("TS_Form4", "Picture1", "", {1080, 480, 2100, 5820});
    row("TS_Form4", "Picture2", "", {3480, 480, 285, 285});
    row("TS_Form4", "Command1", "Open Image", {3840, 480, 1695, 375});
    row("TS_Form4", "Command2", "Change Screen", {5640, 480, 1695, 375});
    row("TS_Form4", "Command6", "Clear Screen", {7440, 480, 1695, 375});
    row("TS_Form4", "", "Saving:", {3480, 1080, 735, 255});
    row("TS_Form4", "", "In order to save, follow these simple steps!", {4080, 1080, 4815, 255});
    row("TS_Form4", "", "1.)", {3480, 1560, 255, 255});
    row("TS_Form4", "", "Choose what screen you'd like to save it as...", {3840, 1560, 3735, 255});
    row("TS_Form4", "OptAction", "Action", {3840, 1920, 855, 255});
    row("TS_Form4", "OptHorror", "Horror", {3840, 2280, 1095, 255});
    row("TS_Form4", "OptRomance", "Romance", {3840, 2640, 1215, 255});
    row("TS_Form4", "OptCartoon", "Cartoon", {3840, 3000, 1215, 255});
    row("TS_Form4", "", "2.)", {3480, 3480, 255, 255});
    row("TS_Form4", "", "Whatever you picked, find the proper folder when you hit \"Save\"", {3840, 3480, 5295, 255});
    row("TS_Form4", "", "sprite0200 ", {3840, 3840, 1215, 255}); // the blank is part of the text
    row("TS_Form4", "", "--------------------------------- Action", {4680, 3840, 2895, 255});
    row("TS_Form4", "", "sprite0203", {3840, 4920, 975, 255});
    row("TS_Form4", "", "--------------------------------- Cartoon", {4680, 4920, 2895, 255});
    row("TS_Form4", "Command3", "Save TV", {3480, 5280, 5655, 375});
    row("TS_Form4", "Command5", "Cancel", {3480, 5880, 2775, 375});
    row("TS_Form4", "Command4", "OK", {6360, 5880, 2775, 375});

    // Base game, Moderate: a larger box, narrower buttons, everything of the top row 120 twips higher.
    row("TS_Form5", "Picture1", "", {1080, 480, 2100, 5820});
    row("TS_Form5", "Picture2", "", {3480, 360, 720, 675});
    row("TS_Form5", "Command1", "Open Image", {4320, 360, 1455, 375});
    row("TS_Form5", "Command2", "Change Screen", {6000, 360, 1455, 375});
    row("TS_Form5", "Command6", "Clear Screen", {7680, 360, 1455, 375});
    row("TS_Form5", "", "Saving:", {3480, 1200, 735, 255});
    row("TS_Form5", "", "In order to save, follow these simple steps!", {4080, 1200, 4815, 255});
    row("TS_Form5", "OptHorror", "Horror", {3840, 2280, 1095, 255});
    row("TS_Form5", "", "sprite1200 ", {3840, 3840, 855, 255});
    row("TS_Form5", "", "sprite1202", {3840, 4560, 735, 255});
    row("TS_Form5", "", "--------------------------------- Romance", {4680, 4560, 2895, 255});
    row("TS_Form5", "Command3", "Save TV", {3480, 5280, 5655, 375});
    row("TS_Form5", "Command4", "OK", {6360, 5880, 2775, 375});

    // Superstar, Cheap: two columns of channels, three sprites per channel.
    row("SS_Form4", "Picture2", "", {3480, 480, 285, 285});
    row("SS_Form4", "Command1", "Open Image", {3840, 480, 1695, 375});
    row("SS_Form4", "", "Saving:", {3480, 1080, 735, 255});
    row("SS_Form4", "OptAction", "Action", {3840, 1800, 855, 255});
    row("SS_Form4", "OptCartoon", "Cartoon", {3840, 2520, 1215, 255});
    row("SS_Form4", "OptDiscovery", "Discovery", {5520, 1800, 1215, 255});
    row("SS_Form4", "OptStudio", "Studio", {5520, 2040, 1095, 255});
    row("SS_Form4", "OptNews", "News", {5520, 2280, 1215, 255});
    row("SS_Form4", "OptSports", "Sports", {5520, 2520, 1215, 255});
    row("SS_Form4", "", "2.)", {3480, 3000, 255, 255});
    row("SS_Form4", "", "Whatever you picked, find the proper folder when you hit \"Save\"", {3840, 3000, 5295, 255});
    row("SS_Form4", "", "sprite0200, sprite0201, sprite0202", {3840, 3240, 2655, 255});
    row("SS_Form4", "", "--------------------------------- Action", {6360, 3240, 2175, 255});
    row("SS_Form4", "", "sprite0203, sprite0204, sprite0205", {3840, 3480, 2415, 255});
    row("SS_Form4", "", "--------------------------------- Horror", {6360, 3480, 2055, 255});
    row("SS_Form4", "", "--------------------------------- Romance", {6360, 3720, 2295, 255});
    row("SS_Form4", "", "sprite0221, sprite0222, sprite0223", {3840, 4920, 2535, 255});
    row("SS_Form4", "", "--------------------------------- Sports", {6360, 4920, 2175, 255});
    row("SS_Form4", "Command3", "Save TV", {3480, 5280, 5655, 375});
    row("SS_Form4", "Command5", "Cancel", {3480, 5880, 2775, 375});

    // Superstar, Moderate.
    row("SS_Form5", "Picture1", "", {1080, 480, 2100, 5820});
    row("SS_Form5", "Picture2", "", {3480, 360, 720, 675});
    row("SS_Form5", "Command6", "Clear Screen", {7680, 360, 1455, 375});
    row("SS_Form5", "", "In order to save, follow these simple steps!", {4080, 1200, 4815, 255});
    row("SS_Form5", "OptSports", "Sports", {5520, 2520, 1215, 255});
    row("SS_Form5", "", "2.)", {3480, 3000, 255, 255});
    row("SS_Form5", "", "sprite1212, sprite1213, sprite1214", {3840, 4200, 2535, 255});
    row("SS_Form5", "", "--------------------------------- Discovery", {6360, 4200, 2295, 255});
    row("SS_Form5", "Command4", "OK", {6360, 5880, 2775, 375});

    // Base game, Expensive: two canvases, framed options and notes with bold channel names.
    row("TS_Form3", "", "Left Side:", {960, 330, 1335, 255});
    row("TS_Form3", "", "Right Side:", {3120, 330, 1335, 255});
    row("TS_Form3", "Picture1", "", {960, 520, 2100, 5820});
    row("TS_Form3", "Picture3", "", {3120, 520, 2100, 5820});
    row("TS_Form3", "Picture2", "", {5400, 360, 1485, 1035});
    row("TS_Form3", "Command1", "Open Image", {6960, 360, 2175, 375});
    row("TS_Form3", "Command2", "Change Screen", {6960, 720, 2175, 375});
    row("TS_Form3", "Command6", "Clear Screen", {6960, 1080, 2175, 375});
    row("TS_Form3", "", "Saving:", {5400, 1680, 735, 255});
    row("TS_Form3", "", "In order to save, follow these simple steps!", {6000, 1680, 3015, 255});
    row("TS_Form3", "", "1.)", {5400, 2040, 255, 255});
    row("TS_Form3", "", "Choose what screen you'd like to save it as...", {5760, 2040, 3375, 255});
    row("TS_Form3", "Frame1", "Left Side of TV:", {5400, 2280, 1815, 1335});
    row("TS_Form3", "Frame2", "Right Side of TV:", {7320, 2280, 1815, 1335});
    row("TS_Form3", "OptActionLeft", "Action", {5520, 2520, 855, 255});
    row("TS_Form3", "OptCartoonLeft", "Cartoon", {5520, 3240, 1215, 255});
    row("TS_Form3", "OptActionRight", "Action", {7440, 2520, 855, 255});
    row("TS_Form3", "OptRomanceRight", "Romance", {7440, 3000, 1215, 255});
    row("TS_Form3", "", "2.)", {5400, 3720, 255, 255});
    row("TS_Form3", "", "Find the proper folder when you hit \"Save\"", {5760, 3720, 3375, 255});
    row("TS_Form3", "Frame3", "Left Side of TV:", {5400, 3960, 1815, 1335});
    row("TS_Form3", "Frame4", "Right Side of TV:", {7320, 3960, 1815, 1335});
    row("TS_Form3", "", "sprite2201", {120, 240, 855, 255}, "Frame3");
    row("TS_Form3", "", "Action", {960, 240, 735, 255}, "Frame3", true);
    row("TS_Form3", "", "sprite2203", {120, 720, 735, 255}, "Frame3");
    row("TS_Form3", "", "Romance", {960, 720, 830, 255}, "Frame3", true);
    row("TS_Form3", "", "sprite2401", {120, 240, 855, 255}, "Frame4");
    row("TS_Form3", "", "Horror", {960, 480, 615, 255}, "Frame4", true);
    row("TS_Form3", "", "sprite2404", {120, 960, 735, 255}, "Frame4");
    row("TS_Form3", "", "Cartoon", {960, 960, 735, 255}, "Frame4", true);
    row("TS_Form3", "Command3", "Save TV", {5400, 5400, 3735, 375});
    row("TS_Form3", "Command5", "Cancel", {5400, 6000, 1815, 255});
    row("TS_Form3", "Command4", "OK", {7320, 6000, 1815, 255});

    // Superstar, Expensive: the large window, the screen-image box under the canvases.
    row("SS_Form3", "", "Left Side:", {960, 360, 1335, 255});
    row("SS_Form3", "", "Right Side:", {3120, 360, 1335, 255});
    row("SS_Form3", "Picture1", "", {960, 600, 2100, 5820});
    row("SS_Form3", "Picture3", "", {3120, 600, 2100, 5820});
    row("SS_Form3", "Picture2", "", {960, 6600, 1485, 1035});
    row("SS_Form3", "Command1", "Open Image", {2520, 6600, 2655, 255});
    row("SS_Form3", "Command2", "Change Screen", {2520, 6960, 2655, 255});
    row("SS_Form3", "Command6", "Clear Screen", {2520, 7320, 2655, 255});
    row("SS_Form3", "", "Saving:", {5400, 360, 735, 255});
    row("SS_Form3", "", "In order to save, follow these simple steps!", {6000, 360, 3015, 255});
    row("SS_Form3", "", "1.)", {5400, 600, 255, 255});
    row("SS_Form3", "", "Choose what screen you'd like to save it as...", {5760, 600, 3375, 255});
    row("SS_Form3", "Frame1", "Left Side of TV:", {5400, 840, 2295, 1240});
    row("SS_Form3", "Frame2", "Right Side of TV:", {7800, 840, 2295, 1240});
    row("SS_Form3", "OptActionLeft", "Action", {5520, 1080, 855, 255});
    row("SS_Form3", "OptDiscoveryLeft", "Discovery", {6600, 1080, 1060, 255});
    row("SS_Form3", "OptSportsLeft", "Sports", {6600, 1800, 975, 255});
    row("SS_Form3", "OptRomanceRight", "Romance", {7920, 1560, 1215, 255});
    row("SS_Form3", "OptDiscoveryRight", "Discovery", {9000, 1080, 1060, 255});
    row("SS_Form3", "OptStudioRight", "Studio", {9000, 1320, 855, 255});
    row("SS_Form3", "OptNewsRight", "News", {9000, 1560, 855, 255});
    row("SS_Form3", "", "2.)", {5400, 2160, 255, 255});
    row("SS_Form3", "", "Find the proper folder when you hit \"Save\"", {5640, 2160, 3375, 255});
    row("SS_Form3", "Frame3", "Left Side of TV:", {5400, 2400, 4695, 2200});
    row("SS_Form3", "Frame4", "Right Side of TV:", {5400, 4680, 4695, 2200});
    row("SS_Form3", "", "sprite2200, sprite2201, sprite2202", {120, 240, 2535, 255}, "Frame3");
    row("SS_Form3", "", "Action", {2760, 240, 735, 255}, "Frame3", true);
    row("SS_Form3", "", "Romance", {2760, 720, 825, 255}, "Frame3", true);
    row("SS_Form3", "", "sprite2406, sprite2407, sprite2408", {120, 720, 2535, 255}, "Frame4");
    row("SS_Form3", "", "sprite2421, sprite2422, sprite2423", {120, 1920, 2535, 255}, "Frame4");
    row("SS_Form3", "", "Sports", {2760, 1920, 735, 255}, "Frame4", true);
    row("SS_Form3", "Command3", "Save TV", {5400, 6960, 4695, 255});
    row("SS_Form3", "Command5", "Cancel", {5400, 7440, 2295, 255});
    row("SS_Form3", "Command4", "OK", {7800, 7440, 2295, 255});

    // Superstar, Wall Mount: as SS_Form3 but with a larger screen-image box and narrower buttons.
    row("SS_Form6", "Picture1", "", {960, 600, 2100, 5820});
    row("SS_Form6", "Picture3", "", {3120, 600, 2100, 5820});
    row("SS_Form6", "Picture2", "", {960, 6600, 1545, 1080});
    row("SS_Form6", "Command1", "Open Image", {2640, 6600, 2535, 255});
    row("SS_Form6", "Command2", "Change Screen", {2640, 6960, 2535, 255});
    row("SS_Form6", "Command6", "Clear Screen", {2640, 7320, 2535, 255});
    row("SS_Form6", "Frame2", "Right Side of TV:", {7800, 840, 2295, 1240});
    row("SS_Form6", "OptSportsRight", "Sports", {9000, 1800, 855, 255});
    row("SS_Form6", "OptCartoonLeft", "Cartoon", {5520, 1800, 1215, 255});
    row("SS_Form6", "Frame4", "Right Side of TV:", {5400, 4680, 4695, 2200});
    row("SS_Form6", "", "sprite2218, sprite2219, sprite2220", {120, 1680, 2535, 255}, "Frame3");
    row("SS_Form6", "", "News", {2760, 1680, 735, 255}, "Frame3", true);
    row("SS_Form6", "Command3", "Save TV", {5400, 6960, 4695, 255});
    row("SS_Form6", "Command4", "OK", {7800, 7440, 2295, 255});
}

void TestScreenEditor::layout() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QString, frame);
    QFETCH(QRect, twips);
    QFETCH(bool, bold);

    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    const QWidget* parent = frame.isEmpty() ? editor : editor->findChild<QWidget*>(frame);
    QVERIFY(parent);

    const QWidget* found = nullptr;
    if (!control.isEmpty()) {
        found = editor->findChild<QWidget*>(control);
    } else {
        const auto labels = parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        for (const QLabel* label : labels) {
            if (label->text() == caption)
                found = label;
        }
    }
    QVERIFY2(found, qPrintable(QStringLiteral("no control %1 \u201c%2\u201d").arg(control, caption)));
    QCOMPARE(found->parentWidget(), parent);
    if (const auto* box = qobject_cast<const QGroupBox*>(found))
        QCOMPARE(box->title(), caption);
    else
        QCOMPARE(captionOf(found), caption);
    QCOMPARE(found->geometry(), twipsRect(twips.left(), twips.top(), twips.width(), twips.height()));
    QCOMPARE(found->font().bold(), bold);
}

void TestScreenEditor::separators_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QLine>("twips"); // from one end to the other

    QTest::newRow("TS_Form4 vertical") << "TS_Form4" << QLine(3360, 240, 3360, 6840);
    QTest::newRow("TS_Form4 under the buttons") << "TS_Form4" << QLine(3360, 960, 9360, 960);
    QTest::newRow("TS_Form4 above Cancel") << "TS_Form4" << QLine(3360, 5760, 9360, 5760);
    // Only the base-game Moderate editor has its vertical separator 120 twips higher.
    QTest::newRow("TS_Form5 vertical") << "TS_Form5" << QLine(3360, 120, 3360, 6720);
    QTest::newRow("TS_Form5 under the buttons") << "TS_Form5" << QLine(3360, 1080, 9360, 1080);
    QTest::newRow("SS_Form5 vertical") << "SS_Form5" << QLine(3360, 240, 3360, 6840);
    QTest::newRow("SS_Form4 under the buttons") << "SS_Form4" << QLine(3360, 960, 9360, 960);
    QTest::newRow("TS_Form3 vertical") << "TS_Form3" << QLine(5280, 0, 5280, 6600);
    QTest::newRow("TS_Form3 under the buttons") << "TS_Form3" << QLine(5280, 1560, 9360, 1560);
    QTest::newRow("TS_Form3 above Cancel") << "TS_Form3" << QLine(5280, 5880, 9360, 5880);
    QTest::newRow("SS_Form3 under the canvases") << "SS_Form3" << QLine(840, 6480, 5280, 6480);
    QTest::newRow("SS_Form3 vertical") << "SS_Form3" << QLine(5280, 0, 5280, 8445);
    QTest::newRow("SS_Form6 above Cancel") << "SS_Form6" << QLine(5280, 7320, 10320, 7320);
}

void TestScreenEditor::separators() {
    QFETCH(QString, window);
    QFETCH(QLine, twips);

    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    // A line is 2 pixels wide, centred on its coordinate, and covers both of its ends.
    const QLine line(twipsToPixels(twips.x1()), twipsToPixels(twips.y1()), twipsToPixels(twips.x2()),
                     twipsToPixels(twips.y2()));
    const QRect expected = line.dy() == 0 ? QRect(line.x1(), line.y1() - 1, line.dx() + 1, 2)
                                          : QRect(line.x1() - 1, line.y1(), 2, line.dy() + 1);
    QStringList lines;
    const auto frames = editor->findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
    for (const QFrame* frame : frames) {
        if (frame->metaObject() != &QFrame::staticMetaObject)
            continue;
        if (frame->geometry() == expected)
            return;
        lines << QStringLiteral("%1,%2 %3x%4").arg(frame->x()).arg(frame->y()).arg(frame->width()).arg(frame->height());
    }
    QFAIL(qPrintable(QStringLiteral("no line at %1,%2 %3x%4; lines: %5")
                         .arg(expected.x())
                         .arg(expected.y())
                         .arg(expected.width())
                         .arg(expected.height())
                         .arg(lines.join(QStringLiteral("; ")))));
}

void TestScreenEditor::controlCounts_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("pictureBoxes");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("lines");

    // Labels: the step texts (6 on one tile, 8 with "Left Side:" and "Right Side:" on two), then two per sprite note.
    QTest::newRow("TS_Form3") << "TS_Form3" << QSize(749, 472) << 8 << 3 << 4 << 8 + 16 << 3;
    QTest::newRow("TS_Form4") << "TS_Form4" << QSize(749, 472) << 4 << 2 << 0 << 6 + 8 << 3;
    QTest::newRow("TS_Form5") << "TS_Form5" << QSize(749, 472) << 4 << 2 << 0 << 6 + 8 << 3;
    QTest::newRow("SS_Form3") << "SS_Form3" << QSize(814, 563) << 16 << 3 << 4 << 8 + 32 << 3;
    QTest::newRow("SS_Form4") << "SS_Form4" << QSize(749, 472) << 8 << 2 << 0 << 6 + 16 << 3;
    QTest::newRow("SS_Form5") << "SS_Form5" << QSize(749, 472) << 8 << 2 << 0 << 6 + 16 << 3;
    QTest::newRow("SS_Form6") << "SS_Form6" << QSize(814, 563) << 16 << 3 << 4 << 8 + 32 << 3;
}

void TestScreenEditor::controlCounts() {
    QFETCH(QString, window);
    QFETCH(QSize, clientSize);
    QFETCH(int, options);
    QFETCH(int, pictureBoxes);
    QFETCH(int, frames);
    QFETCH(int, labels);
    QFETCH(int, lines);

    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), window);
    QCOMPARE(editor->size(), clientSize);
    QCOMPARE(editor->findChildren<QRadioButton*>().size(), options);
    QCOMPARE(editor->findChildren<QPushButton*>().size(), 6);
    QCOMPARE(editor->findChildren<PictureBox*>().size(), pictureBoxes);
    QCOMPARE(editor->findChildren<QGroupBox*>().size(), frames);
    QCOMPARE(editor->findChildren<QLabel*>().size(), labels);
    int lineCount = 0;
    for (const QWidget* control : editor->findChildren<QWidget*>()) {
        // Lines may run to the window's edge and past it; every other control stays inside the window.
        if (control->metaObject() == &QFrame::staticMetaObject) {
            ++lineCount;
            continue;
        }
        const QRect inWindow(control->mapTo(editor, QPoint(0, 0)), control->size());
        QVERIFY2(editor->rect().contains(inWindow), qPrintable(control->objectName() + captionOf(control)));
    }
    QCOMPARE(lineCount, lines);
    // One option per save-table row, named as the row says.
    for (const SaveTarget& row : editor->config().saveTable)
        QVERIFY2(editor->findChild<QRadioButton*>(optionObjectName(row)), qPrintable(optionObjectName(row)));
}

void TestScreenEditor::captionsReadInFull() {
    // The stand-in for "MS Sans Serif" is wider; no caption may be cut or pushed onto an invisible second line.
    for (const EditorConfig& config : allEditorConfigs()) {
        ScreenEditor* editor = showEditor(toQString(config.windowName));
        QVERIFY(editor);
        for (const QLabel* label : editor->findChildren<QLabel*>()) {
            QVERIFY2(label->sizeHint().width() <= label->width() && label->sizeHint().height() <= label->height(),
                     qPrintable(editor->objectName() + QStringLiteral(": ") + label->text()));
        }
        for (const QRadioButton* option : editor->findChildren<QRadioButton*>())
            QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->objectName()));
        for (const QPushButton* button : editor->findChildren<QPushButton*>())
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width(),
                     qPrintable(button->objectName()));
    }
}

void TestScreenEditor::optionsFormOneGroupAcrossFrames() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form6"));
    QVERIFY(editor);
    QVERIFY(clickButton(editor, QStringLiteral("OptSportsRight")));
    QVERIFY(clickButton(editor, QStringLiteral("OptNewsLeft")));
    int checked = 0;
    for (const QRadioButton* option : editor->findChildren<QRadioButton*>())
        checked += option->isChecked();
    QCOMPARE(checked, 1);
    QVERIFY(editor->findChild<QRadioButton*>(QStringLiteral("OptNewsLeft"))->isChecked());
}

void TestScreenEditor::loadSelectsTheFirstRow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("first");
    QTest::newRow("TS_Form3") << "TS_Form3"
                              << "OptActionLeft";
    QTest::newRow("SS_Form5") << "SS_Form5"
                              << "OptAction";
    QTest::newRow("SS_Form6") << "SS_Form6"
                              << "OptActionLeft";
}

void TestScreenEditor::loadSelectsTheFirstRow() {
    QFETCH(QString, window);
    QFETCH(QString, first);
    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    QVERIFY(editor->findChild<QRadioButton*>(first)->isChecked());
    for (TileSide side : {TileSide::Left, TileSide::Right}) {
        if (const PictureSurface* canvas = editor->canvas(side))
            QCOMPARE(canvas->Image(), templateOf(editor, side));
    }
    QCOMPARE(editor->screenImage().Image(), asRgb32(QImage(toQString(editor->config().screenImageResource))));
    // What the window shows is what the surfaces hold.
    QCOMPARE(editor->findChild<PictureBox*>(QStringLiteral("Picture1"))->image(),
             editor->canvas(TileSide::Left)->Image());
}

// ---- The buttons ----

void TestScreenEditor::openImageSqueezesIntoTheBox() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form5"));
    QVERIFY(editor);
    const QString path = writePicture(QStringLiteral("wide.png"), halves({300, 100}, Qt::red, Qt::blue));
    m_dialogs.answer(path);
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));

    QCOMPARE(m_dialogs.calls().size(), 1);
    const ScriptedFileDialogs::Call& call = m_dialogs.calls().first();
    QCOMPARE(call.dialogName, QStringLiteral("CommonDialog2"));
    QVERIFY(!call.save);
    QCOMPARE(call.path, QString());
    QCOMPARE(call.fileTypes, QStringLiteral("Image Files |*.bmp;*.gif;*.jpg;*.jpeg"));

    // 300 x 100 squeezed into the 44 x 41 box: the box keeps its size and is covered, red on the left, blue right.
    const PictureSurface& box = editor->screenImage();
    QCOMPARE(QSize(box.width(), box.height()), QSize(44, 41));
    QCOMPARE(box.GetPixel(0, 0), rgbColour(255, 0, 0));
    QCOMPARE(box.GetPixel(20, 40), rgbColour(255, 0, 0));
    QCOMPARE(box.GetPixel(23, 0), rgbColour(0, 0, 255));
    QCOMPARE(box.GetPixel(43, 40), rgbColour(0, 0, 255));
    QCOMPARE(editor->findChild<PictureBox*>(QStringLiteral("Picture2"))->image(), box.Image());
    QVERIFY(m_messages.isEmpty());
}

void TestScreenEditor::openImageCancelledChangesNothing() {
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form4"));
    QVERIFY(editor);
    const QImage before = editor->screenImage().Image();
    m_dialogs.cancel();
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    QCOMPARE(m_dialogs.calls().size(), 1);
    QCOMPARE(editor->screenImage().Image(), before);
    QVERIFY(m_messages.isEmpty());
}

void TestScreenEditor::changeScreenBeforeOpeningPastesTheDefaultScreen_data() {
    QTest::addColumn<QString>("window");
    for (const EditorConfig& config : allEditorConfigs())
        QTest::newRow(config.windowName.data()) << toQString(config.windowName);
}

void TestScreenEditor::changeScreenBeforeOpeningPastesTheDefaultScreen() {
    QFETCH(QString, window);
    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    // On a plain yellow sprite every pixel that "Change Screen" writes shows.
    const QString yellow = writePicture(QStringLiteral("yellow.bmp"), uniform(kSpriteSize, QColor(255, 255, 0)));
    for (const TileConfig& tile : editor->config().tiles)
        QVERIFY(editor->useExportedSprite(tile.side, yellow));

    QVERIFY(clickButton(editor, QStringLiteral("Command2")));

    const EditorConfig& config = editor->config();
    const PictureSurface& screen = editor->screenImage();
    const int w = config.screenSize.width();
    const int h = config.screenSize.height();
    for (const TileConfig& tile : config.tiles) {
        const PictureSurface& canvas = *editor->canvas(tile.side);
        int written = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x)
                written += canvas.GetPixel(x, y) != kSeeThroughYellow;
        }
        // The whole default screen lands on the left tile; the right tile loses the columns left of its edge.
        const int columns = std::min(w, canvas.width() - tile.destinationX) - std::max(0, -tile.destinationX);
        QCOMPARE(written, columns * h);
        const int firstColumn = std::max(0, -tile.destinationX);
        for (const QPoint corner :
             {QPoint(firstColumn, 0), QPoint(firstColumn, h - 1), QPoint(w - 1, 0), QPoint(w - 1, h - 1)}) {
            const QPoint at = landing(tile, corner.x(), corner.y());
            QCOMPARE(canvas.GetPixel(at.x(), at.y()), screen.GetPixel(corner.x(), corner.y()));
        }
    }
}

void TestScreenEditor::secondOpaquePictureHidesTheFirst_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("one tile") << "TS_Form4";
    QTest::newRow("two tiles") << "SS_Form6";
}

void TestScreenEditor::secondOpaquePictureHidesTheFirst() {
    QFETCH(QString, window);
    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    m_dialogs.answer(writePicture(QStringLiteral("first.png"), uniform({200, 150}, QColor(255, 0, 0))));
    m_dialogs.answer(writePicture(QStringLiteral("second.jpg"), uniform({64, 48}, QColor(0, 0, 255))));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));

    // Every pixel the screen lands on shows the blue picture; none of the red one is left.
    const QSize screen = editor->config().screenSize;
    for (const TileConfig& tile : editor->config().tiles) {
        const PictureSurface& canvas = *editor->canvas(tile.side);
        for (int x = std::max(0, -tile.destinationX); x < screen.width(); ++x) {
            for (int y = 0; y < screen.height(); ++y) {
                const QPoint at = landing(tile, x, y);
                const Colour c = canvas.GetPixel(at.x(), at.y());
                QVERIFY2(redOf(c) < 20 && greenOf(c) < 20 && blueOf(c) > 230,
                         qPrintable(QStringLiteral("%1,%2 is %3").arg(at.x()).arg(at.y()).arg(c, 6, 16)));
            }
        }
    }
}

void TestScreenEditor::clearScreenRestoresTheTemplate_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("option");
    QTest::newRow("two tiles, right canvas saved") << "TS_Form3"
                                                   << "OptCartoonRight";
    QTest::newRow("one tile") << "SS_Form4"
                              << "OptSports";
}

void TestScreenEditor::clearScreenRestoresTheTemplate() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    m_dialogs.answer(writePicture(QStringLiteral("picture.png"), halves({80, 60}, Qt::magenta, Qt::cyan)));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    const QImage screen = editor->screenImage().Image();
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    QVERIFY(editor->canvas(TileSide::Left)->Image() != templateOf(editor, TileSide::Left));

    QVERIFY(clickButton(editor, QStringLiteral("Command6")));
    for (TileSide side : {TileSide::Left, TileSide::Right}) {
        if (const PictureSurface* canvas = editor->canvas(side))
            QCOMPARE(canvas->Image(), templateOf(editor, side));
    }
    QCOMPARE(editor->screenImage().Image(), screen); // the screen-image box is not touched

    QVERIFY(clickButton(editor, option));
    const QString saved = m_dir->filePath(QStringLiteral("saved.bmp"));
    m_dialogs.answer(saved);
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    const TileSide side = option.endsWith(QLatin1String("Right")) ? TileSide::Right : TileSide::Left;
    QCOMPARE(asRgb32(LoadPicture(saved)), templateOf(editor, side));
}

void TestScreenEditor::saveWritesTheSelectedRowsCanvas_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<bool>("rightCanvas");

    QTest::newRow("SS_Form3 right Romance saves the right canvas") << "SS_Form3"
                                                                   << "OptRomanceRight"
                                                                   << "right-romance_large_front_p.bmp" << true;
    QTest::newRow("SS_Form3 left Action") << "SS_Form3"
                                          << "OptActionLeft"
                                          << "left-action_large_front_p.bmp" << false;
    QTest::newRow("TS_Form3 left Action carries -screen") << "TS_Form3"
                                                          << "OptActionLeft"
                                                          << "left-action-screen_large_front_p.bmp" << false;
    QTest::newRow("TS_Form3 right Horror") << "TS_Form3"
                                           << "OptHorrorRight"
                                           << "right-horror-screen_large_front_p.bmp" << true;
    QTest::newRow("SS_Form4 News with a capital N") << "SS_Form4"
                                                    << "OptNews"
                                                    << "News_large_front_p.bmp" << false;
    QTest::newRow("TS_Form5 Cartoon") << "TS_Form5"
                                      << "OptCartoon"
                                      << "cartoon-screen_large_front_p.bmp" << false;
    QTest::newRow("SS_Form6 right Sports") << "SS_Form6"
                                           << "OptSportsRight"
                                           << "right-Sports_large_front_p.bmp" << true;
}

void TestScreenEditor::saveWritesTheSelectedRowsCanvas() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, defaultName);
    QFETCH(bool, rightCanvas);

    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    QVERIFY(clickButton(editor, option));
    // The user keeps the offered name, in the folder of the exported object.
    const QString path = m_dir->filePath(defaultName);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the exported sprite");
    old.close();
    m_dialogs.answer(path);
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));

    QCOMPARE(m_dialogs.calls().size(), 1);
    const ScriptedFileDialogs::Call& call = m_dialogs.calls().first();
    QCOMPARE(call.dialogName, QStringLiteral("CommonDialog1"));
    QVERIFY(call.save);
    QCOMPARE(call.path, defaultName);
    QCOMPARE(call.fileTypes, QStringLiteral("BMP (*.bmp)|*.bmp|24-bit BMP (*.bmp)|*.bmp|"));
    QCOMPARE(call.fileType, 1); // 8 bits, as the object tool writes, unless the user picks 24
    QCOMPARE(call.defaultExtension, QStringLiteral("bmp"));

    const QImage saved = LoadPicture(path); // replaced without a question
    QCOMPARE(saved.size(), kSpriteSize);
    QCOMPARE(asRgb32(saved), templateOf(editor, rightCanvas ? TileSide::Right : TileSide::Left));
    if (editor->config().isTwoTile())
        QVERIFY(asRgb32(saved) != templateOf(editor, rightCanvas ? TileSide::Left : TileSide::Right));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(editor->findChild<QRadioButton*>(option)->isChecked());
}

void TestScreenEditor::saveTakesTheChosenDepth_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bitsPerPixel");

    QTest::newRow("first type: 8 bits") << 1 << 8;
    QTest::newRow("second type: 24 bits") << 2 << 24;
}

/// Save TV with a photo on the screen: the chosen file type decides the depth, a name typed without an extension
/// gets ".bmp", and in 8 bits the drawn television stays exactly as in its template around the screen.
void TestScreenEditor::saveTakesTheChosenDepth() {
    QFETCH(int, type);
    QFETCH(int, bitsPerPixel);

    QImage photo(160, 120, QImage::Format_RGB32); // thousands of colours: the 8-bit table must be reduced
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 255 / 159, y * 2, (x * y) % 256));
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form5"));
    QVERIFY(editor);
    m_dialogs.answer(writePicture(QStringLiteral("photo.png"), photo));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));

    m_dialogs.answer(m_dir->filePath(QStringLiteral("my sprite")), type);
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    QVERIFY(m_messages.isEmpty());
    const QString saved = m_dir->filePath(QStringLiteral("my sprite.bmp"));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    QCOMPARE(int(quint8(header.at(28))), bitsPerPixel);

    const QImage canvas = editor->canvas(TileSide::Only)->Image();
    const QImage back = asRgb32(LoadPicture(saved));
    if (bitsPerPixel == 24) {
        QCOMPARE(back, canvas);
        return;
    }
    const QImage base = templateOf(editor, TileSide::Only);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) == base.pixel(x, y) && back.pixel(x, y) != base.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) of the template changed").arg(x).arg(y)));
    QVERIFY(back != canvas); // the photo really was reduced to the table
}

void TestScreenEditor::cancelledSaveWritesNothing() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form3"));
    QVERIFY(editor);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_dialogs.cancel();
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(m_dialogs.calls().size(), 1);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(m_messages.isEmpty()); // cancelling is not a failure
}

void TestScreenEditor::closingDiscardsTheWork_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("OK") << "Command4";
    QTest::newRow("Cancel") << "Command5";
}

void TestScreenEditor::closingDiscardsTheWork() {
    QFETCH(QString, button);
    const QString window = QStringLiteral("SS_Form3");
    QPointer<ScreenEditor> editor = showEditor(window);
    QVERIFY(editor);
    m_dialogs.answer(writePicture(QStringLiteral("picture.png"), uniform({50, 50}, Qt::green)));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    QVERIFY(clickButton(editor, QStringLiteral("OptCartoonRight")));

    QVERIFY(clickButton(editor, button)); // no question asked, nothing saved
    QTRY_VERIFY(editor.isNull());
    QCOMPARE(Forms::loaded(window), nullptr);
    QVERIFY(m_messages.isEmpty());

    ScreenEditor* again = showEditor(window);
    QVERIFY(again);
    QCOMPARE(again->canvas(TileSide::Left)->Image(), templateOf(again, TileSide::Left));
    QCOMPARE(again->canvas(TileSide::Right)->Image(), templateOf(again, TileSide::Right));
    QCOMPARE(again->screenImage().Image(), asRgb32(QImage(toQString(again->config().screenImageResource))));
    QVERIFY(again->findChild<QRadioButton*>(QStringLiteral("OptActionLeft"))->isChecked());
    QVERIFY(!again->findChild<QRadioButton*>(QStringLiteral("OptCartoonRight"))->isChecked());
}

void TestScreenEditor::showingTwiceKeepsOneWindowWithItsWork() {
    const QString window = QStringLiteral("TS_Form5");
    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    m_dialogs.answer(writePicture(QStringLiteral("picture.png"), uniform({50, 50}, Qt::green)));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    QVERIFY(clickButton(editor, QStringLiteral("OptRomance")));
    const QImage work = editor->canvas(TileSide::Only)->Image();

    QCOMPARE(showEditor(window), editor);
    QCOMPARE(openWindows(window), 1);
    QCOMPARE(editor->canvas(TileSide::Only)->Image(), work);
    QVERIFY(editor->findChild<QRadioButton*>(QStringLiteral("OptRomance"))->isChecked());
}

// ---- Failures the user is told about ----

void TestScreenEditor::unreadablePictureLeavesTheBoxAndSaysWhy_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // empty: no such file

    QTest::newRow("text with a picture's name") << "holiday.jpg" << QByteArray("these are not the pixels");
    QTest::newRow("truncated bitmap") << "cut.bmp" << QByteArray("BM\x36\x10\0\0\0\0\0\0\x36\0\0\0", 14);
    QTest::newRow("gone before it was read") << "vanished.gif" << QByteArray();
}

void TestScreenEditor::unreadablePictureLeavesTheBoxAndSaysWhy() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);

    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form4"));
    QVERIFY(editor);
    m_dialogs.answer(writePicture(QStringLiteral("first.png"), uniform({20, 20}, Qt::green)));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    const QImage before = editor->screenImage().Image();

    const QString path = m_dir->filePath(fileName);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    m_dialogs.answer(path);
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));

    QCOMPARE(editor->screenImage().Image(), before);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(fileName), qPrintable(m_messages.first()));
}

void TestScreenEditor::failedSaveSaysWhyAndKeepsTheOldFile_data() {
    QTest::addColumn<QString>("target");       // relative to the test folder
    QTest::addColumn<QString>("mentioned");    // what the message names
    QTest::addColumn<bool>("fileSizeLimited"); // the disk fills up while writing

    QTest::newRow("no such folder") << "missing/left-action_large_front_p.bmp"
                                    << "left-action_large_front_p.bmp" << false;
    QTest::newRow("the path is a folder") << "exported.bmp"
                                          << "exported.bmp" << false;
#ifdef Q_OS_UNIX
    QTest::newRow("disk full over an old file") << "old.bmp"
                                                << "old.bmp" << true;
#endif
}

void TestScreenEditor::failedSaveSaysWhyAndKeepsTheOldFile() {
    QFETCH(QString, target);
    QFETCH(QString, mentioned);
    QFETCH(bool, fileSizeLimited);

    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form3"));
    QVERIFY(editor);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("exported.bmp/inside")));
    const QByteArray oldContent = "the sprite the object tool exported";
    {
        QFile old(m_dir->filePath(QStringLiteral("old.bmp")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(oldContent);
    }
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    m_dialogs.answer(m_dir->filePath(target));

#ifdef Q_OS_UNIX
    // A file may grow to 4 KiB only: the 136 x 384 bitmap cannot be written, as on a full disk.
    rlimit saved{};
    void (*oldHandler)(int) = nullptr;
    if (fileSizeLimited) {
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 4096;
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
#endif
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
#ifdef Q_OS_UNIX
    if (fileSizeLimited) {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
#endif

    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(mentioned), qPrintable(m_messages.first()));
    QFile old(m_dir->filePath(QStringLiteral("old.bmp")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), oldContent);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("exported.bmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("inside")});
    // The window goes on as before.
    QVERIFY(editor->findChild<QRadioButton*>(QStringLiteral("OptActionLeft"))->isChecked());
}

// ---- Beyond the buttons ----

void TestScreenEditor::drop_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("target");    // the control the file is dropped on
    QTest::addColumn<QSize>("pictureSize"); // a green picture of this size is dropped
    QTest::addColumn<QString>("becomes");   // "screen" or the canvas whose sprite it becomes

    QTest::newRow("photo on the screen box") << "SS_Form5"
                                             << "Picture2" << QSize(640, 480) << "screen";
    QTest::newRow("photo on the window") << "TS_Form4"
                                         << "Command3" << QSize(640, 480) << "screen";
    QTest::newRow("photo on a canvas is for the screen") << "TS_Form3"
                                                         << "Picture3" << QSize(640, 480) << "screen";
    QTest::newRow("sprite on the right canvas") << "SS_Form6"
                                                << "Picture3" << kSpriteSize << "Picture3";
    QTest::newRow("sprite on the only canvas") << "TS_Form5"
                                               << "Picture1" << kSpriteSize << "Picture1";
    QTest::newRow("sprite-sized picture off the canvases is for the screen") << "SS_Form3"
                                                                             << "Picture2" << kSpriteSize << "screen";
}

void TestScreenEditor::drop() {
    QFETCH(QString, window);
    QFETCH(QString, target);
    QFETCH(QSize, pictureSize);
    QFETCH(QString, becomes);

    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    const QImage left = editor->canvas(TileSide::Left)->Image();
    const QString path = writePicture(QStringLiteral("dropped.bmp"), uniform(pictureSize, QColor(0, 200, 0)));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QWidget* on = editor->findChild<QWidget*>(target);
    QVERIFY(on);
    const QPointF where = on->mapTo(editor, on->rect().center());
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &drop);
    QVERIFY(drop.isAccepted());

    const Colour green = rgbColour(0, 200, 0);
    if (becomes == QLatin1String("screen")) {
        QCOMPARE(editor->screenImage().GetPixel(0, 0), green);
        QCOMPARE(editor->canvas(TileSide::Left)->Image(), left);
    } else {
        const TileSide side = becomes == QLatin1String("Picture3") ? TileSide::Right : TileSide::Left;
        QCOMPARE(editor->canvas(side)->Image(), uniform(kSpriteSize, QColor(0, 200, 0)));
        QCOMPARE(editor->canvas(side)->basePicture().size(), kSpriteSize);
        QVERIFY(editor->screenImage().GetPixel(0, 0) != green);
    }
    QVERIFY(m_messages.isEmpty());
}

void TestScreenEditor::paste_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a copied picture") << "image";
    QTest::newRow("a copied picture file") << "file";
}

void TestScreenEditor::paste() {
    QFETCH(QString, kind);
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form3"));
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowActive(editor));

    const QImage picture = uniform({120, 90}, QColor(255, 128, 0));
    auto* data = new QMimeData; // the clipboard takes it
    if (kind == QLatin1String("image"))
        data->setImageData(picture);
    else
        data->setUrls({QUrl::fromLocalFile(writePicture(QStringLiteral("copied.png"), picture))});
    QApplication::clipboard()->setMimeData(data);

    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->screenImage().GetPixel(0, 0), rgbColour(255, 128, 0));
    QCOMPARE(editor->screenImage().GetPixel(94, 64), rgbColour(255, 128, 0));
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), templateOf(editor, TileSide::Left)); // not pasted on yet
    QApplication::clipboard()->clear();
}

void TestScreenEditor::exportedSpriteIsPaintedOnAndSaved() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form3"));
    QVERIFY(editor);
    const QImage sprite = ownSprite();
    const QString path = m_dir->filePath(QStringLiteral("left-action_large_front_p.bmp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rle8Bitmap(sprite));
    }

    auto* canvas = editor->findChild<PictureBox*>(QStringLiteral("Picture1"));
    QVERIFY(canvas->toolTip().contains(QStringLiteral("Use Exported Sprite")));
    QAction* useExported = canvas->findChild<QAction*>(QStringLiteral("UseExportedSprite"));
    QAction* useBuiltIn = canvas->findChild<QAction*>(QStringLiteral("UseBuiltInSprite"));
    QVERIFY(useExported && useBuiltIn);
    QCOMPARE(canvas->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(useExported->text(), QStringLiteral("Use Exported Sprite\u2026"));
    QVERIFY(!useBuiltIn->isEnabled());

    m_dialogs.answer(path);
    useExported->trigger();
    QCOMPARE(m_dialogs.calls().size(), 1);
    QVERIFY(m_dialogs.calls().first().fileTypes.contains(QStringLiteral("*.bmp")));
    QVERIFY(m_messages.isEmpty());
    const QImage own = asRgb32(sprite);
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), own);
    QCOMPARE(canvas->image(), own);
    QCOMPARE(editor->canvas(TileSide::Right)->Image(), templateOf(editor, TileSide::Right)); // the other tile stays
    QVERIFY(useBuiltIn->isEnabled());

    // "Change Screen" paints on it, "Clear Screen" returns to it, "Save TV" writes it.
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    QVERIFY(editor->canvas(TileSide::Left)->Image() != own);
    QVERIFY(clickButton(editor, QStringLiteral("Command6")));
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), own);
    const QString saved = m_dir->filePath(QStringLiteral("saved.bmp"));
    m_dialogs.answer(saved);
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    QCOMPARE(asRgb32(LoadPicture(saved)), own);

    useBuiltIn->trigger();
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), templateOf(editor, TileSide::Left));
    QVERIFY(!useBuiltIn->isEnabled());
}

void TestScreenEditor::exportedSpriteOfTheWrongSizeIsRefused() {
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form4"));
    QVERIFY(editor);
    const QString path = writePicture(QStringLiteral("not-quite.bmp"), ownSprite({136, 383}));
    auto* canvas = editor->findChild<PictureBox*>(QStringLiteral("Picture1"));
    m_dialogs.answer(path);
    canvas->findChild<QAction*>(QStringLiteral("UseExportedSprite"))->trigger();

    QCOMPARE(editor->canvas(TileSide::Only)->Image(), templateOf(editor, TileSide::Only));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QStringLiteral("not-quite.bmp")), qPrintable(m_messages.first()));
    QVERIFY2(m_messages.first().contains(QStringLiteral("136 \u00d7 384")), qPrintable(m_messages.first()));
    QVERIFY(!canvas->findChild<QAction*>(QStringLiteral("UseBuiltInSprite"))->isEnabled());
}

QTEST_MAIN(TestScreenEditor)
#include "tst_screeneditor.moc"
