// The window that puts a picture on any face of any exported object: opening an export and choosing a sprite and view,
// the face's handles, arrow keys and number fields, framing, saving every zoom all or nothing, the faces kept in the
// export folder, and a single sprite saved through the dialog.

#include "TestExports.h"
#include "WindowChecks.h"

#include "ExportFolder.h"
#include "FaceEditor.h"
#include "FaceSampler.h"
#include "FacesFile.h"
#include "Messages.h"
#include "PictureBox.h"
#include "PictureFiles.h"
#include "Preview.h"
#include "ScriptedFileDialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace tellura;
using namespace tellura::testing;

namespace {

// One flat colour over the whole picture, in RGB32, so every pixel drawn from it has the same
// known value.
QImage uniform(QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Left half red, right half blue: which part of it reaches the face shows how it is framed.
QImage halves(QSize size) {
    QImage picture = uniform(size, Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    return picture;
}

// An exported sprite of any size: see-through yellow, with a dark-blue board whose middle is green.
QImage boardSprite(QSize size) {
    QImage sprite(size, QImage::Format_Indexed8);
    sprite.setColorTable({qRgb(255, 255, 0), qRgb(0, 0, 128), qRgb(0, 160, 0)});
    sprite.fill(0);
    for (int y = size.height() / 8; y < size.height() * 7 / 8; ++y)
        for (int x = size.width() / 8; x < size.width() * 7 / 8; ++x)
            sprite.setPixel(x, y, x > size.width() / 4 && x < size.width() * 3 / 4 ? 2 : 1);
    return sprite;
}

// Sprites are 8-bit and shown frames RGB32, so comparisons convert both sides first and compare
// pixel colours, not formats.
QImage rgb32(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and every byte was written. A short write counts as a failure.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sprite coordinates times the editor's frame zoom, rounded to the nearest canvas pixel by
// toPoint. At zoom 2, (28.3, 84) becomes (57, 168).
QPoint screenPoint(const FaceEditor* editor, QPointF spritePoint) {
    return (spritePoint * editor->frameZoom()).toPoint();
}

// TopLeft and Move both fall through to the top-left corner, so a moved face is measured by where
// its top-left corner went.
QPointF handlePointOf(const Face& face, FaceHandle handle) {
    switch (handle) {
    case FaceHandle::TopRight:
        return face.topRight;
    case FaceHandle::BottomLeft:
        return face.bottomLeft;
    case FaceHandle::TopLeft:
    case FaceHandle::Move:
        break;
    }
    return face.topLeft;
}

} // namespace

// Each case gets a fresh temporary folder, a fresh set of scripted file-dialog answers and an
// empty list of user messages. Cases drive a FaceEditor through its public methods and its named
// child controls, then compare shown frames and written files with pictures composed independently
// through paintOnFace.
class TestFaceEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chooserButtonOpensTheWindow_data();
    void chooserButtonOpensTheWindow();
    void opensAnExportAndChoosesSpriteAndView();
    void folderThatCannotBeOpenedIsSaidAndNothingChanges_data();
    void folderThatCannotBeOpenedIsSaidAndNothingChanges();
    void draggingAHandleKeepsTheSlant_data();
    void draggingAHandleKeepsTheSlant();
    void arrowKeysMoveTheChosenHandle_data();
    void arrowKeysMoveTheChosenHandle();
    void spaceTakesTheNextHandle();
    void numberFieldsHoldTheCornersExactly();
    void framingButtonsAndThePictureBox();
    void saveWritesEveryZoomKeepingOriginals();
    void saveIsAllOrNothing_data();
    void saveIsAllOrNothing();
    void facesComeBackWhenTheFolderIsOpenedAgain();
    void damagedFacesFileIsSetAsideAndSaid();
    void aNewPictureStartsWithAFreshCut();
    void singleSpriteIsSavedThroughTheDialog_data();
    void singleSpriteIsSavedThroughTheDialog();
    void spriteOfAnExportPaintsOnItsOriginal_data();
    void spriteOfAnExportPaintsOnItsOriginal();
    void drop_data();
    void drop();
    void previewFollowsTheFace();

private:
    // Loads the FaceEditor window or returns the loaded one. The result is null if the window is
    // not a FaceEditor.
    FaceEditor* showEditor();
    /// An export of the object "Painting": the sprite "painting" with the large, medium and small frames of view 0
    /// and a large frame of view 2, and the sprite "shadow" with a large frame of view 1.
    QString writePaintingExport(const QString& folder, std::vector<ExportFrame> extraPaintingFrames = {});
    // The format comes from the file's suffix. A failed save only warns and still returns the
    // path, so the case fails later, where the editor cannot open it.
    QString writePicture(const QString& name, const QImage& picture);
    /// Drags `handle` of the editor's face by `screenDistance` pixels of the canvas.
    void drag(FaceEditor* editor, FaceHandle handle, QPoint screenDistance);

    // Rebuilt in init, so the folder of the previous case is removed when its object is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Answers are queued with answer() before the editor asks. calls() records each dialog shown,
    // and pending() counts answers never used.
    ScriptedFileDialogs m_dialogs;
    // Filled by the messenger installed in initTestCase, in place of message boxes, so cases can
    // count and read what the user was told.
    QStringList m_messages;
};

void TestFaceEditor::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    Forms::registerAllWindows();
    // The lambda captures this, so messages land in m_messages for as long as the test object
    // lives. init empties the list before each case.
    setUserMessenger([this](QWidget*, const QString& message) { m_messages << message; });
}

void TestFaceEditor::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = ScriptedFileDialogs();
    // The provider is installed again after m_dialogs is replaced, so the editor asks the fresh
    // object.
    setDefaultFileDialogProvider(m_dialogs.provider());
    m_messages.clear();
}

void TestFaceEditor::cleanup() {
    QVERIFY(unloadAllWindows());
    // An answer the editor never asked for means the case did not reach the dialog it expected,
    // and the case fails.
    QCOMPARE(m_dialogs.pending(), 0);
}

FaceEditor* TestFaceEditor::showEditor() {
    return qobject_cast<FaceEditor*>(Forms::show(FaceEditor::windowName()));
}

// The painting's frames lie in the subfolder "painting", the shadow's frame at the top of the
// export. Paths use backslashes, as in the description the object tool writes. Extra frames are
// appended to the painting's list. An empty result is what the callers treat as a failed write.
QString TestFaceEditor::writePaintingExport(const QString& folder, std::vector<ExportFrame> extraPaintingFrames) {
    std::vector<ExportFrame> painting{
        exportFrame(0, 0, QStringLiteral("painting\\Painting_large_front_p.bmp")),
        exportFrame(1, 0, QStringLiteral("painting\\Painting_medium_front_p.bmp")),
        exportFrame(2, 0, QStringLiteral("painting\\Painting_small_front_p.bmp")),
        exportFrame(0, 2, QStringLiteral("painting\\Painting_large_back_p.bmp")),
    };
    painting.insert(painting.end(), extraPaintingFrames.begin(), extraPaintingFrames.end());
    return writeExport(folder, QStringLiteral("Painting"),
                       {{QStringLiteral("painting"), painting},
                        {QStringLiteral("shadow"), {exportFrame(0, 1, QStringLiteral("shadow_large_left_p.bmp"))}}});
}

QString TestFaceEditor::writePicture(const QString& name, const QImage& picture) {
    const QString path = m_dir->filePath(name);
    if (!picture.save(path))
        qWarning("could not write the fixture %s", qPrintable(path));
    return path;
}

// Presses, moves and releases on the named canvas in canvas pixels, so the editor's own mouse
// handling picks the handle from where the press lands.
void TestFaceEditor::drag(FaceEditor* editor, FaceHandle handle, QPoint screenDistance) {
    auto* canvas = editor->findChild<QWidget*>(QStringLiteral("FaceCanvas"));
    QVERIFY(canvas);
    const Face& face = editor->face();
    const QPoint from =
        screenPoint(editor, handle == FaceHandle::Move ? face.topLeft + (face.topEdge() + face.leftEdge()) / 2
                                                       : handlePointOf(face, handle));
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    // In two moves, as a hand does: the face follows each.
    QTest::mouseMove(canvas, from + screenDistance / 2);
    QTest::mouseMove(canvas, from + screenDistance);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + screenDistance);
}

// ---- Opening ----

void TestFaceEditor::chooserButtonOpensTheWindow_data() {
    QTest::addColumn<QString>("chooser");
    QTest::newRow("base game") << "TS_Form2";
    QTest::newRow("Superstar") << "SS_Form2";
}

// The button lives on both choosers. The second click must reuse the one loaded window. The size
// check leaves 16 by 48 pixels for the window frame on a 1024 by 768 screen, and unequal minimum
// and maximum sizes mean the window can be resized.
void TestFaceEditor::chooserButtonOpensTheWindow() {
    QFETCH(QString, chooser);
    const FormWindow* window = Forms::show(chooser);
    QVERIFY(window);
    QVERIFY(clickButton(window, QStringLiteral("CommandAnyObject")));
    auto* editor = qobject_cast<FaceEditor*>(Forms::loaded(FaceEditor::windowName()));
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Tellura! \u2013 Pictures on Any Object"));
    QVERIFY(clickButton(window, QStringLiteral("CommandAnyObject")));
    QCOMPARE(openWindows(FaceEditor::windowName()), 1);
    // It fits a screen of 1024 × 768 with its frame, and it can be resized.
    QVERIFY(editor->width() <= 1024 - 16 && editor->height() <= 768 - 48);
    QVERIFY(editor->minimumSize() != editor->maximumSize());
}

// The folder comes from the scripted dialog behind the OpenExportFolder button. The painting has
// frames in views 0 and 2 only, so views() is {true, false, true, false} and View1 is disabled.
void TestFaceEditor::opensAnExportAndChoosesSpriteAndView() {
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(!writePaintingExport(folder).isEmpty());

    m_dialogs.answer(folder);
    QVERIFY(clickButton(editor, QStringLiteral("OpenExportFolder")));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QCOMPARE(editor->exportFolder(), QDir::cleanPath(folder));
    QCOMPARE(editor->spriteNames(),
             QStringList({QStringLiteral("Painting \u2013 painting"), QStringLiteral("Painting \u2013 shadow")}));
    QCOMPARE(editor->currentSprite(), 0);
    QCOMPARE(editor->views(), (std::array<bool, 4>{true, false, true, false}));
    QCOMPARE(editor->currentView(), 0);
    // The view's files, the large first; its large frame is shown, the face in its middle.
    const QString sprites = QDir(folder).filePath(QStringLiteral("painting/"));
    QCOMPARE(editor->framePaths(), QStringList({sprites + QStringLiteral("Painting_large_front_p.bmp"),
                                                sprites + QStringLiteral("Painting_medium_front_p.bmp"),
                                                sprites + QStringLiteral("Painting_small_front_p.bmp")}));
    // The frames are written with no picture of their own, and the large one must equal
    // ownSprite().
    QCOMPARE(editor->shownFrame(), rgb32(ownSprite()));
    QVERIFY(editor->face().bounds().contains(QPointF(kSpriteSize.width(), kSpriteSize.height()) / 2));
    QCOMPARE(editor->slant(), Slant::WallRising);
    QVERIFY(editor->findChild<QAbstractButton*>(QStringLiteral("View2"))->isEnabled());
    QVERIFY(!editor->findChild<QAbstractButton*>(QStringLiteral("View1"))->isEnabled());

    QVERIFY(clickButton(editor, QStringLiteral("View2")));
    QCOMPARE(editor->currentView(), 2);
    // View 2 of the painting has only a large frame, so its list holds one path.
    QCOMPARE(editor->framePaths(), QStringList({sprites + QStringLiteral("Painting_large_back_p.bmp")}));

    // The shadow has only view 1, so choosing it moves the view there. selectView(0) then fails
    // and leaves the view unchanged.
    QVERIFY(editor->selectSprite(1));
    QCOMPARE(editor->currentView(), 1);
    QCOMPARE(editor->views(), (std::array<bool, 4>{false, true, false, false}));
    QVERIFY(!editor->selectView(0));
    QCOMPARE(editor->currentView(), 1);
}

void TestFaceEditor::folderThatCannotBeOpenedIsSaidAndNothingChanges_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file name leading outside") << "outside"
                                                 << "leads outside the export folder";
    QTest::newRow("no description") << "none"
                                    << "holds no export description";
    QTest::newRow("not a folder") << "file"
                                  << "not a folder";
}

// A good export is opened first, so the case can show that a failed open leaves it in place.
// "outside" writes a description whose file climbs out with ..\..; "none" leaves a folder holding
// only a bitmap; "file" passes a bitmap's path where a folder is expected.
void TestFaceEditor::folderThatCannotBeOpenedIsSaidAndNothingChanges() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    const QString good = m_dir->filePath(QStringLiteral("good"));
    QVERIFY(!writePaintingExport(good).isEmpty());
    QVERIFY(editor->openExportFolder(good));

    const QString bad = m_dir->filePath(QStringLiteral("bad"));
    QVERIFY(QDir().mkpath(bad));
    if (fault == QLatin1String("outside")) {
        QVERIFY(!writeExport(bad, QStringLiteral("Sign"),
                             {{QStringLiteral("sign"),
                               {exportFrame(0, 0, QStringLiteral("..\\..\\sign_large_front_p.bmp"), QImage())}}})
                     .isEmpty());
    } else if (fault == QLatin1String("none")) {
        QVERIFY(writeBytes(bad + QStringLiteral("/sign_large_front_p.bmp"), rle8Bitmap(ownSprite())));
    }
    const QString opened = fault == QLatin1String("file") ? bad + QStringLiteral("/sign_large_front_p.bmp") : bad;
    if (fault == QLatin1String("file"))
        QVERIFY(writeBytes(opened, rle8Bitmap(ownSprite())));

    // Exactly one message, naming the reason. The folder and both sprite names are still those of
    // the good export.
    QVERIFY(!editor->openExportFolder(opened));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(reason), qPrintable(m_messages.first()));
    QCOMPARE(editor->exportFolder(), QDir::cleanPath(good));
    QCOMPARE(editor->spriteNames().size(), 2);
}

// ---- The face ----

void TestFaceEditor::draggingAHandleKeepsTheSlant_data() {
    QTest::addColumn<Slant>("slant");
    QTest::addColumn<FaceHandle>("handle");
    QTest::addColumn<QPoint>("distance"); // in pixels of the canvas (2 a sprite pixel)

    const std::pair<Slant, const char*> slants[] = {{Slant::WallRising, "wall rising"},
                                                    {Slant::WallFalling, "wall falling"},
                                                    {Slant::Television, "television"},
                                                    {Slant::Floor, "floor"},
                                                    {Slant::Free, "free"}};
    const std::pair<FaceHandle, const char*> handles[] = {{FaceHandle::TopLeft, "top left"},
                                                          {FaceHandle::TopRight, "top right"},
                                                          {FaceHandle::BottomLeft, "bottom left"},
                                                          {FaceHandle::Move, "move"}};
    for (const auto& [slant, slantName] : slants) {
        for (const auto& [handle, handleName] : handles)
            QTest::addRow("%s, %s", slantName, handleName) << slant << handle << QPoint(13, -9);
    }
}

// Setting the Free slant keeps the face it had, a rising wall. Dragging makes the dragged handle
// the chosen one and never changes the slant that was set.
void TestFaceEditor::draggingAHandleKeepsTheSlant() {
    QFETCH(Slant, slant);
    QFETCH(FaceHandle, handle);
    QFETCH(QPoint, distance);
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    QVERIFY(editor->openSprite(writePicture(QStringLiteral("wall.bmp"), ownSprite())));
    editor->setSlant(slant);
    const Face before = editor->face();
    QCOMPARE(slantOf(before), slant == Slant::Free ? Slant::WallRising : slant);

    drag(editor, handle, distance);
    const Face after = editor->face();
    QVERIFY(after != before);
    QCOMPARE(editor->chosenHandle(), handle);
    QCOMPARE(editor->slant(), slant);
    // Derived from the editor's frame zoom, not taken as 2, so the expected move follows whatever
    // zoom the canvas uses.
    const QPointF moved = QPointF(distance) / editor->frameZoom();
    if (slant != Slant::Free)
        QCOMPARE(slantOf(after), slant);
    // The corners a slant does not bind go exactly where they are dragged.
    if (handle == FaceHandle::Move || handle == FaceHandle::TopLeft || slant == Slant::Free)
        QCOMPARE(handlePointOf(after, handle), handlePointOf(before, handle) + moved);
    if (handle == FaceHandle::Move)
        QCOMPARE(after, before.translated(moved));
}

// An arrow moves one sprite pixel, or ten with Shift. Under a wall slant the top-right corner
// stays on the slope, so Right gives (1, -0.5), Up gives (2, -1), and Shift with Right on a
// falling wall gives (10, 5).
void TestFaceEditor::arrowKeysMoveTheChosenHandle_data() {
    QTest::addColumn<Slant>("slant");
    QTest::addColumn<FaceHandle>("handle");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPointF>("expected"); // how far the handle goes

    QTest::newRow("free, top left, right")
        << Slant::Free << FaceHandle::TopLeft << int(Qt::Key_Right) << false << QPointF(1, 0);
    QTest::newRow("free, top right, shift down")
        << Slant::Free << FaceHandle::TopRight << int(Qt::Key_Down) << true << QPointF(0, 10);
    QTest::newRow("move, left") << Slant::WallRising << FaceHandle::Move << int(Qt::Key_Left) << false
                                << QPointF(-1, 0);
    // A wall's top-right corner stays on the wall's slope: a pixel across takes it half a row up, a row up takes it
    // two columns across.
    QTest::newRow("wall, top right, right")
        << Slant::WallRising << FaceHandle::TopRight << int(Qt::Key_Right) << false << QPointF(1, -0.5);
    QTest::newRow("wall, top right, up") << Slant::WallRising << FaceHandle::TopRight << int(Qt::Key_Up) << false
                                         << QPointF(2, -1);
    QTest::newRow("falling wall, top right, shift right")
        << Slant::WallFalling << FaceHandle::TopRight << int(Qt::Key_Right) << true << QPointF(10, 5);
    // Its sides stay upright: the bottom-left corner goes up and down only.
    QTest::newRow("wall, bottom left, down")
        << Slant::WallRising << FaceHandle::BottomLeft << int(Qt::Key_Down) << false << QPointF(0, 1);
    QTest::newRow("wall, bottom left, left: cannot")
        << Slant::WallRising << FaceHandle::BottomLeft << int(Qt::Key_Left) << false << QPointF(0, 0);
}

// A drag of no distance is a plain click, which only chooses the handle. The key goes to the
// canvas, and the move is compared within 1e-9 because half pixels such as -0.5 are expected.
void TestFaceEditor::arrowKeysMoveTheChosenHandle() {
    QFETCH(Slant, slant);
    QFETCH(FaceHandle, handle);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(QPointF, expected);
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    QVERIFY(editor->openSprite(writePicture(QStringLiteral("wall.bmp"), ownSprite())));
    editor->setSlant(slant);
    drag(editor, handle, QPoint(0, 0)); // a click takes the handle
    QCOMPARE(editor->chosenHandle(), handle);
    const Face before = editor->face();

    auto* canvas = editor->findChild<QWidget*>(QStringLiteral("FaceCanvas"));
    QTest::keyClick(canvas, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
    const QPointF went = handlePointOf(editor->face(), handle) - handlePointOf(before, handle);
    QVERIFY2(std::abs(went.x() - expected.x()) < 1e-9 && std::abs(went.y() - expected.y()) < 1e-9,
             qPrintable(QStringLiteral("went %1, %2").arg(went.x()).arg(went.y())));
    if (slant != Slant::Free)
        QCOMPARE(slantOf(editor->face()), slant);
}

// After opening a sprite the whole face is chosen. Four presses of Space cycle through the three
// corners and back to Move.
void TestFaceEditor::spaceTakesTheNextHandle() {
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    QVERIFY(editor->openSprite(writePicture(QStringLiteral("wall.bmp"), ownSprite())));
    auto* canvas = editor->findChild<QWidget*>(QStringLiteral("FaceCanvas"));
    QCOMPARE(editor->chosenHandle(), FaceHandle::Move);
    QList<FaceHandle> taken;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(canvas, Qt::Key_Space);
        taken << editor->chosenHandle();
    }
    QCOMPARE(taken,
             QList<FaceHandle>({FaceHandle::TopLeft, FaceHandle::TopRight, FaceHandle::BottomLeft, FaceHandle::Move}));
}

// 30.125 cannot show in two decimals, so the field reads 30.13 while the face keeps 30.125. Typing
// into a field moves only its corner and takes the slant to Free.
void TestFaceEditor::numberFieldsHoldTheCornersExactly() {
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    QVERIFY(editor->openSprite(writePicture(QStringLiteral("wall.bmp"), ownSprite())));
    const Face exact{QPointF(30.125, 160), QPointF(90.5, 129.75), QPointF(30.125, 230)};
    editor->setFace(exact);
    QCOMPARE(editor->face(), exact);
    auto* topRightX = editor->findChild<QDoubleSpinBox*>(QStringLiteral("TopRightX"));
    auto* topRightY = editor->findChild<QDoubleSpinBox*>(QStringLiteral("TopRightY"));
    QVERIFY(topRightX && topRightY);
    QCOMPARE(topRightX->decimals(), 2);
    QCOMPARE(topRightX->value(), 90.5);
    QCOMPARE(topRightY->value(), 129.75);
    QCOMPARE(editor->findChild<QDoubleSpinBox*>(QStringLiteral("TopLeftX"))->value(), 30.13); // shown rounded

    // A number typed puts that corner exactly there; the others stay, to the last fraction.
    topRightX->setFocus();
    topRightX->selectAll();
    QTest::keyClicks(topRightX, QStringLiteral("100.25"));
    QTest::keyClick(topRightX, Qt::Key_Return);
    QCOMPARE(editor->face(), (Face{exact.topLeft, QPointF(100.25, 129.75), exact.bottomLeft}));
    // That face lies on no slant of the game's any more, and the slant shown says so.
    QCOMPARE(editor->slant(), Slant::Free);
    QCOMPARE(editor->findChild<QComboBox*>(QStringLiteral("Slant"))->currentData().toInt(), int(Slant::Free));

    // A corner typed onto the line of the other two leaves no face: the fields show the face as it stays.
    const Face kept = editor->face();
    auto* bottomLeftY = editor->findChild<QDoubleSpinBox*>(QStringLiteral("BottomLeftY"));
    auto* bottomLeftX = editor->findChild<QDoubleSpinBox*>(QStringLiteral("BottomLeftX"));
    // With top left (30.125, 160) and top right (100.25, 129.75), the new bottom left is (170.375,
    // 99.5), on the line through the other two corners. X is set first. Y, set second, is what
    // would leave no face, so the editor keeps the face and the Y field shows its rounded Y again.
    bottomLeftX->setValue(kept.topLeft.x() + 2 * (kept.topRight.x() - kept.topLeft.x()));
    bottomLeftY->setValue(kept.topLeft.y() + 2 * (kept.topRight.y() - kept.topLeft.y()));
    QVERIFY(!editor->face().isDegenerate());
    QCOMPARE(bottomLeftY->value(), std::round(editor->face().bottomLeft.y() * 100) / 100);
}

// The face is a 100 by 50 rectangle from (20, 100) to (120, 150), and the picture is 400 by 100.
void TestFaceEditor::framingButtonsAndThePictureBox() {
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    QVERIFY(editor->openSprite(writePicture(QStringLiteral("wall.bmp"), ownSprite())));
    // Flat: the face a plain rectangle, so that the picture's halves fall on plain columns.
    editor->setFace(Face{QPointF(20, 100), QPointF(120, 100), QPointF(20, 150)});
    QVERIFY(editor->openPicture(writePicture(QStringLiteral("halves.png"), halves(QSize(400, 100)))));
    const auto at = [editor](int x, int y) { return editor->shownFrame().pixel(x, y); };

    // Squeeze: the whole picture on the face, red on its left half and blue on its right.
    QCOMPARE(editor->framing().mode, Framing::Squeeze);
    QCOMPARE(at(21, 125), qRgb(255, 0, 0));
    QCOMPARE(at(118, 125), qRgb(0, 0, 255));
    auto* box = editor->findChild<PictureBox*>(QStringLiteral("CutBox"));
    QVERIFY(box && !box->isPannable());

    // Fit: the picture (4:1) on a face of 2:1, with black bands above and below.
    QVERIFY(clickButton(editor, QStringLiteral("FramingFit")));
    QCOMPARE(editor->framing().mode, Framing::Fit);
    // Fit scales the picture to the face's width, 100 by 25, centred in 50 rows. That leaves 12.5
    // black rows above and below, and row 101 lies in the top band.
    QCOMPARE(at(70, 101), qRgb(0, 0, 0));
    QCOMPARE(at(30, 125), qRgb(255, 0, 0));

    // Fill: a part of the face's shape, from the middle (both halves); dragging it in the picture box shows the
    // blue part, and zooming in shows a smaller part.
    QVERIFY(clickButton(editor, QStringLiteral("FramingFill")));
    // Only Fill makes the picture box pannable. Its 2:1 cut of the 4:1 picture spans the middle
    // half, 100 to 300, so both colours still show.
    QVERIFY(box->isPannable());
    QCOMPARE(at(21, 125), qRgb(255, 0, 0));
    QCOMPARE(at(118, 125), qRgb(0, 0, 255));
    const QPoint middle = box->rect().center();
    QTest::mousePress(box, Qt::LeftButton, {}, middle);
    QTest::mouseMove(box, middle - QPoint(100, 0));
    QTest::mouseMove(box, middle - QPoint(200, 0)); // the drag goes on past the first move
    QTest::mouseRelease(box, Qt::LeftButton, {}, middle - QPoint(200, 0));
    // The cut is half the picture wide, so its centre can go no further than 0.75. It then covers
    // 0.5 to 1.0, the blue half, however far the drag goes on.
    QCOMPARE(editor->framing().focus.x(), 0.75); // as far as the picture goes: its right half, all blue
    QCOMPARE(at(21, 125), qRgb(0, 0, 255));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Plus);
    QVERIFY(editor->framing().zoom > 1);
    QVERIFY(m_messages.isEmpty());
}

// ---- Saving ----

void TestFaceEditor::saveWritesEveryZoomKeepingOriginals() {
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(!writePaintingExport(folder).isEmpty());
    QVERIFY(editor->openExportFolder(folder));
    const QStringList files = editor->framePaths();
    QCOMPARE(files.size(), 3);
    QList<QByteArray> originals;
    for (const QString& file : files)
        originals << fileBytes(file);
    const QString backFile = QDir(folder).filePath(QStringLiteral("painting/Painting_large_back_p.bmp"));
    const QByteArray back = fileBytes(backFile);

    auto* save = editor->findChild<QPushButton*>(QStringLiteral("Save"));
    QVERIFY(!save->isEnabled()); // nothing to put on the face yet
    const QString picture = writePicture(QStringLiteral("red.png"), uniform(QSize(60, 40), QColor(200, 30, 30)));
    QVERIFY(editor->openPicture(picture));
    QVERIFY(clickButton(editor, QStringLiteral("Save")));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QVERIFY(m_dialogs.calls().isEmpty());
    const QString report = editor->findChild<QLabel*>(QStringLiteral("Status"))->text();
    QVERIFY2(report.startsWith(QStringLiteral("Saved 3 files in the export folder:")), qPrintable(report));
    QVERIFY(report.contains(QDir::toNativeSeparators(QStringLiteral("painting/Painting_small_front_p.bmp"))));

    // Each zoom has the picture on the face scaled to it, on its own exported pixels; the other view is untouched.
    const PreparedPicture prepared(LoadPicture(picture));
    for (int zoom = 0; zoom < 3; ++zoom) {
        QImage expected = rgb32(ownSpriteAtZoom(zoom));
        paintOnFace(expected, zoom, editor->face(), prepared, editor->framing());
        QCOMPARE(rgb32(LoadPicture(files[zoom])), expected);
        QVERIFY(expected != rgb32(ownSpriteAtZoom(zoom)));
        QCOMPARE(fileBytes(originalCopyPath(folder, files[zoom])), originals[zoom]);
    }
    QCOMPARE(rgb32(LoadPicture(files[0])), editor->shownFrame());
    QCOMPARE(fileBytes(backFile), back);

    // Saved again after the face moved: composed on the kept originals, not on what was written, which stay kept.
    editor->stepHandle(QPointF(0, 10));
    QVERIFY(clickButton(editor, QStringLiteral("Save")));
    QImage expected = rgb32(ownSprite());
    paintOnFace(expected, 0, editor->face(), prepared, editor->framing());
    QCOMPARE(rgb32(LoadPicture(files[0])), expected);
    QCOMPARE(fileBytes(originalCopyPath(folder, files[0])), originals[0]);
}

void TestFaceEditor::saveIsAllOrNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("named"); // the file the message names
    QTest::addColumn<QString>("reason");
    QTest::newRow("a described file missing") << "missing"
                                              << "Painting_huge_front_p.bmp"
                                              << "no such file";
    QTest::newRow("a file that is not a picture") << "unreadable"
                                                  << "Painting_medium_front_p.bmp"
                                                  << "not a picture";
    QTest::newRow("a read-only file") << "read-only"
                                      << "Painting_small_front_p.bmp"
                                      << "read-only";
}

// The faults are made after the export opened, so opening succeeds and only saving meets them. The
// missing frame is listed in the description by an ExportFrame built directly, not by exportFrame.
// Saving must fail with one message that names the file, its reason and "Nothing was saved".
void TestFaceEditor::saveIsAllOrNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, named);
    QFETCH(QString, reason);
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    std::vector<ExportFrame> extra;
    if (fault == QLatin1String("missing")) // a medium frame the folder lacks
        extra.push_back({1, 0, {{'p', QStringLiteral("painting\\Painting_huge_front_p.bmp")}}});
    QVERIFY(!writePaintingExport(folder, extra).isEmpty());
    const QString medium = QDir(folder).filePath(QStringLiteral("painting/Painting_medium_front_p.bmp"));
    const QString small = QDir(folder).filePath(QStringLiteral("painting/Painting_small_front_p.bmp"));
    QVERIFY(editor->openExportFolder(folder));
    if (fault == QLatin1String("unreadable"))
        QVERIFY(writeBytes(medium, "not a bitmap at all"));
    if (fault == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(small, QFile::ReadOwner | QFile::ReadUser));
    QList<QByteArray> before;
    for (const QString& file : editor->framePaths())
        before << fileBytes(file);
    QVERIFY(editor->openPicture(writePicture(QStringLiteral("red.png"), uniform(QSize(60, 40), Qt::red))));

    QVERIFY(!editor->save());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(named) && m_messages.first().contains(reason), qPrintable(m_messages.first()));
    QVERIFY(m_messages.first().contains(QStringLiteral("Nothing was saved")));
    QList<QByteArray> after;
    for (const QString& file : editor->framePaths())
        after << fileBytes(file);
    // The other frames are unchanged as well, so no zoom is written before the fault is found. The
    // originals folder is not even created, and the status line stays empty.
    QCOMPARE(after, before);
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kOriginalsFolder))));
    QVERIFY(editor->findChild<QLabel*>(QStringLiteral("Status"))->text().isEmpty());
}

// ---- The faces kept in the export folder ----

void TestFaceEditor::facesComeBackWhenTheFolderIsOpenedAgain() {
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(!writePaintingExport(folder).isEmpty());
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    QVERIFY(editor->openExportFolder(folder));
    const Face first = editor->face();
    // View 0 a floor face framed to fill, view 2 moved; view 0 of the other sprite is left alone.
    editor->setSlant(Slant::Floor);
    drag(editor, FaceHandle::Move, QPoint(10, 20));
    editor->setFramingMode(Framing::Fill);
    const Face floor = editor->face();
    QVERIFY(editor->selectView(2));
    QCOMPARE(editor->face(), first);
    editor->stepHandle(QPointF(-3, 0));
    const Face back = editor->face();
    editor->Unload();
    // Unloading may finish only once events run, so this waits until the window is gone before
    // showing it again.
    QVERIFY(QTest::qWaitFor([] { return !Forms::loaded(FaceEditor::windowName()); }));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kFacesFileName))));

    editor = showEditor();
    QVERIFY(editor->openExportFolder(folder));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QCOMPARE(editor->face(), floor);
    QCOMPARE(editor->slant(), Slant::Floor);
    QCOMPARE(editor->framing().mode, Framing::Fill);
    QVERIFY(editor->findChild<QPushButton*>(QStringLiteral("FramingFill"))->isChecked());
    QVERIFY(editor->selectView(2));
    QCOMPARE(editor->face(), back);
    // View 2 kept a face but no framing of its own, so it shows Fill, the framing chosen last. The
    // shadow's view was never touched and opens with the default rising-wall face.
    QCOMPARE(editor->framing().mode, Framing::Fill); // the framing chosen last, for a face kept without one changed
    QVERIFY(editor->selectSprite(1));
    QCOMPARE(editor->slant(), Slant::WallRising);
}

// The faces file holds truncated JSON. Opening the export must still succeed, with one message
// naming the file, saying "not JSON" and naming the copy it was moved to. The copy must hold the
// damaged bytes exactly.
void TestFaceEditor::damagedFacesFileIsSetAsideAndSaid() {
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(!writePaintingExport(folder).isEmpty());
    const QString faces = QDir(folder).filePath(QString::fromLatin1(kFacesFileName));
    QVERIFY(writeBytes(faces, "{\"faces\": [ {\"object\": "));
    FaceEditor* editor = showEditor();
    QVERIFY(editor);

    QVERIFY(editor->openExportFolder(folder));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QStringLiteral("\u201ctellura-faces.json\u201d")) &&
                 m_messages.first().contains(QStringLiteral("not JSON")) &&
                 m_messages.first().contains(QStringLiteral("tellura-faces.damaged-1.json")),
             qPrintable(m_messages.first()));
    QCOMPARE(fileBytes(QDir(folder).filePath(QStringLiteral("tellura-faces.damaged-1.json"))),
             QByteArray("{\"faces\": [ {\"object\": "));
    // The window works on: the face is new, and a moved face is kept in a fresh file.
    QCOMPARE(editor->slant(), Slant::WallRising);
    // A changed face followed by a change of view writes a new faces file. It must hold view 0 of
    // the painting, and writing it adds no second message.
    editor->stepHandle(QPointF(1, 0));
    QVERIFY(editor->selectView(2));
    QVERIFY(FacesFile::read(folder).find({QStringLiteral("Painting"), QStringLiteral("painting"), 0}));
    QCOMPARE(m_messages.size(), 1);
}

// The part of a picture that fills a face belongs to that picture: a kept cut comes back with the picture it was
// made for, and a new picture (opened, pasted, or after the export is opened again) starts centred, at zoom 1, in the
// framing kept.
void TestFaceEditor::aNewPictureStartsWithAFreshCut() {
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(!writePaintingExport(folder).isEmpty());
    // Only the mode is given, so focus and zoom take the defaults a new picture starts with.
    // keptCut has a focus of (0.2, 0.8) and zoom 3, so it differs from fresh in both.
    const FramingChoice fresh{Framing::Fill};
    const FramingChoice keptCut{Framing::Fill, QPointF(0.2, 0.8), 3};
    {
        FacesFile faces = FacesFile::read(folder);
        faces.set({QStringLiteral("Painting"), QStringLiteral("painting"), 0},
                  {Face{QPointF(20, 200), QPointF(100, 160), QPointF(20, 260)}, keptCut});
        faces.write();
    }
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    QVERIFY(editor->openExportFolder(folder));
    QCOMPARE(editor->framing().mode, Framing::Fill);

    QVERIFY(editor->openPicture(writePicture(QStringLiteral("red.png"), halves(QSize(400, 100)))));
    QCOMPARE(editor->framing(), fresh);

    // The cut chosen for this picture comes back with it from another view.
    auto* box = editor->findChild<PictureBox*>(QStringLiteral("CutBox"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Plus);
    QTest::keyClick(box, Qt::Key_Right);
    const FramingChoice chosen = editor->framing();
    QVERIFY(chosen != fresh);
    QVERIFY(editor->selectView(2));
    // View 2 has no cut for this picture and starts fresh. Going back to view 0 brings back the
    // zoom and pan chosen there.
    QCOMPARE(editor->framing(), fresh);
    QVERIFY(editor->selectView(0));
    QCOMPARE(editor->framing(), chosen);

    // Another picture, pasted: its own cut, here and when the view is chosen again.
    editor->setPicture(uniform(QSize(300, 200), Qt::blue));
    QCOMPARE(editor->framing(), fresh);
    QVERIFY(editor->selectView(2));
    QVERIFY(editor->selectView(0));
    QCOMPARE(editor->framing(), fresh);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
}

// ---- A single sprite ----

void TestFaceEditor::singleSpriteIsSavedThroughTheDialog_data() {
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("depth");
    QTest::newRow("8-bit, as the object tool writes") << 1 << 8;
    QTest::newRow("24-bit") << 2 << 24;
}

// The first dialog opens the sprite and the second saves it, so two calls are recorded. The save
// dialog offers the sprite's own path and type 1, whatever type the answer then picks. Any depth
// other than 8 counts as 24.
void TestFaceEditor::singleSpriteIsSavedThroughTheDialog() {
    QFETCH(int, fileType);
    QFETCH(int, depth);
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    // A sprite of no television's size, exported on its own.
    const QSize size(90, 120);
    const QString sprite = m_dir->filePath(QStringLiteral("sign_large_front_p.bmp"));
    const QByteArray original = rle8Bitmap(boardSprite(size));
    QVERIFY(writeBytes(sprite, original));
    m_dialogs.answer(sprite);
    QVERIFY(clickButton(editor, QStringLiteral("OpenSprite")));
    QCOMPARE(editor->shownFrame().size(), size);
    QVERIFY(editor->exportFolder().isEmpty());
    QVERIFY(editor->openPicture(writePicture(QStringLiteral("red.png"), uniform(QSize(50, 50), Qt::red))));

    m_dialogs.answer(sprite, fileType);
    QVERIFY(clickButton(editor, QStringLiteral("Save")));
    QCOMPARE(m_dialogs.calls().size(), 2);
    const ScriptedFileDialogs::Call& call = m_dialogs.calls().last();
    QVERIFY(call.save);
    QCOMPARE(call.path, QDir::toNativeSeparators(sprite)); // the sprite's own file is offered
    QCOMPARE(call.fileType, 1);
    QVERIFY(call.fileTypes.contains(QStringLiteral("24-bit")));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QCOMPARE(QImageReader(sprite).read().depth() == 8 ? 8 : 24, depth);
    QCOMPARE(rgb32(LoadPicture(sprite)), editor->shownFrame());
    // The exported sprite it replaced is kept beside it, once; painting again starts from it.
    const QString kept = m_dir->filePath(QStringLiteral("tellura-originals/sign_large_front_p.bmp"));
    QCOMPARE(fileBytes(kept), original);
    QVERIFY(editor->openSprite(sprite));
    QCOMPARE(editor->shownFrame(), [&] {
        QImage expected = rgb32(boardSprite(size));
        paintOnFace(expected, 0, editor->face(),
                    PreparedPicture(LoadPicture(m_dir->filePath(QStringLiteral("red.png")))), editor->framing());
        return expected;
    }());
    m_dialogs.answer(sprite, fileType);
    QVERIFY(editor->save());
    QCOMPARE(fileBytes(kept), original);
}

// A sprite of an export opened on its own is painted on its original, wherever Tellura! kept it, and saving it over
// itself keeps that original: a file Tellura! painted is never kept as one.
void TestFaceEditor::spriteOfAnExportPaintsOnItsOriginal_data() {
    QTest::addColumn<QString>("before"); // what was done to the export before the sprite is opened
    QTest::newRow("nothing yet: the file is its own original") << "nothing";
    QTest::newRow("saved with the export folder") << "saved";
    QTest::newRow("saved through the dialog by an older Tellura!") << "kept beside";
}

// The sprite is opened alone through the dialog. "saved" first paints it through the export
// folder, so its original sits at the top of the export. "kept beside" puts the original in its
// own folder and replaces the large file with a different picture. In each case the window must
// show ownSprite().
void TestFaceEditor::spriteOfAnExportPaintsOnItsOriginal() {
    QFETCH(QString, before);
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(!writePaintingExport(folder).isEmpty());
    const QString large = QDir(folder).filePath(QStringLiteral("painting/Painting_large_front_p.bmp"));
    const QByteArray original = fileBytes(large);
    const QString keptAtTheTop = originalCopyPath(folder, large);
    const QString keptBeside = originalCopyPath(QFileInfo(large).absolutePath(), large);
    const QString red = writePicture(QStringLiteral("red.png"), uniform(QSize(60, 40), Qt::red));
    if (before == QLatin1String("saved")) {
        FaceEditor* painter = showEditor();
        QVERIFY(painter->openExportFolder(folder));
        QVERIFY(painter->openPicture(red));
        QVERIFY(painter->save());
        QVERIFY(fileBytes(large) != original);
        painter->Unload();
        QVERIFY(QTest::qWaitFor([] { return !Forms::loaded(FaceEditor::windowName()); }));
    } else if (before == QLatin1String("kept beside")) {
        QVERIFY(writeTestFile(keptBeside, original));
        QVERIFY(writeBytes(large, rle8Bitmap(boardSprite(kSpriteSize))));
    }
    // Only the copy made before opening may exist after the save. The other place must stay empty,
    // so a painted file is never kept as an original.
    const QString kept = before == QLatin1String("kept beside") ? keptBeside : keptAtTheTop;
    const QString notKept = before == QLatin1String("kept beside") ? keptAtTheTop : keptBeside;

    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    m_dialogs.answer(large);
    QVERIFY(clickButton(editor, QStringLiteral("OpenSprite")));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QCOMPARE(editor->shownFrame(), rgb32(ownSprite()));

    QVERIFY(editor->openPicture(writePicture(QStringLiteral("blue.png"), uniform(QSize(60, 40), Qt::blue))));
    m_dialogs.answer(large);
    QVERIFY(editor->save());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QCOMPARE(rgb32(LoadPicture(large)), editor->shownFrame());
    QCOMPARE(fileBytes(kept), original);
    QVERIFY(!QFileInfo::exists(notKept));
}

// ---- Dropping and the preview ----

void TestFaceEditor::drop_data() {
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("target"); // the control it is dropped on
    QTest::addColumn<QString>("becomes");
    QTest::newRow("a folder") << "export"
                              << "FaceCanvas"
                              << "folder";
    QTest::newRow("a sprite the open export describes") << "export/shadow_large_left_p.bmp"
                                                        << "Sprites"
                                                        << "shadow";
    QTest::newRow("a sprite of no export") << "alone.bmp"
                                           << "FaceCanvas"
                                           << "single";
    QTest::newRow("a photo") << "photo.png"
                             << "FaceCanvas"
                             << "picture";
    QTest::newRow("a sprite on the picture box is a picture") << "alone.bmp"
                                                              << "CutBox"
                                                              << "picture";
}

// The events go to the editor itself at the target's centre, mapped into editor coordinates. The
// editor therefore decides by position which control the drop is meant for.
void TestFaceEditor::drop() {
    QFETCH(QString, dropped);
    QFETCH(QString, target);
    QFETCH(QString, becomes);
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(!writePaintingExport(folder).isEmpty());
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("alone.bmp")), rle8Bitmap(boardSprite(QSize(40, 60)))));
    writePicture(QStringLiteral("photo.png"), uniform(QSize(30, 20), Qt::green));
    // Every row but the folder one opens the export first, so the drop has an export to match
    // against.
    if (becomes != QLatin1String("folder"))
        QVERIFY(editor->openExportFolder(folder));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_dir->filePath(dropped))});
    const QWidget* on = editor->findChild<QWidget*>(target);
    QVERIFY(on);
    const QPointF where = on->mapTo(editor, on->rect().center());
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &drop);
    QVERIFY(drop.isAccepted());

    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    // Dropping the folder opens it, and dropping a photo leaves the open export in place. Either
    // way the first sprite stays chosen.
    if (becomes == QLatin1String("folder") || becomes == QLatin1String("picture")) {
        QCOMPARE(editor->exportFolder(), QDir::cleanPath(folder));
        QCOMPARE(editor->currentSprite(), 0);
    }
    QCOMPARE(editor->hasPicture(), becomes == QLatin1String("picture"));
    if (becomes == QLatin1String("shadow")) {
        QCOMPARE(editor->currentSprite(), 1);
        QCOMPARE(editor->currentView(), 1);
    }
    if (becomes == QLatin1String("single")) {
        QVERIFY(editor->exportFolder().isEmpty());
        QCOMPARE(editor->shownFrame().size(), QSize(40, 60));
    }
}

// The Preview button opens a separate top-level window. Its picture equals previewImage(), and it
// matches previewFrames() built from the three zooms composed with paintOnFace. Each zoom is given
// with its unpainted frame and yellow as the see-through colour.
void TestFaceEditor::previewFollowsTheFace() {
    FaceEditor* editor = showEditor();
    QVERIFY(editor);
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    QVERIFY(!writePaintingExport(folder).isEmpty());
    QVERIFY(editor->openExportFolder(folder));
    QVERIFY(editor->openPicture(writePicture(QStringLiteral("red.png"), uniform(QSize(60, 40), Qt::red))));
    QVERIFY(clickButton(editor, QStringLiteral("Preview")));
    auto* preview = editor->findChild<QWidget*>(QStringLiteral("PreviewWindow"));
    QVERIFY(preview && preview->isVisible() && preview->isWindow());
    const auto shown = [preview] { return preview->findChild<PictureBox*>()->image(); };
    const QImage first = shown();
    QCOMPARE(first, editor->previewImage());
    // The three zooms as they will be written, each hidden where its frame is see-through.
    std::vector<PreviewFrame> frames;
    const PreparedPicture prepared(LoadPicture(m_dir->filePath(QStringLiteral("red.png"))));
    for (int zoom = 0; zoom < 3; ++zoom) {
        QImage drawn = rgb32(ownSpriteAtZoom(zoom));
        paintOnFace(drawn, zoom, editor->face(), prepared, editor->framing());
        frames.push_back({drawn, rgb32(ownSpriteAtZoom(zoom)), qRgb(255, 255, 0)});
    }
    QCOMPARE(first, previewFrames(frames));

    // Moving the face changes the preview at once, with no new press of the button.
    editor->stepHandle(QPointF(5, 0));
    QVERIFY(shown() != first);
    QCOMPARE(shown(), editor->previewImage());
}

// Generates main(), which builds the application object and runs every slot of TestFaceEditor in
// order.
QTEST_MAIN(TestFaceEditor)
#include "tst_faceeditor.moc"
