// The seven screen editors: their controls, and what "Open Image", "Change Screen", "Clear Screen", "Save TV", "OK"
// and "Cancel" do; dropping, pasting, and painting on the user's own exported sprite.

#include "TestExports.h"
#include "TestSprites.h"
#include "WindowChecks.h"

#include "Catalogue.h"
#include "ChangeScreen.h"
#include "ComposeSprite.h"
#include "EditorLayouts.h"
#include "Face.h"
#include "Messages.h"
#include "PictureBox.h"
#include "PictureFiles.h"
#include "Preview.h"
#include "ScreenEditor.h"
#include "ScriptedFileDialogs.h"
#include "SkewPicBox.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <cmath>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace tellura;
using namespace tellura::testing;

namespace {

// Fills with one colour in RGB32, the format that asRgb32 and the pixel checks work in, so its
// pixels read back as the qRgb value of that colour.
QImage uniform(QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Left half one colour, right half another.
QImage halves(QSize size, QColor left, QColor right) {
    // Starts all in the right colour and then paints the columns left of width / 2. For a width of
    // 300 that is columns 0 to 149 left and 150 to 299 right; an odd width gives its extra column
    // to the right colour.
    QImage picture = uniform(size, right);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x)
            picture.setPixelColor(x, y, left);
    }
    return picture;
}

// Pictures read from files may come back indexed or in another depth. Converting both sides to
// RGB32 lets a saved or loaded picture compare pixel for pixel with a canvas or template.
QImage asRgb32(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Whether two colours are alike but for the filter's ringing at a sharp edge.
bool alike(QRgb actual, QRgb expected) {
    // Each of red, green and blue may differ by up to 24, and alpha is ignored. qRgb(240, 10, 0)
    // is alike to red, but qRgb(220, 0, 0) is not.
    return std::abs(qRed(actual) - qRed(expected)) <= 24 && std::abs(qGreen(actual) - qGreen(expected)) <= 24 &&
           std::abs(qBlue(actual) - qBlue(expected)) <= 24;
}

// Three upright bands, red, green and blue, each a third of the width.
QImage thirds(QSize size) {
    // The band test multiplies instead of dividing, so no rounding creeps in. For a width of 300,
    // x * 3 < 300 gives red for columns 0 to 99, green for 100 to 199 and blue for 200 to 299.
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y,
                             x * 3 < size.width()       ? qRgb(255, 0, 0)
                             : x * 3 < 2 * size.width() ? qRgb(0, 255, 0)
                                                        : qRgb(0, 0, 255));
    }
    return picture;
}

} // namespace

// QTest runs each private slot once per row of its _data slot, in declaration order, with init
// before and cleanup after every row. Each row therefore gets a fresh folder, fresh scripted
// dialogs and an empty message list.
class TestScreenEditor : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any row, for settings that last the whole run.
    void initTestCase();
    // Runs before every row, so no row sees another row's files, answers or messages.
    void init();
    // Runs after every row; a failing check here fails the row that just ran.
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
    void photoDroppedOnACanvasAsOpenImage();
    void paste_data();
    void paste();
    void exportedSpriteIsPaintedOnAndSaved();
    void exportedSpriteOfTheWrongSizeIsRefused();

    void exportFolderFindsEachRowsFiles();
    void saveTvWritesEveryFoundFileKeepingOriginals();
    void saveTvIntoTheFolderIsAllOrNothing_data();
    void saveTvIntoTheFolderIsAllOrNothing();
    void exportFolderControlAttachesChangesAndDetaches();
    void dialogSaveOverAnExportedSpriteKeepsItsOriginal();
    void previewFollowsTheCanvases();
    void spriteNotesOfAColumnLookAlike_data();
    void spriteNotesOfAColumnLookAlike();
    void pictureBoxesAreNamed_data();
    void pictureBoxesAreNamed();
    void canvasMenuOpensFromTheKeyboard();

    void framingShowsThePartItPromises_data();
    void framingShowsThePartItPromises();
    void fillCutFollowsTheMouseAndZooms();
    void framingButtonsAreOneGroup();
    void everyZoomOfTheDescribedSpriteIsSaved();

private:
    // Shows the named window through the form registry and returns it only if it is a
    // ScreenEditor, otherwise null.
    ScreenEditor* showEditor(const QString& window);
    // Writes a fixture picture into the row's folder and returns its path even when writing
    // failed.
    QString writePicture(const QString& fileName, const QImage& picture);
    // Loads a tile's built-in template in RGB32, the picture a fresh or cleared canvas is expected
    // to hold.
    QImage templateOf(const ScreenEditor* editor, TileSide side) const;
    // Writes raw bytes under the row's folder, making any sub-folders the relative path names.
    QString writeFile(const QString& relative, const QByteArray& bytes);
    // Finds the save-table row whose option carries the given object name.
    std::size_t rowIndex(const ScreenEditor* editor, const char* optionName) const;
    // Lists the paths the attached export folder found for a save-table row, or none when no
    // folder is attached.
    static QStringList foundFiles(const ScreenEditor* editor, std::size_t row);
    static QString noteShown(const ScreenEditor* editor, std::size_t row);

    // Replaced in init for every row. The old QTemporaryDir is deleted then, and by default it
    // removes its folder and the fixtures in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the answers a row scripts for the file dialogs, in the order they are asked for, and
    // records each dialog call so a row can check its name, filter and default path.
    ScriptedFileDialogs m_dialogs;
    // Every message the editors would show the user lands here instead of in a dialog, so a row
    // can count them and read what they name.
    QStringList m_messages;
};

void TestScreenEditor::initTestCase() {
    // Editors are closed and shown again throughout the run. Without this, closing the last
    // visible window could end the application partway through.
    QApplication::setQuitOnLastWindowClosed(false);
    // Registers every window so Forms::show, Forms::loaded and unloadAllWindows can find them by
    // name.
    Forms::registerAllWindows();
    // Routes user messages into m_messages for the whole run. The lambda captures this, which
    // lives as long as the test object.
    setUserMessenger([this](QWidget*, const QString& message) { m_messages << message; });
}

void TestScreenEditor::init() {
    // A new, empty folder for each row. Fixture names such as picture.png and red.png are reused
    // across rows without clashing.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Resets the scripted dialogs before the provider is installed, so each row starts with no
    // answers and no recorded calls.
    m_dialogs = ScriptedFileDialogs();
    setDefaultFileDialogProvider(m_dialogs.provider());
    // Clears messages left by the previous row, so checks such as isEmpty and size() == 1 see only
    // this row's.
    m_messages.clear();
}

void TestScreenEditor::cleanup() {
    // Unloads every window the row showed, so the next row's showEditor builds a fresh editor with
    // templates and the first row selected.
    QVERIFY(unloadAllWindows());
    QCOMPARE(m_dialogs.pending(), 0); // every scripted answer was asked for
}

ScreenEditor* TestScreenEditor::showEditor(const QString& window) {
    // Every caller checks the result with QVERIFY, so a wrong name or a window of another kind
    // fails at once rather than crashing later.
    return qobject_cast<ScreenEditor*>(Forms::show(window));
}

QString TestScreenEditor::writePicture(const QString& fileName, const QImage& picture) {
    // QImage::save picks the format from the file's suffix, so "wide.png" is written as PNG and
    // "second.jpg" as JPEG.
    const QString path = m_dir->filePath(fileName);
    // A failed write only warns; the row then fails at the step that reads the picture, which says
    // more than a failure here would.
    if (!picture.save(path))
        qWarning("could not write the fixture %s", qPrintable(path));
    return path;
}

QImage TestScreenEditor::templateOf(const ScreenEditor* editor, TileSide side) const {
    // Only the right side takes the second tile; both Left and Only read the first entry of tiles.
    const TileConfig& tile = editor->config().tiles[side == TileSide::Right ? 1 : 0];
    return asRgb32(QImage(toQString(tile.templateResource)));
}

QString TestScreenEditor::writeFile(const QString& relative, const QByteArray& bytes) {
    const QString path = m_dir->filePath(relative);
    // Creates folders such as export/a/b before the file is opened, because QFile does not create
    // missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too, since write() returning fewer bytes than asked leaves
    // a cut-off fixture.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("could not write the fixture %s", qPrintable(path));
    return path;
}

std::size_t TestScreenEditor::rowIndex(const ScreenEditor* editor, const char* optionName) const {
    // Rows are looked up by their option's object name rather than by position, so the checks do
    // not depend on the order of the save table.
    const auto table = editor->config().saveTable;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (optionObjectName(table[i]) == QLatin1String(optionName))
            return i;
    }
    // No row matched: the size of the table is returned, one past the last valid index.
    return table.size();
}

QStringList TestScreenEditor::foundFiles(const ScreenEditor* editor, std::size_t row) {
    QStringList paths;
    // Without an attached folder there is nothing found, and the empty list is returned rather
    // than dereferencing a null folder.
    if (editor->exportFolder()) {
        for (const ExportedFile& file : editor->exportFolder()->files(row))
            paths << file.path;
    }
    return paths;
}

// What the row's note says in full: with an export folder attached the label may be cut short to fit, and its tool tip
// gives the whole note on its second line.
QString TestScreenEditor::noteShown(const ScreenEditor* editor, std::size_t row) {
    const auto* note = editor->findChild<QLabel*>(noteObjectName(editor->config().saveTable[row]));
    // A missing label gives a placeholder text, so a comparison fails showing that text instead of
    // crashing on null.
    if (!note)
        return QStringLiteral("(no note)");
    // section with the field 1 to 1 takes only the second line of the tool tip; a tool tip of a
    // single line yields an empty string.
    return note->toolTip().isEmpty() ? note->text() : note->toolTip().section(QLatin1Char('\n'), 1, 1);
}

// ---- Layout ----

void TestScreenEditor::layout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // empty for anonymous labels, found by their text (and frame)
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("frame"); // the frame the control sits in, or empty
    QTest::addColumn<QRect>("twips");   // left, top, width, height; inside a frame relative to it
    QTest::addColumn<bool>("bold");

    // The row name joins window, control, frame and caption, so anonymous labels still get
    // distinct names. For example, Romance inside Frame3 of TS_Form3 becomes "TS_Form3
    // Frame3Romance". Frame and bold default to none and false.
    const auto row = [](const char* window, const char* control, const char* caption, QRect twips,
                        const char* frame = "", bool bold = false) {
        // Only the caption is read as UTF-8; window, control and frame names are plain ASCII
        // object names.
        QTest::addRow("%s %s %s%s", window, control, frame, caption)
            << QString::fromLatin1(window) << QString::fromLatin1(control) << QString::fromUtf8(caption)
            << QString::fromLatin1(frame) << twips << bold;
    };

    // A few controls of each arrangement, read off the windows' descriptions by hand; tst_layouts checks that every
    // control of every window stays on the grey screen, covers no other and reads in full.
    row("TS_Form4", "Picture2", "", {3480, 480, 285, 285});
    // A named control is found anywhere in the window by its object name.
    row("TS_Form4", "Command2", "Change Screen", {5640, 480, 1695, 375});
    row("TS_Form4", "", "sprite0200 ", {3840, 3840, 1215, 255}); // the blank is part of the text
    row("TS_Form4", "", "--------------------------------- Cartoon", {4680, 4920, 2895, 255});
    row("TS_Form5", "Picture2", "", {3480, 360, 720, 675});
    row("TS_Form5", "", "In order to save, follow these simple steps!", {4080, 1200, 4815, 255});
    row("SS_Form4", "OptSports", "Sports", {5520, 2520, 1215, 255});
    row("SS_Form5", "", "sprite1221, sprite1222, sprite1223", {3840, 4920, 2535, 255});
    // A group box's caption is its title, which layout() reads instead of captionOf.
    row("TS_Form3", "Frame2", "Right Side of TV:", {7320, 2280, 1815, 1335});
    // Inside Frame3 the twips are measured from the frame's corner, and this label is the only
    // bold one of these rows.
    row("TS_Form3", "", "Romance", {960, 720, 830, 255}, "Frame3", true);
    row("TS_Form3", "Command5", "Cancel", {5400, 6000, 1815, 255});
    row("SS_Form3", "Picture2", "", {960, 6600, 1485, 1035});
    row("SS_Form6", "Picture2", "", {960, 6600, 1545, 1080});
    row("SS_Form6", "OptCartoonLeft", "Cartoon", {5520, 1800, 1215, 255});
    // A second label inside a frame, at 120 twips from the frame's left edge rather than the
    // window's.
    row("SS_Form6", "", "sprite2218, sprite2219, sprite2220", {120, 1680, 2535, 255}, "Frame3");
    row("SS_Form6", "Command4", "OK", {7800, 7440, 2295, 255});
}

void TestScreenEditor::layout() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QString, frame);
    QFETCH(QRect, twips);
    QFETCH(bool, bold);

    // Each row shows the window on its own; cleanup unloads it again.
    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    // Controls inside a frame are children of the group box. Their geometry is relative to it, so
    // the expected parent is the frame when the row names one.
    const QWidget* parent = frame.isEmpty() ? editor : editor->findChild<QWidget*>(frame);
    QVERIFY(parent);

    const QWidget* found = nullptr;
    // A named control is found through the whole tree of the window, frames included.
    if (!control.isEmpty()) {
        found = editor->findChild<QWidget*>(control);
    } else {
        // Anonymous labels are sought among the parent's direct children only, so a label of the
        // same text in another frame is not taken. If several match, the last one in child order
        // wins.
        const auto labels = parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        for (const QLabel* label : labels) {
            if (label->text() == caption)
                found = label;
        }
    }
    QVERIFY2(found, qPrintable(QStringLiteral("no control %1 \u201c%2\u201d").arg(control, caption)));
    // Checks the parent as well as the geometry, since the same rectangle means something else
    // inside a frame than on the window.
    QCOMPARE(found->parentWidget(), parent);
    // A QGroupBox shows its caption as its title; every other control's caption is read through
    // captionOf.
    if (const auto* box = qobject_cast<const QGroupBox*>(found))
        QCOMPARE(box->title(), caption);
    else
        QCOMPARE(captionOf(found), caption);
    // twipsRect turns the twips of the row into the pixel rectangle the control must have.
    QCOMPARE(found->geometry(), twipsRect(twips.left(), twips.top(), twips.width(), twips.height()));
    // Only the channel names inside the frames are expected bold; every other row asks for a
    // normal weight.
    QCOMPARE(found->font().bold(), bold);
}

void TestScreenEditor::separators_data() {
    QTest::addColumn<QString>("window");
    // The ends are given in twips; separators() converts them to pixels before looking for the
    // matching line.
    QTest::addColumn<QLine>("twips"); // from one end to the other

    // Vertical separators keep x1 == x2 and run from top to bottom.
    QTest::newRow("TS_Form4 vertical") << "TS_Form4" << QLine(3360, 240, 3360, 6840);
    QTest::newRow("TS_Form4 under the buttons") << "TS_Form4" << QLine(3360, 960, 9360, 960);
    QTest::newRow("TS_Form4 above Cancel") << "TS_Form4" << QLine(3360, 5760, 9360, 5760);
    // Only the base-game Moderate editor has its vertical separator 120 twips higher.
    QTest::newRow("TS_Form5 vertical") << "TS_Form5" << QLine(3360, 120, 3360, 6720);
    QTest::newRow("TS_Form5 under the buttons") << "TS_Form5" << QLine(3360, 1080, 9360, 1080);
    QTest::newRow("SS_Form5 vertical") << "SS_Form5" << QLine(3360, 240, 3360, 6840);
    QTest::newRow("SS_Form4 under the buttons") << "SS_Form4" << QLine(3360, 960, 9360, 960);
    // The two-tile windows have their vertical separator further right, at 5280 twips, and
    // starting at the top edge.
    QTest::newRow("TS_Form3 vertical") << "TS_Form3" << QLine(5280, 0, 5280, 6600);
    QTest::newRow("TS_Form3 under the buttons") << "TS_Form3" << QLine(5280, 1560, 9360, 1560);
    QTest::newRow("TS_Form3 above Cancel") << "TS_Form3" << QLine(5280, 5880, 9360, 5880);
    QTest::newRow("SS_Form3 under the canvases") << "SS_Form3" << QLine(840, 6480, 5280, 6480);
    // This line runs down to 8445 twips; the expected rectangle is cut to screenArea(), so any
    // part past it is not compared.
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
    // A line that runs past the pictured set's screen ends at the screen's edge.
    const QRect expected = (line.dy() == 0 ? QRect(line.x1(), line.y1() - 1, line.dx() + 1, 2)
                                           : QRect(line.x1() - 1, line.y1(), 2, line.dy() + 1))
                               .intersected(editor->screenArea());
    QStringList lines;
    // Only direct children of the window are lines; frames inside group boxes are not looked at.
    const auto frames = editor->findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
    for (const QFrame* frame : frames) {
        // QLabel and QGroupBox derive from QFrame too. Comparing the exact meta-object keeps only
        // plain QFrame widgets, which are the drawn lines.
        if (frame->metaObject() != &QFrame::staticMetaObject)
            continue;
        // Returning from a test slot without a failed check passes the row, so the first frame of
        // the expected geometry ends the search.
        if (frame->geometry() == expected)
            return;
        // Every line that did not match is listed, so a failure shows where the lines actually
        // are.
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
    // One tile with 4 options: 6 step texts plus 8 note labels, and no group boxes.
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
    // The size compared is the widget's own size, without the title bar and borders of the
    // platform's frame.
    QCOMPARE(editor->size(), clientSize);
    // findChildren searches the whole tree, so options inside group boxes are counted too.
    QCOMPARE(editor->findChildren<QRadioButton*>().size(), options);
    // The six buttons of the layout, "Export Folder…", "Preview…", and Squeeze, Fill and Fit.
    QCOMPARE(editor->findChildren<QPushButton*>().size(), 11);
    QCOMPARE(editor->findChildren<PictureBox*>().size(), pictureBoxes);
    QCOMPARE(editor->findChildren<QGroupBox*>().size(), frames);
    QCOMPARE(editor->findChildren<QLabel*>().size(), labels);
    int lineCount = 0;
    // Walks every descendant: lines are counted, and each other control must lie within the
    // window.
    for (const QWidget* control : editor->findChildren<QWidget*>()) {
        // Lines may run to the window's edge and past it; every other control stays inside the window.
        if (control->metaObject() == &QFrame::staticMetaObject) {
            ++lineCount;
            continue;
        }
        // mapTo gives the position in the window even for controls inside group boxes, whose own
        // geometry is relative to the box.
        const QRect inWindow(control->mapTo(editor, QPoint(0, 0)), control->size());
        // The failure message names the control by object name and caption, so an anonymous label
        // is still recognisable.
        QVERIFY2(editor->rect().contains(inWindow), qPrintable(control->objectName() + captionOf(control)));
    }
    // The count of plain QFrame lines found must equal the row's lines column.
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
            // A label fits when its size hint fits in both directions; a hint taller than the
            // label means a wrapped second line that would not show.
            QVERIFY2(label->sizeHint().width() <= label->width() && label->sizeHint().height() <= label->height(),
                     qPrintable(editor->objectName() + QStringLiteral(": ") + label->text()));
        }
        for (const QRadioButton* option : editor->findChildren<QRadioButton*>())
            QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->objectName()));
        // A button's text must leave at least 8 pixels of its width free.
        for (const QPushButton* button : editor->findChildren<QPushButton*>())
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width(),
                     qPrintable(button->objectName()));
    }
}

void TestScreenEditor::optionsFormOneGroupAcrossFrames() {
    // SS_Form6 has its options spread over several group boxes.
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form6"));
    QVERIFY(editor);
    QVERIFY(clickButton(editor, QStringLiteral("OptSportsRight")));
    QVERIFY(clickButton(editor, QStringLiteral("OptNewsLeft")));
    // Qt makes radio buttons exclusive only among siblings by default. Counting checked options
    // across the whole window shows the options of the frames act as one group, with only the last
    // click left checked.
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
    // On load, the first row's option is the one checked.
    QVERIFY(editor->findChild<QRadioButton*>(first)->isChecked());
    // Sides a window has no canvas for give null and are skipped, so one-tile windows check only
    // theirs.
    for (TileSide side : {TileSide::Left, TileSide::Right}) {
        if (const PictureSurface* canvas = editor->canvas(side))
            QCOMPARE(canvas->Image(), templateOf(editor, side));
    }
    // The screen-image box starts with the window's own screen picture, converted to RGB32 as the
    // surfaces hold it.
    QCOMPARE(editor->screenImage().Image(), asRgb32(QImage(toQString(editor->config().screenImageResource))));
    // What the window shows is what the surfaces hold.
    QCOMPARE(editor->findChild<PictureBox*>(QStringLiteral("Picture1"))->image(),
             editor->canvas(TileSide::Left)->Image());
}

// ---- The buttons ----

void TestScreenEditor::openImageSqueezesIntoTheBox() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form5"));
    QVERIFY(editor);
    // 300 by 100: columns 0 to 149 red, 150 to 299 blue.
    const QString path = writePicture(QStringLiteral("wide.png"), halves({300, 100}, Qt::red, Qt::blue));
    // Scripts the answer to the next open dialog, which the click on Command1 asks.
    m_dialogs.answer(path);
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));

    QCOMPARE(m_dialogs.calls().size(), 1);
    const ScriptedFileDialogs::Call& call = m_dialogs.calls().first();
    QCOMPARE(call.dialogName, QStringLiteral("CommonDialog2"));
    QVERIFY(!call.save);
    // The open dialog is offered no starting path or name.
    QCOMPARE(call.path, QString());
    // Every kind of picture that opens, as far as this Qt reads it.
    QVERIFY2(call.fileTypes.startsWith(QStringLiteral("Image Files |")), qPrintable(call.fileTypes));
    // Everything after the first '|' split at each ';': "Image Files |*.bmp;*.gif" gives "*.bmp"
    // and "*.gif".
    const QStringList patterns = call.fileTypes.section(QLatin1Char('|'), 1).split(QLatin1Char(';'));
    for (const char* pattern : {"*.bmp", "*.gif", "*.jpg", "*.jpeg", "*.png"})
        QVERIFY2(patterns.contains(QLatin1String(pattern)), qPrintable(call.fileTypes));
    // The webp pattern must be offered exactly when this Qt can read webp, so the list follows the
    // readers present rather than a fixed set.
    QCOMPARE(patterns.contains(QStringLiteral("*.webp")), QImageReader::supportedImageFormats().contains("webp"));

    // 300 x 100 squeezed into the 44 x 41 box: the box keeps its size and is covered, red on the left, blue right.
    const PictureSurface& box = editor->screenImage();
    QCOMPARE(QSize(box.width(), box.height()), QSize(44, 41));
    // Squeezing 300 columns into 44 maps the red half to columns 0 to 21 and the blue half to 22
    // to 43. The checks stay at columns 20 and 23, clear of the blended edge between them.
    QCOMPARE(box.GetPixel(0, 0), rgbColour(255, 0, 0));
    QCOMPARE(box.GetPixel(20, 40), rgbColour(255, 0, 0));
    QCOMPARE(box.GetPixel(23, 0), rgbColour(0, 0, 255));
    QCOMPARE(box.GetPixel(43, 40), rgbColour(0, 0, 255));
    // The Picture2 box on screen shows exactly what the screen-image surface holds.
    QCOMPARE(editor->findChild<PictureBox*>(QStringLiteral("Picture2"))->image(), box.Image());
    QVERIFY(m_messages.isEmpty());
}

void TestScreenEditor::openImageCancelledChangesNothing() {
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form4"));
    QVERIFY(editor);
    // The screen image is remembered before the cancelled open, to show it is left as it was.
    const QImage before = editor->screenImage().Image();
    // Scripts a cancel for the next dialog rather than a path.
    m_dialogs.cancel();
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    // The dialog was still asked once; cancelling it must change nothing and say nothing.
    QCOMPARE(m_dialogs.calls().size(), 1);
    QCOMPARE(editor->screenImage().Image(), before);
    QVERIFY(m_messages.isEmpty());
}

void TestScreenEditor::changeScreenBeforeOpeningPastesTheDefaultScreen_data() {
    QTest::addColumn<QString>("window");
    // One data row per editor configuration, named after its window.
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
        // Counts the canvas pixels Change Screen changed from the yellow they started as.
        int written = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x)
                written += canvas.GetPixel(x, y) != kSeeThroughYellow;
        }
        // The whole default screen lands on the left tile; the right tile loses the columns left of its edge.
        const int columns = std::min(w, canvas.width() - tile.destinationX) - std::max(0, -tile.destinationX);
        // Every landing column is written for each of the h rows; any more or fewer changed pixels
        // fails here.
        QCOMPARE(written, columns * h);
        // The first screen column that lands on the canvas: 0 unless the tile starts left of the
        // screen's left edge.
        const int firstColumn = std::max(0, -tile.destinationX);
        for (const QPoint corner :
             {QPoint(firstColumn, 0), QPoint(firstColumn, h - 1), QPoint(w - 1, 0), QPoint(w - 1, h - 1)}) {
            // landing maps a pixel of the default screen to the canvas pixel it is pasted on; each
            // corner there must hold the screen's own colour.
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
    // Two answers are queued in order: the first open reads the red PNG, the second the blue JPEG.
    m_dialogs.answer(writePicture(QStringLiteral("first.png"), uniform({200, 150}, QColor(255, 0, 0))));
    // A JPEG of another size, so the second picture goes through both the decoding loss and a
    // different scaling.
    m_dialogs.answer(writePicture(QStringLiteral("second.jpg"), uniform({64, 48}, QColor(0, 0, 255))));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));

    // Every pixel the screen lands on shows the blue picture; none of the red one is left.
    const QSize screen = editor->config().screenSize;
    for (const TileConfig& tile : editor->config().tiles) {
        const PictureSurface& canvas = *editor->canvas(tile.side);
        // Starts at the first screen column that lands on the canvas, and visits every landing
        // pixel of every tile.
        for (int x = std::max(0, -tile.destinationX); x < screen.width(); ++x) {
            for (int y = 0; y < screen.height(); ++y) {
                const QPoint at = landing(tile, x, y);
                const Colour c = canvas.GetPixel(at.x(), at.y());
                // The bounds leave room for JPEG and scaling to shift the blue a little, while any
                // red left from the first picture would push red over 20.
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
    // Magenta and cyan halves differ from the template, so Change Screen visibly alters the
    // canvas.
    m_dialogs.answer(writePicture(QStringLiteral("picture.png"), halves({80, 60}, Qt::magenta, Qt::cyan)));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    // The screen image is remembered before Change Screen, to show Clear Screen leaves it alone.
    const QImage screen = editor->screenImage().Image();
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    // Makes sure the canvas really changed, so the template seen after Clear Screen is not just
    // the untouched start.
    QVERIFY(editor->canvas(TileSide::Left)->Image() != templateOf(editor, TileSide::Left));

    // Command6 is the Clear Screen button.
    QVERIFY(clickButton(editor, QStringLiteral("Command6")));
    for (TileSide side : {TileSide::Left, TileSide::Right}) {
        if (const PictureSurface* canvas = editor->canvas(side))
            QCOMPARE(canvas->Image(), templateOf(editor, side));
    }
    QCOMPARE(editor->screenImage().Image(), screen); // the screen-image box is not touched

    // A row is chosen after clearing, and the save that follows must write the cleared canvas of
    // that row's tile.
    QVERIFY(clickButton(editor, option));
    const QString saved = m_dir->filePath(QStringLiteral("saved.bmp"));
    m_dialogs.answer(saved);
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    // The tile is taken from the option's name: options ending in "Right" save the right canvas,
    // all others the left.
    const TileSide side = option.endsWith(QLatin1String("Right")) ? TileSide::Right : TileSide::Left;
    // The saved file must equal the template: Save TV writes the cleared canvas, with no trace of
    // the pasted picture.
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
    // The television rows carry "-screen" in their default names; the screen rows do not.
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
    // Plain text, so any file that still read as this would show the save did not replace it.
    old.write("the exported sprite");
    old.close();
    m_dialogs.answer(path);
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));

    QCOMPARE(m_dialogs.calls().size(), 1);
    const ScriptedFileDialogs::Call& call = m_dialogs.calls().first();
    QCOMPARE(call.dialogName, QStringLiteral("CommonDialog1"));
    QVERIFY(call.save);
    // The dialog is offered the bare default name, without a folder.
    QCOMPARE(call.path, defaultName);
    // Both entries of the filter share the pattern; only the chosen entry tells 8 bits from 24.
    QCOMPARE(call.fileTypes, QStringLiteral("BMP (*.bmp)|*.bmp|24-bit BMP (*.bmp)|*.bmp|"));
    // Dialog file types count from 1, so 1 is the first entry, "BMP".
    QCOMPARE(call.fileType, 1); // 8 bits, as the object tool writes, unless the user picks 24
    QCOMPARE(call.defaultExtension, QStringLiteral("bmp"));

    const QImage saved = LoadPicture(path); // replaced without a question
    // The saved picture always has the sprite's size, whichever tile it comes from.
    QCOMPARE(saved.size(), kSpriteSize);
    QCOMPARE(asRgb32(saved), templateOf(editor, rightCanvas ? TileSide::Right : TileSide::Left));
    // With two tiles, the saved file must also differ from the other side's template, so saving
    // the wrong canvas cannot pass.
    if (editor->config().isTwoTile())
        QVERIFY(asRgb32(saved) != templateOf(editor, rightCanvas ? TileSide::Left : TileSide::Right));
    QVERIFY(m_messages.isEmpty());
    // Saving keeps the chosen row selected.
    QVERIFY(editor->findChild<QRadioButton*>(option)->isChecked());
}

void TestScreenEditor::saveTakesTheChosenDepth_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bitsPerPixel");

    // The type column is the 1-based filter entry the user picks; bitsPerPixel is what the file's
    // header must then say.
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
    // Command1 opens the photo, and Command2 pastes it onto the canvas that is then saved.
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));

    // The name has no extension, and the file type picked for it is the row's.
    m_dialogs.answer(m_dir->filePath(QStringLiteral("my sprite")), type);
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    QVERIFY(m_messages.isEmpty());
    // The save is expected under the typed name with ".bmp" added.
    const QString saved = m_dir->filePath(QStringLiteral("my sprite.bmp"));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    // In the BMP format, offset 28 is the low byte of the info header's bit count: 14 bytes of
    // file header plus 14 into the info header.
    QCOMPARE(int(quint8(header.at(28))), bitsPerPixel);

    const QImage canvas = editor->canvas(TileSide::Only)->Image();
    const QImage back = asRgb32(LoadPicture(saved));
    // At 24 bits nothing is reduced: the file reads back equal to the canvas.
    if (bitsPerPixel == 24) {
        QCOMPARE(back, canvas);
        return;
    }
    const QImage base = templateOf(editor, TileSide::Only);
    // At 8 bits, every pixel the canvas still shares with its template must come back exactly as
    // the template has it. Only pixels the photo changed may shift to the nearest colour of the
    // table.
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
    // The current folder is the empty test folder during the click, so a file written by a
    // relative name would show up in its listing.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_dialogs.cancel();
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    // The old folder is restored before the checks, so a failing check further down cannot leave
    // the process working in a folder that is about to be removed.
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(m_dialogs.calls().size(), 1);
    // Cancelling must leave the folder empty.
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
    // A QPointer turns null once the window is deleted, which a plain pointer would not show.
    QPointer<ScreenEditor> editor = showEditor(window);
    QVERIFY(editor);
    m_dialogs.answer(writePicture(QStringLiteral("picture.png"), uniform({50, 50}, Qt::green)));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    // The picked row is not the first one, so reopening with the first row checked shows the
    // choice was discarded.
    QVERIFY(clickButton(editor, QStringLiteral("OptCartoonRight")));

    QVERIFY(clickButton(editor, button)); // no question asked, nothing saved
    // QTRY_VERIFY keeps processing events, up to its timeout, until the window object is gone.
    QTRY_VERIFY(editor.isNull());
    // The form registry no longer lists the window once it is closed.
    QCOMPARE(Forms::loaded(window), nullptr);
    QVERIFY(m_messages.isEmpty());

    // Showing the window again builds it afresh, with templates, the default screen and the first
    // row checked.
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

    // Showing a window that is already open returns the same object instead of a second one.
    QCOMPARE(showEditor(window), editor);
    // Exactly one window of that name is open afterwards.
    QCOMPARE(openWindows(window), 1);
    QCOMPARE(editor->canvas(TileSide::Only)->Image(), work);
    QVERIFY(editor->findChild<QRadioButton*>(QStringLiteral("OptRomance"))->isChecked());
}

// ---- Failures the user is told about ----

void TestScreenEditor::unreadablePictureLeavesTheBoxAndSaysWhy_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // empty: no such file

    QTest::newRow("text with a picture's name") << "holiday.jpg" << QByteArray("these are not the pixels");
    // The length is given, because the bytes hold zero bytes that would end a plain C string
    // early.
    QTest::newRow("truncated bitmap") << "cut.bmp" << QByteArray("BM\x36\x10\0\0\0\0\0\0\x36\0\0\0", 14);
    // An empty content means no file is written, and the scripted path names a file that does not
    // exist.
    QTest::newRow("gone before it was read") << "vanished.gif" << QByteArray();
}

void TestScreenEditor::unreadablePictureLeavesTheBoxAndSaysWhy() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);

    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form4"));
    QVERIFY(editor);
    // A good picture is opened first, so the box holds something other than its default when the
    // unreadable file is tried.
    m_dialogs.answer(writePicture(QStringLiteral("first.png"), uniform({20, 20}, Qt::green)));
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));
    const QImage before = editor->screenImage().Image();

    const QString path = m_dir->filePath(fileName);
    // No file is made for the empty case.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    m_dialogs.answer(path);
    QVERIFY(clickButton(editor, QStringLiteral("Command1")));

    // An unreadable file leaves the box as it was.
    QCOMPARE(editor->screenImage().Image(), before);
    QCOMPARE(m_messages.size(), 1);
    // Exactly one message, and it names the file by the name the user picked.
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
    // Only on Unix, where a file-size limit can make the write fail partway, as a full disk would.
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
    // "exported.bmp" is made a folder with a sub-folder, so a save to that path cannot replace it.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("exported.bmp/inside")));
    const QByteArray oldContent = "the sprite the object tool exported";
    {
        QFile old(m_dir->filePath(QStringLiteral("old.bmp")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // An existing file of known bytes, which a failed save over it must not touch.
        old.write(oldContent);
    }
    // The listing before the save; a failed save may leave no new file behind, such as a
    // half-written temporary.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    m_dialogs.answer(m_dir->filePath(target));

#ifdef Q_OS_UNIX
    // A file may grow to 4 KiB only: the 136 x 384 bitmap cannot be written, as on a full disk.
    rlimit saved{};
    void (*oldHandler)(int) = nullptr;
    if (fileSizeLimited) {
        // The current limit is saved so it can be put back after the click.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Only the soft limit is lowered to 4096 bytes; the hard limit stays, so the saved value
        // can be restored.
        small.rlim_cur = 4096;
        // Under POSIX, going past the limit raises SIGXFSZ, which ends the process by default.
        // Ignoring it makes the write fail with an error the save can report instead.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
#else
    Q_UNUSED(fileSizeLimited);
#endif
    // The limit is in force only around this click, so the fixtures above were written without it.
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
#ifdef Q_OS_UNIX
    if (fileSizeLimited) {
        // The limit and the signal handler are restored before any check, since a failing check
        // returns at once and would leave both in place for the rest of the run.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
#endif

    // A failed save says why once, naming the file the user picked.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(mentioned), qPrintable(m_messages.first()));
    QFile old(m_dir->filePath(QStringLiteral("old.bmp")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old file's content is byte for byte unchanged.
    QCOMPARE(old.readAll(), oldContent);
    // The folder lists exactly what it did before, so nothing new, not even a partial file, is
    // left.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The folder at "exported.bmp" still holds only its sub-folder.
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

    // A picture dropped on the screen box always becomes the screen, whatever its size.
    QTest::newRow("photo on the screen box") << "SS_Form5"
                                             << "Picture2" << QSize(640, 480) << "screen";
    QTest::newRow("photo on the window") << "TS_Form4"
                                         << "Command3" << QSize(640, 480) << "screen";
    // A photo-sized picture on a canvas still goes to the screen; only a picture of the sprite's
    // size becomes the canvas.
    QTest::newRow("photo on a canvas is for the screen") << "TS_Form3"
                                                         << "Picture3" << QSize(640, 480) << "screen";
    QTest::newRow("sprite on the right canvas") << "SS_Form6"
                                                << "Picture3" << kSpriteSize << "Picture3";
    QTest::newRow("sprite on the only canvas") << "TS_Form5"
                                               << "Picture1" << kSpriteSize << "Picture1";
    // A picture of the sprite's size dropped off the canvases becomes the screen.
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
    // The left canvas is remembered to show a picture meant for the screen leaves it alone.
    const QImage left = editor->canvas(TileSide::Left)->Image();
    // A green of 200 rather than 255 shows which picture landed where.
    const QString path = writePicture(QStringLiteral("dropped.bmp"), uniform(pictureSize, QColor(0, 200, 0)));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QWidget* on = editor->findChild<QWidget*>(target);
    QVERIFY(on);
    // The events go to the window, not to the target, at the target's centre in window
    // coordinates, so the window must decide by position where the file landed.
    const QPointF where = on->mapTo(editor, on->rect().center());
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    // The enter event must be accepted, as a real drag only reaches the drop when it is.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &drop);
    QVERIFY(drop.isAccepted());

    const Colour green = rgbColour(0, 200, 0);
    // A screen drop colours the screen box and leaves the left canvas untouched.
    if (becomes == QLatin1String("screen")) {
        QCOMPARE(editor->screenImage().GetPixel(0, 0), green);
        QCOMPARE(editor->canvas(TileSide::Left)->Image(), left);
    } else {
        // Picture3 is the right canvas; any other canvas name is the left or only one.
        const TileSide side = becomes == QLatin1String("Picture3") ? TileSide::Right : TileSide::Left;
        QCOMPARE(editor->canvas(side)->Image(), uniform(kSpriteSize, QColor(0, 200, 0)));
        // The dropped sprite also becomes the canvas's base picture, the one a later Clear Screen
        // returns to.
        QCOMPARE(editor->canvas(side)->basePicture().size(), kSpriteSize);
        // A sprite dropped on a canvas must not reach the screen box.
        QVERIFY(editor->screenImage().GetPixel(0, 0) != green);
    }
    QVERIFY(m_messages.isEmpty());
}

/// A photo dropped on a canvas is decoded as "Open Image" decodes it, at the size the screen needs (a JPEG at a
/// reduced scale), and so gives exactly the same screen.
void TestScreenEditor::photoDroppedOnACanvasAsOpenImage() {
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form3"));
    QVERIFY(editor);
    // A busy pattern, so any difference in decoding or scaling shows in the pixels rather than
    // hiding in flat colour.
    QImage photo(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) & 0xff, (x * y) & 0xff, (x ^ y) & 0xff));
    const QString path = m_dir->filePath(QStringLiteral("photo.jpg"));
    // Saved as JPEG at quality 90, so the picture must be decoded the same way both times to match
    // exactly.
    QVERIFY(photo.save(path, "jpeg", 90));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QWidget* canvas = editor->findChild<QWidget*>(QStringLiteral("Picture3"));
    QVERIFY(canvas);
    const QPointF where = canvas->mapTo(editor, canvas->rect().center());
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &drop);
    QVERIFY(drop.isAccepted());
    const QImage dropped = editor->screenImage().Image();

    // Opening the same file the "Open Image" way must give the very same screen picture as the
    // drop.
    QVERIFY(editor->openPicture(path));
    QCOMPARE(dropped, editor->screenImage().Image());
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
    // The window must be active, so the key click reaches it and its Ctrl+V shortcut.
    QVERIFY(QTest::qWaitForWindowActive(editor));

    const QImage picture = uniform({120, 90}, QColor(255, 128, 0));
    auto* data = new QMimeData; // the clipboard takes it
    if (kind == QLatin1String("image"))
        data->setImageData(picture);
    else
        data->setUrls({QUrl::fromLocalFile(writePicture(QStringLiteral("copied.png"), picture))});
    QApplication::clipboard()->setMimeData(data);

    // Ctrl+V pastes the clipboard into the screen box.
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->screenImage().GetPixel(0, 0), rgbColour(255, 128, 0));
    // A second pixel, away from the corner, must also hold the orange.
    QCOMPARE(editor->screenImage().GetPixel(94, 64), rgbColour(255, 128, 0));
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), templateOf(editor, TileSide::Left)); // not pasted on yet
    // The clipboard is emptied, so no later row pastes this picture.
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
        // Written as an RLE8 bitmap under an exported sprite's name, as the object tool writes
        // them.
        file.write(rle8Bitmap(sprite));
    }

    auto* canvas = editor->findChild<PictureBox*>(QStringLiteral("Picture1"));
    // The canvas's tool tip mentions the menu entry, so a user can find it.
    QVERIFY(canvas->toolTip().contains(QStringLiteral("Use Exported Sprite")));
    QAction* useExported = canvas->findChild<QAction*>(QStringLiteral("UseExportedSprite"));
    QAction* useBuiltIn = canvas->findChild<QAction*>(QStringLiteral("UseBuiltInSprite"));
    QVERIFY(useExported && useBuiltIn);
    // With this policy the context menu is built from the widget's own actions, found here by
    // object name.
    QCOMPARE(canvas->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(useExported->text(), QStringLiteral("Use Exported Sprite\u2026"));
    // "Use Built-in Sprite" is off while the built-in sprite is already shown.
    QVERIFY(!useBuiltIn->isEnabled());

    m_dialogs.answer(path);
    // The action asks a file dialog, answered with the exported sprite's path.
    useExported->trigger();
    QCOMPARE(m_dialogs.calls().size(), 1);
    // The offered file types include bitmaps.
    QVERIFY(m_dialogs.calls().first().fileTypes.contains(QStringLiteral("*.bmp")));
    QVERIFY(m_messages.isEmpty());
    const QImage own = asRgb32(sprite);
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), own);
    QCOMPARE(canvas->image(), own);
    QCOMPARE(editor->canvas(TileSide::Right)->Image(), templateOf(editor, TileSide::Right)); // the other tile stays
    // With the exported sprite in use, going back to the built-in one becomes possible.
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

    // Going back puts the template on the canvas again and switches the action off.
    useBuiltIn->trigger();
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), templateOf(editor, TileSide::Left));
    QVERIFY(!useBuiltIn->isEnabled());
}

void TestScreenEditor::exportedSpriteOfTheWrongSizeIsRefused() {
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form4"));
    QVERIFY(editor);
    // One row short of the sprite's 136 by 384 pixels.
    const QString path = writePicture(QStringLiteral("not-quite.bmp"), ownSprite({136, 383}));
    auto* canvas = editor->findChild<PictureBox*>(QStringLiteral("Picture1"));
    m_dialogs.answer(path);
    canvas->findChild<QAction*>(QStringLiteral("UseExportedSprite"))->trigger();

    // A sprite of the wrong size is refused, and the canvas keeps its template.
    QCOMPARE(editor->canvas(TileSide::Only)->Image(), templateOf(editor, TileSide::Only));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QStringLiteral("not-quite.bmp")), qPrintable(m_messages.first()));
    // The message names the file and the size a sprite must have.
    QVERIFY2(m_messages.first().contains(QStringLiteral("136 \u00d7 384")), qPrintable(m_messages.first()));
    // Nothing was taken, so there is no exported sprite to go back from.
    QVERIFY(!canvas->findChild<QAction*>(QStringLiteral("UseBuiltInSprite"))->isEnabled());
}

// ---- The export folder ----

namespace {

// Returns an empty array when the file cannot be opened, so a comparison with non-empty bytes
// fails.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another exported sprite: the same shape as ownSprite(), in other colours.
QImage otherSprite() {
    // Replacing the colour table keeps every pixel's index, so the shape stays while each index
    // shows another colour.
    QImage sprite = ownSprite();
    sprite.setColorTable({qRgb(255, 255, 0), qRgb(128, 0, 0), qRgb(0, 0, 200)});
    return sprite;
}

// Returns a new QMimeData the caller owns; the caller keeps it in a unique_ptr.
QMimeData* folderDrop(const QString& folder) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(folder)});
    return data;
}

} // namespace

void TestScreenEditor::exportFolderFindsEachRowsFiles() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form3"));
    QVERIFY(editor);
    // The object tool's names in other letter cases, at the top and in sub-folders, RLE8 and uncompressed.
    const QString export_ = m_dir->filePath(QStringLiteral("export"));
    // The upper-case "LEFT" tests that matching ignores letter case.
    const QString top = writeFile(QStringLiteral("export/LEFT-news_large_front_p.bmp"), rle8Bitmap(ownSprite()));
    // A sub-folder, an upper-case extension and an uncompressed 24-bit bitmap: a file unlike the
    // other two in every way that matching must ignore.
    const QString nested = writeFile(QStringLiteral("export/zoom/left-News_large_front_p.BMP"),
                                     encodeBitmap(asRgb32(otherSprite()), BitmapDepth::Rgb24));
    const QString right =
        writeFile(QStringLiteral("export/right/right-News_large_front_p.bmp"), rle8Bitmap(otherSprite()));

    const std::unique_ptr<QMimeData> dropped(folderDrop(export_));
    // Dropping a folder on the window attaches it as the export folder.
    QVERIFY(editor->dropFiles(*dropped, QPoint(5, 5)));
    QVERIFY(editor->exportFolder());
    // The root is kept as the cleaned path of the dropped folder.
    QCOMPARE(editor->exportFolder()->root(), QDir::cleanPath(export_));
    QVERIFY(m_messages.isEmpty());

    const std::size_t newsLeft = rowIndex(editor, "OptNewsLeft");
    const std::size_t newsRight = rowIndex(editor, "OptNewsRight");
    const std::size_t actionLeft = rowIndex(editor, "OptActionLeft");
    // The file at the top comes before the one in a sub-folder.
    QCOMPARE(foundFiles(editor, newsLeft), QStringList({top, nested}));
    QCOMPARE(foundFiles(editor, newsRight), QStringList({right}));
    QVERIFY(foundFiles(editor, actionLeft).isEmpty());
    // The note gives the count and where each file lies, "top" for the root of the folder.
    QCOMPARE(noteShown(editor, newsLeft), QStringLiteral("2 files (top, zoom)"));
    QCOMPARE(noteShown(editor, newsRight), QStringLiteral("1 file (right)"));
    QCOMPARE(noteShown(editor, actionLeft), QStringLiteral("none found"));

    // Each canvas shows the found sprite of the selected channel; a channel without files keeps the built-in one.
    QVERIFY(clickButton(editor, QStringLiteral("OptNewsLeft")));
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), asRgb32(ownSprite()));
    QCOMPARE(editor->canvas(TileSide::Right)->Image(), asRgb32(otherSprite()));
    // What was pasted is pasted again on the next channel's sprite.
    QVERIFY(editor->openPicture(writePicture(QStringLiteral("red.png"), uniform(QSize(200, 150), Qt::red))));
    editor->pasteScreen();
    const QImage pastedOnNews = editor->canvas(TileSide::Left)->Image();
    // Action has no exported file, so its canvas is its template with the same screen pasted
    // again.
    QVERIFY(clickButton(editor, QStringLiteral("OptActionLeft")));
    // The expected canvas is built independently, by pasting the screen onto the template with the
    // same tile's placement.
    PictureSurface expected(templateOf(editor, TileSide::Left));
    pasteOntoTile(*editor->config().tile(TileSide::Left), editor->screenImage(), expected);
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), expected.Image());
    QVERIFY(clickButton(editor, QStringLiteral("OptNewsLeft")));
    // Going back to News gives the very canvas it had before.
    QCOMPARE(editor->canvas(TileSide::Left)->Image(), pastedOnNews);
}

void TestScreenEditor::saveTvWritesEveryFoundFileKeepingOriginals() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form4"));
    QVERIFY(editor);
    const QByteArray firstOriginal = rle8Bitmap(ownSprite());
    const QByteArray secondOriginal = rle8Bitmap(otherSprite());
    // Two files for News, one at the root and one nested, in different letter cases.
    const QString first = writeFile(QStringLiteral("export/News_large_front_p.bmp"), firstOriginal);
    const QString second = writeFile(QStringLiteral("export/a/b/news_LARGE_front_p.bmp"), secondOriginal);
    // A file for another channel, which saving News must not touch.
    const QString untouched = writeFile(QStringLiteral("export/Sports_large_front_p.bmp"), rle8Bitmap(ownSprite()));
    QVERIFY(editor->attachExportFolder(m_dir->filePath(QStringLiteral("export"))));
    QVERIFY(clickButton(editor, QStringLiteral("OptNews")));
    QVERIFY(editor->openPicture(writePicture(QStringLiteral("red.png"), uniform(QSize(40, 40), Qt::red))));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));

    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    // With found files, Save TV writes them directly and asks no dialog.
    QVERIFY(m_dialogs.calls().isEmpty()); // no dialog
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    // What was written is said in one line under the button.
    QVERIFY2(QToolTip::text().contains(QStringLiteral("2 files")), qPrintable(QToolTip::text()));
    // The tool tip names the nested file by its path inside the folder, with the platform's
    // separators.
    QVERIFY(QToolTip::text().contains(QDir::toNativeSeparators(QStringLiteral("a/b/news_LARGE_front_p.bmp"))));
    const std::size_t news = rowIndex(editor, "OptNews");
    const QString savedNote = noteShown(editor, news); // with the check mark where the note's font has one
    // Either form is accepted, since the check mark is shown only where the note's font has one.
    QVERIFY2(savedNote.startsWith(QStringLiteral("\u2713 saved: ")) || savedNote.startsWith(QStringLiteral("saved: ")),
             qPrintable(savedNote));
    // The Sports note does not say "saved", since none of its files was written.
    QVERIFY(!noteShown(editor, rowIndex(editor, "OptSports")).contains(QStringLiteral("saved")));

    // Each file got the picture on its own pixels: the same screen, each its own body.
    const QImage firstSaved = asRgb32(LoadPicture(first));
    const QImage secondSaved = asRgb32(LoadPicture(second));
    QCOMPARE(firstSaved, editor->canvas(TileSide::Only)->Image());
    // A screen pixel well inside the screen, mapped to where it lands on the sprite.
    const QPoint onScreen = landing(*editor->config().tile(TileSide::Only), 7, 7);
    QCOMPARE(firstSaved.pixel(onScreen), qRgb(255, 0, 0));
    QCOMPARE(secondSaved.pixel(onScreen), qRgb(255, 0, 0));
    // A pixel of the body, off the screen, keeps each file's own colour, so each file was painted
    // on its own pixels.
    QCOMPARE(firstSaved.pixel(15, 110), qRgb(0, 0, 128));
    QCOMPARE(secondSaved.pixel(15, 110), qRgb(128, 0, 0));
    // The originals are kept under the export folder, at the same relative paths as the files they
    // came from.
    const QString originals = m_dir->filePath(QStringLiteral("export/tellura-originals/"));
    QCOMPARE(fileBytes(originals + QStringLiteral("News_large_front_p.bmp")), firstOriginal);
    QCOMPARE(fileBytes(originals + QStringLiteral("a/b/news_LARGE_front_p.bmp")), secondOriginal);
    // Only files that were written get an original kept.
    QVERIFY(!QFileInfo::exists(originals + QStringLiteral("Sports_large_front_p.bmp")));
    QCOMPARE(fileBytes(untouched), rle8Bitmap(ownSprite()));

    // Saving again keeps the first originals, not the files Tellura! wrote.
    QVERIFY(clickButton(editor, QStringLiteral("Command6")));
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    QCOMPARE(asRgb32(LoadPicture(first)), asRgb32(ownSprite()));
    // The original kept the first time stays; saving again does not replace it with the file that
    // was written.
    QCOMPARE(fileBytes(originals + QStringLiteral("News_large_front_p.bmp")), firstOriginal);

    // A channel with no file found falls back to the save dialog.
    QVERIFY(clickButton(editor, QStringLiteral("OptHorror")));
    m_dialogs.answer(m_dir->filePath(QStringLiteral("horror.bmp")));
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    // Exactly one dialog: the earlier saves into the folder asked none.
    QCOMPARE(m_dialogs.calls().size(), 1);
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("horror.bmp"))));
}

void TestScreenEditor::saveTvIntoTheFolderIsAllOrNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // The reason column is what the message must say; the fault column picks which file is broken.
    QTest::newRow("read-only file") << "read-only"
                                    << "read-only";
    QTest::newRow("wrong-size file") << "wrong size"
                                     << "136 \u00d7 300 pixels";
}

void TestScreenEditor::saveTvIntoTheFolderIsAllOrNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form4"));
    QVERIFY(editor);
    const QByteArray good = rle8Bitmap(ownSprite());
    const QString first = writeFile(QStringLiteral("export/a/Action-screen_large_front_p.bmp"), good);
    // The second file is either the wrong size or a good sprite made read-only.
    const QByteArray badBytes = fault == QLatin1String("wrong size") ? rle8Bitmap(ownSprite(QSize(136, 300))) : good;
    const QString bad = writeFile(QStringLiteral("export/b/Action-screen_large_front_p.bmp"), badBytes);
    // Read-only for its owner, so a write to it fails.
    if (fault == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(bad, QFile::ReadOwner | QFile::ReadUser));
    QVERIFY(editor->attachExportFolder(m_dir->filePath(QStringLiteral("export"))));
    QVERIFY(clickButton(editor, QStringLiteral("OptAction")));
    // Attaching the folder may leave messages of its own; only the save's message is counted.
    m_messages.clear();
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));

    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    // The save fails as a whole, with one message giving the reason and naming the file.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(reason), qPrintable(m_messages.first()));
    QVERIFY2(m_messages.first().contains(QStringLiteral("Action-screen_large_front_p.bmp")),
             qPrintable(m_messages.first()));
    // The good file keeps its bytes although it could have been written, so nothing is written
    // unless every found file can be.
    QCOMPARE(fileBytes(first), good);
    QCOMPARE(fileBytes(bad), badBytes);
    // No original was kept for the good file either.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("export/tellura-originals/a"))));
    // The note does not claim a save.
    QVERIFY(!noteShown(editor, rowIndex(editor, "OptAction")).contains(QStringLiteral("saved")));
}

void TestScreenEditor::exportFolderControlAttachesChangesAndDetaches() {
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form3"));
    QVERIFY(editor);
    QPushButton* folderButton = editor->button(EditorCommand::ExportFolder);
    // The caption before attaching, to show it changes and comes back.
    const QString caption = folderButton->text();
    // A folder name with a space.
    const QString folder = m_dir->filePath(QStringLiteral("My Export"));
    QVERIFY(QDir().mkpath(folder));

    m_dialogs.answer(folder);
    QVERIFY(clickButton(editor, QStringLiteral("ExportFolder")));
    QCOMPARE(m_dialogs.calls().size(), 1);
    // The dialog asked for a folder, not a file.
    QVERIFY(m_dialogs.calls().first().folder);
    QCOMPARE(editor->exportFolder()->root(), QDir::cleanPath(folder));
    // With a folder attached, the button's caption changes, its tool tip names the folder, and it
    // gains a menu.
    QVERIFY(folderButton->text() != caption);
    QVERIFY(folderButton->toolTip().contains(QDir::toNativeSeparators(folder)));
    QVERIFY(folderButton->menu());
    // The new folder is empty, so the first row finds nothing.
    QCOMPARE(noteShown(editor, 0), QStringLiteral("none found"));

    // Not a folder: refused with a message, the attached folder stays.
    QVERIFY(!editor->attachExportFolder(m_dir->filePath(QStringLiteral("nothing-here"))));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(editor->exportFolder()->root(), QDir::cleanPath(folder));

    // Detaching puts the button back as it was and the notes back to their save-table text.
    editor->detachExportFolder();
    QVERIFY(!editor->exportFolder());
    QCOMPARE(folderButton->text(), caption);
    QVERIFY(!folderButton->menu());
    QCOMPARE(noteShown(editor, 0), toQString(editor->config().saveTable[0].spriteNote));
}

void TestScreenEditor::dialogSaveOverAnExportedSpriteKeepsItsOriginal() {
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form5"));
    QVERIFY(editor);
    const QByteArray original = rle8Bitmap(ownSprite());
    const QString exported = writeFile(QStringLiteral("out/Action-screen_large_front_p.bmp"), original);
    // The original is expected under the exported file's own folder.
    const QString kept = m_dir->filePath(QStringLiteral("out/tellura-originals/Action-screen_large_front_p.bmp"));
    const QString other = writePicture(QStringLiteral("photo.bmp"), uniform(QSize(10, 10), Qt::blue));

    m_dialogs.answer(exported);
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    // Saving through the dialog over an exported sprite writes the canvas and keeps the old file.
    QCOMPARE(asRgb32(LoadPicture(exported)), editor->canvas(TileSide::Only)->Image());
    QCOMPARE(fileBytes(kept), original);
    m_dialogs.answer(exported);
    // A second save over the same file leaves the original kept the first time unchanged.
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    QCOMPARE(fileBytes(kept), original);

    // A file that is not a television sprite is replaced as before, with nothing kept.
    m_dialogs.answer(other);
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    // Saving over a plain picture keeps no original, so no originals folder appears next to it.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("tellura-originals"))));
    QVERIFY(m_messages.isEmpty());
}

void TestScreenEditor::previewFollowsTheCanvases() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form6"));
    QVERIFY(editor);
    // The Preview button opens the preview.
    QVERIFY(clickButton(editor, QStringLiteral("Preview")));
    auto* preview = editor->findChild<QWidget*>(QStringLiteral("PreviewWindow"));
    // The preview is a child of the editor, yet a window of its own, and it is shown.
    QVERIFY(preview && preview->isVisible() && preview->isWindow());
    // Reads the preview's picture each time it is called, so a change made after it was opened
    // shows.
    const auto shown = [preview] { return preview->findChild<PictureBox*>()->image(); };
    // The preview is the canvases as the game draws them.
    const auto expected = [editor] {
        // The expected preview is drawn from the canvases as they are now, each with its base
        // picture.
        std::vector<TileSprite> tiles;
        for (const TileConfig& tile : editor->config().tiles) {
            const PictureSurface* canvas = editor->canvas(tile.side);
            tiles.push_back({tile.side, canvas->Image(), canvas->basePicture()});
        }
        return previewPicture(editor->config(), tiles);
    };
    const QImage before = shown();
    QCOMPARE(before, expected());

    QVERIFY(editor->openPicture(writePicture(QStringLiteral("red.png"), uniform(QSize(99, 68), Qt::red))));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    // Pasting changes the preview, and it matches the newly drawn picture.
    QVERIFY(shown() != before);
    QCOMPARE(shown(), expected());
    QVERIFY(clickButton(editor, QStringLiteral("Command6")));
    // Clear Screen returns the preview to exactly what it showed at first.
    QCOMPARE(shown(), before);
}

void TestScreenEditor::spriteNotesOfAColumnLookAlike_data() {
    QTest::addColumn<QString>("window");
    for (const EditorConfig& config : allEditorConfigs())
        QTest::newRow(config.windowName.data()) << toQString(config.windowName);
}

void TestScreenEditor::spriteNotesOfAColumnLookAlike() {
    QFETCH(QString, window);
    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    // The notes ("sprite…"), the leaders ("---- Action") and the bold channel names each form columns; a column's
    // labels share one font, so their letters have one width and the channel names line up.
    QHash<QString, QFont> columns;
    const auto labels = editor->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        const QString text = label->text();
        QString column;
        // Labels are sorted into three kinds by their text and weight; any other label is skipped.
        if (text.startsWith(QStringLiteral("sprite")))
            column = QStringLiteral("notes");
        else if (text.startsWith(QStringLiteral("----")))
            column = QStringLiteral("leaders");
        else if (label->font().bold() && label->parentWidget() != editor)
            column = QStringLiteral("channel names");
        else
            continue;
        // The column's key adds the label's left edge in window coordinates, so labels of one kind
        // in different columns are kept apart, as in "notes256".
        column += QString::number(label->mapTo(editor, QPoint(0, 0)).x());
        // The first label of a column sets the font the others must match.
        if (!columns.contains(column))
            columns.insert(column, label->font());
        // Only the stretch is compared, the value that sets how wide each letter is.
        QVERIFY2(columns.value(column).stretch() == label->font().stretch(),
                 qPrintable(column + QStringLiteral(": ") + text));
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(text)); // and each still reads in full
    }
    // At least two columns must have been found, so the check cannot pass on a window with no such
    // labels.
    QVERIFY(columns.size() >= 2);
}

void TestScreenEditor::pictureBoxesAreNamed_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("one tile") << "SS_Form4";
    QTest::newRow("two tiles") << "TS_Form3";
}

void TestScreenEditor::pictureBoxesAreNamed() {
    QFETCH(QString, window);
    ScreenEditor* editor = showEditor(window);
    QVERIFY(editor);
    const auto boxes = editor->findChildren<PictureBox*>();
    QStringList names;
    for (const PictureBox* box : boxes) {
        // Every picture box has an accessible name and description.
        QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
        QVERIFY2(!box->accessibleDescription().isEmpty(), qPrintable(box->objectName()));
        names << box->accessibleName();
        // The canvases take the keyboard, so that their menu can be reached without a mouse.
        if (box->objectName() != QLatin1String("Picture2"))
            QVERIFY(box->focusPolicy() & Qt::TabFocus);
    }
    names.removeDuplicates();
    // Duplicate names are removed before counting, so any two boxes with one name fail here.
    QCOMPARE(names.size(), boxes.size()); // each one told apart from the others
}

void TestScreenEditor::canvasMenuOpensFromTheKeyboard() {
#ifdef Q_OS_WIN
    QSKIP("Windows itself turns Shift+F10 into the context menu");
#endif
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form3"));
    QVERIFY(QTest::qWaitForWindowActive(editor));
    auto* canvas = editor->findChild<PictureBox*>(QStringLiteral("Picture3"));
    QVERIFY(canvas);
    // The canvas gets the focus, as tabbing to it would give it.
    canvas->setFocus(Qt::TabFocusReason);
    QStringList shown;
    // The zero timer fires once control reaches an event loop, which the open menu's own loop
    // provides. It reads the menu's entries and closes it, so the key click can return.
    QTimer::singleShot(0, this, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions())
                shown << action->text();
            menu->close();
        }
    });
    // Shift+F10 is the keyboard's way to ask for the context menu.
    QTest::keyClick(canvas, Qt::Key_F10, Qt::ShiftModifier);
    // The menu shows both entries in this order.
    QCOMPARE(shown, QStringList({QStringLiteral("Use Exported Sprite\u2026"), QStringLiteral("Use Built-in Sprite")}));
}

void TestScreenEditor::framingShowsThePartItPromises_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QRgb>("left");   // the box's middle row: its first pixel,
    QTest::addColumn<QRgb>("centre"); // its middle pixel,
    QTest::addColumn<QRgb>("right");  // and its last pixel
    QTest::addColumn<QRgb>("top");    // the middle column's first pixel
    // A 3:1 picture of red, green and blue bands on the square Cheap screen.
    QTest::newRow("squeeze: all three bands, squashed")
        << "FramingSqueeze" << qRgb(255, 0, 0) << qRgb(0, 255, 0) << qRgb(0, 0, 255) << qRgb(0, 255, 0);
    // Fill scales the height of 100 to 15, making the picture 45 wide, and shows its middle 15
    // columns, columns 15 to 29, which are exactly the green band.
    QTest::newRow("fill: the middle of the picture")
        << "FramingFill" << qRgb(0, 255, 0) << qRgb(0, 255, 0) << qRgb(0, 255, 0) << qRgb(0, 255, 0);
    // Fit scales the width of 300 to 15, making the picture 5 high and centred, with black rows 0
    // to 4 and 10 to 14 around it.
    QTest::newRow("fit: the whole picture between black bands")
        << "FramingFit" << qRgb(255, 0, 0) << qRgb(0, 255, 0) << qRgb(0, 0, 255) << qRgb(0, 0, 0);
}

void TestScreenEditor::framingShowsThePartItPromises() {
    QFETCH(QString, button);
    QFETCH(QRgb, left);
    QFETCH(QRgb, centre);
    QFETCH(QRgb, right);
    QFETCH(QRgb, top);
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form4"));
    QVERIFY(editor);
    const QString path = writePicture(QStringLiteral("bands.png"), thirds({300, 100}));
    // Opening a picture squeezes it, the framing that is selected by default.
    QVERIFY(editor->openPicture(path));
    // The squeezed box is remembered, to compare with after going back to squeeze.
    const QImage squeezed = editor->screenImage().Image();
    QVERIFY(clickButton(editor, button));

    const QImage box = editor->screenImage().Image();
    // The box keeps its size, whatever the framing.
    QCOMPARE(box.size(), QSize(15, 15));
    QVERIFY2(alike(box.pixel(0, 7), left), qPrintable(QString::number(box.pixel(0, 7), 16)));
    QVERIFY2(alike(box.pixel(7, 7), centre), qPrintable(QString::number(box.pixel(7, 7), 16)));
    QVERIFY2(alike(box.pixel(14, 7), right), qPrintable(QString::number(box.pixel(14, 7), 16)));
    QCOMPARE(box.pixel(7, 0) == qRgb(0, 0, 0), top == qRgb(0, 0, 0)); // the bands are black to the bit
    QVERIFY2(alike(box.pixel(7, 0), top), qPrintable(QString::number(box.pixel(7, 0), 16)));
    // The box shows what Change Screen pastes.
    QCOMPARE(editor->findChild<PictureBox*>(QStringLiteral("Picture2"))->image(), box);
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    // The expected canvas pastes the framed box onto the template, as Change Screen must.
    PictureSurface expected(templateOf(editor, TileSide::Only));
    pasteOntoTile(*editor->config().tile(TileSide::Only), editor->screenImage(), expected);
    QCOMPARE(editor->canvas(TileSide::Only)->Image(), expected.Image());

    // Back to squeeze: the box is exactly as "Open Image" first squeezed it.
    QVERIFY(clickButton(editor, QStringLiteral("FramingSqueeze")));
    QCOMPARE(editor->screenImage().Image(), squeezed);
    QVERIFY(m_messages.isEmpty());
}

void TestScreenEditor::fillCutFollowsTheMouseAndZooms() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form4"));
    QVERIFY(editor);
    QVERIFY(editor->openPicture(writePicture(QStringLiteral("bands.png"), thirds({300, 100}))));
    auto* box = editor->findChild<PictureBox*>(QStringLiteral("Picture2"));
    QVERIFY(!box->isPannable()); // squeeze shows the whole picture: nothing to move
    QVERIFY(clickButton(editor, QStringLiteral("FramingFill")));
    QVERIFY(box->isPannable());
    // Reads the box's middle pixel each time it is called, as the framing changes.
    const auto centreIs = [editor](QRgb colour) { return alike(editor->screenImage().Image().pixel(7, 7), colour); };
    QVERIFY(centreIs(qRgb(0, 255, 0)));

    // Dragging the picture to the right brings its left end into view, and it stops at the picture's edge.
    const QPoint middle = box->contentsRect().center();
    QTest::mousePress(box, Qt::LeftButton, {}, middle);
    QTest::mouseMove(box, middle + QPoint(3, 0));
    // One move of 3 pixels to the right already moves the cut left of the picture's middle at 0.5.
    const double afterOneMove = editor->framing().focus.x();
    QVERIFY(afterOneMove < 0.5);
    QTest::mouseMove(box, middle + QPoint(20, 0)); // the drag goes on
    QVERIFY(editor->framing().focus.x() < afterOneMove);
    QTest::mouseRelease(box, Qt::LeftButton, {}, middle + QPoint(20, 0));
    QVERIFY(centreIs(qRgb(255, 0, 0)));
    // The cut covers 15 of the 45 columns the picture is wide after scaling, a third of it. Its
    // centre cannot go left of half of that, 1/6.
    QCOMPARE(editor->framing().focus.x(), 1.0 / 6);
    // The arrow keys move it a pixel of the box at a time, + zooms in; the cut stays inside the picture. The box
    // takes the keyboard while there is a cut to move.
    QVERIFY(box->focusPolicy() & Qt::TabFocus);
    box->setFocus();
    // The cut's centre can move between 1/6 and 5/6, 30 box pixels, so 40 presses take it to the
    // right end with the blue band in the middle.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(box, Qt::Key_Left);
    QVERIFY(centreIs(qRgb(0, 0, 255)));
    QTest::keyClick(box, Qt::Key_Plus);
    QVERIFY(editor->framing().zoom > 1);
    QCOMPARE(editor->framing().focus.x(), 5.0 / 6); // closer around the middle of what was shown
    QTest::keyClick(box, Qt::Key_Minus);
    // Zooming out again returns the zoom to exactly 1.
    QCOMPARE(editor->framing().zoom, 1.0);

    // The composer, given the same framing, paints the same sprite.
    const FramingChoice framing = editor->framing();
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    const SaveTarget& row = editor->config().saveTable.front();
    // The editor's canvas after Change Screen must equal what composeSprite paints from the same
    // file and framing.
    QCOMPARE(editor->canvas(TileSide::Only)->Image(),
             composeSprite(editor->config(), row, m_dir->filePath(QStringLiteral("bands.png")), nullptr, framing));
}

void TestScreenEditor::framingButtonsAreOneGroup() {
    ScreenEditor* editor = showEditor(QStringLiteral("TS_Form3"));
    QVERIFY(editor);
    QPushButton* squeeze = editor->button(EditorCommand::FramingSqueeze);
    QPushButton* fill = editor->button(EditorCommand::FramingFill);
    QPushButton* fit = editor->button(EditorCommand::FramingFit);
    // Squeeze is the framing checked at first.
    QVERIFY(squeeze->isChecked() && !fill->isChecked() && !fit->isChecked());
    // Without captions in this window, each still says what it does.
    for (QPushButton* button : {squeeze, fill, fit}) {
        // Each button has an icon, an accessible name starting "Framing: ", a tool tip and
        // keyboard focus.
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->accessibleName().startsWith(QStringLiteral("Framing: ")));
        QVERIFY(!button->toolTip().isEmpty());
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }
    QVERIFY(clickButton(editor, QStringLiteral("FramingFit")));
    QVERIFY(!squeeze->isChecked() && !fill->isChecked() && fit->isChecked());
    // Clicking the checked button again leaves it checked, so one framing is always chosen.
    QVERIFY(clickButton(editor, QStringLiteral("FramingFit"))); // pressing it again keeps it
    QVERIFY(fit->isChecked());
    // The editor's framing follows the button.
    QCOMPARE(editor->framing().mode, Framing::Fit);
    // The radio buttons of the channels are not part of this group.
    QVERIFY(editor->findChild<QRadioButton*>(QStringLiteral("OptActionLeft"))->isChecked());
}

void TestScreenEditor::everyZoomOfTheDescribedSpriteIsSaved() {
    ScreenEditor* editor = showEditor(QStringLiteral("SS_Form4"));
    QVERIFY(editor);
    // An export with "All Zooms": News in three zooms and two views, each in its sub-folder; and a stray copy of the
    // large file from an older export.
    ExportSprite news{QStringLiteral("News"), {}};
    for (int zoom = 0; zoom < 3; ++zoom) {
        for (const char* view : {"front", "back"}) {
            // Three zooms, each with a front view, numbered 0, and a back view, numbered 2, under
            // paths with backslashes as the export's description writes them.
            news.frames.push_back(
                exportFrame(zoom, view == QLatin1String("front") ? 0 : 2,
                            QStringLiteral("News\\News_%1_%2_p.bmp").arg(zoomWord(zoom), QLatin1String(view))));
        }
    }
    const QString export_ = m_dir->filePath(QStringLiteral("export"));
    // writeExport returns a non-empty result when it wrote the export.
    QVERIFY(!writeExport(export_, QStringLiteral("MyTV"), {news}).isEmpty());
    // A stray copy of the large front file in another folder, which must stay untouched.
    const QString stray = writeFile(QStringLiteral("export/old/News_large_front_p.bmp"), rle8Bitmap(ownSprite()));
    const QByteArray strayBefore = fileBytes(stray);
    // A back view, which must also stay as it was.
    const QByteArray backBefore = fileBytes(export_ + QStringLiteral("/News/News_medium_back_p.bmp"));

    QVERIFY(editor->attachExportFolder(export_));
    QVERIFY(clickButton(editor, QStringLiteral("OptNews")));
    // The note names the export and lists the three zooms found.
    QCOMPARE(noteShown(editor, rowIndex(editor, "OptNews")), QStringLiteral("MyTV: large, medium, small"));
    const QString picture = writePicture(QStringLiteral("red.png"), uniform(QSize(40, 40), Qt::red));
    QVERIFY(editor->openPicture(picture));
    QVERIFY(clickButton(editor, QStringLiteral("Command2")));
    QVERIFY(clickButton(editor, QStringLiteral("Command3")));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    // Only the three front views are saved; the back views and the stray copy are not.
    QVERIFY2(QToolTip::text().startsWith(QStringLiteral("Saved 3 files")), qPrintable(QToolTip::text()));

    // Each zoom is the picture on that frame's own exported pixels, exactly as the composer paints it; the rest of
    // the tree is untouched and every original is kept.
    const SpriteComposer composer(editor->config(), picture);
    const SaveTarget& row = editor->config().saveTable[rowIndex(editor, "OptNews")];
    for (int zoom = 0; zoom < 3; ++zoom) {
        const QString name = QStringLiteral("News/News_%1_front_p.bmp").arg(zoomWord(zoom));
        const QImage exported = asRgb32(ownSpriteAtZoom(zoom));
        const QImage saved = asRgb32(LoadPicture(export_ + QLatin1Char('/') + name));
        // Each zoom is the picture composed on that frame's own exported pixels.
        QCOMPARE(saved, composer.compose(row, &exported, zoom));
        QVERIFY(saved != exported);
        // Each saved file's original is kept at the same path under the originals folder.
        QVERIFY(QFileInfo::exists(export_ + QStringLiteral("/tellura-originals/") + name));
        // The screen's middle, at that zoom, shows the picture.
        const Face screen = screenFace(*editor->config().tile(TileSide::Only), editor->config().screenSize)
                                .scaled(1.0 / zoomFactor(zoom));
        const QPointF middle = screen.at(0.5, 0.5);
        QCOMPARE(saved.pixel(int(middle.x()), int(middle.y())), qRgb(255, 0, 0));
    }
    // The stray copy and the back view are byte for byte as before.
    QCOMPARE(fileBytes(stray), strayBefore);
    QCOMPARE(fileBytes(export_ + QStringLiteral("/News/News_medium_back_p.bmp")), backBefore);
}

// Creates the application object and runs every test slot of TestScreenEditor.
QTEST_MAIN(TestScreenEditor)
#include "tst_screeneditor.moc"
