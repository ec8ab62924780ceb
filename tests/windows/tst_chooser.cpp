// The television choosers TS_Form2 and SS_Form2: their controls, and which editor the go button shows.

#include "WindowChecks.h"

#include "Catalogue.h"
#include "PictureBox.h"

#include <QRadioButton>

using namespace tellura;
using namespace tellura::testing;

// Each private slot is one Qt Test case, and a slot with the _data suffix fills the rows its
// namesake runs once per row. initTestCase runs once before every case. cleanup runs after each
// case and unloads every window, so each case starts from a chooser that has just been loaded,
// with its default option.
class TestChooser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void layout_data();
    void layout();
    void separator_data();
    void separator();
    void thumbnails_data();
    void thumbnails();
    void goStraightAfterOpening_data();
    void goStraightAfterOpening();
    void eachOptionShowsItsEditor_data();
    void eachOptionShowsItsEditor();
    void baseGameNeverOffersWallMount();
    void goTwiceKeepsOneEditor();
    void showingAgainKeepsTheSelection();
    void clickOnPictureOrListingSelects_data();
    void clickOnPictureOrListingSelects();
};

// Every case ends by closing all windows, so quitting on the last close is turned off to keep the
// application alive. Registering the windows lets Forms::show find each one by its name.
void TestChooser::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    Forms::registerAllWindows();
}

// Fails the case if any window refuses to unload, so a window left open cannot leak its state into
// the next case.
void TestChooser::cleanup() {
    QVERIFY(unloadAllWindows());
}

// Each row gives a window, a control's object name, the caption expected on it, and its rectangle
// in twips. The layout test turns that rectangle into pixels, so the rows stay in the units of the
// form.
void TestChooser::layout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips"); // left, top, width, height

    // A few rows of each chooser, picked by hand: the headings, one television of each row shape, and the longest
    // line. What holds for all controls (inside the window, on the grey, readable) is checked in tst_layouts.
    const auto row = [](const char* window, const char* control, const char* caption, QRect twips) {
        // The row name joins window, control and caption so every row is unique. Picture boxes
        // have an empty caption, so their name ends with the control.
        QTest::addRow("%s %s %s", window, control, caption)
            << QString::fromLatin1(window) << QString::fromLatin1(control) << QString::fromLatin1(caption) << twips;
    };
    row("TS_Form2", "Label1",
        "Ah, shucks...You don't have Superstar.  Please select the television you want to edit below.",
        {960, 480, 6495, 255});
    row("TS_Form2", "Command1", "Tellura!", {7560, 480, 1575, 255});
    row("TS_Form2", "OptExp", "Television - Expensive", {2760, 1080, 4455, 255});
    row("TS_Form2", "Picture1", "", {1080, 1080, 1500, 1500});
    row("TS_Form2", "FindMeCheap", "Find me in The Sims Transmogrifier under: tvs - Television - Cheap",
        {3120, 3000, 5295, 255});
    row("TS_Form2", "Picture2", "", {1080, 4440, 1500, 1500});
    row("TS_Form2", "FindMeMod", "Find me in The Sims Transmogrifier under: tvs - Television - Moderate",
        {3120, 4680, 5295, 255});

    row("SS_Form2", "Label1",
        "Hot Diggity Dog!...You have Superstar.  Please select the television you want to edit below.",
        {960, 480, 6495, 255});
    row("SS_Form2", "FindMeCheap", "Find me in The Sims Transmogrifier under: tvs - Television - Cheap",
        {2800, 2640, 5295, 255});
    row("SS_Form2", "Picture2", "", {1080, 3600, 1350, 1350});
    row("SS_Form2", "OptWall", "Television - Wall Mount - Superstar", {2520, 5040, 4335, 255});
    row("SS_Form2", "Picture4", "", {1080, 4920, 1350, 1350});
    // The longest label is wider than the others, so that its text stays on one line.
    row("SS_Form2", "FindMeWall",
        "Find me in The Sims Transmogrifier under: tvsuperstar - Television - Wall Mount - Superstar",
        {2800, 5280, 6420, 255});
}

// Forms::show loads the chooser or returns it if it is already loaded. The control is looked up by
// both name and caption, so a label with the right name but a changed text counts as not found
// rather than as a wrong caption.
void TestChooser::layout() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);

    const FormWindow* chooser = Forms::show(window);
    QVERIFY(chooser);
    const QWidget* widget = findControl(chooser, control, caption);
    QVERIFY2(widget, qPrintable(QStringLiteral("no control %1 \"%2\"").arg(control, caption)));
    QCOMPARE(captionOf(widget), caption);
    // An exact comparison: any change to the twips in the form, or to how twipsRect rounds them
    // into pixels, fails here.
    QCOMPARE(widget->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QVERIFY(widget->isVisible());
}

void TestChooser::separator_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("base game") << QStringLiteral("TS_Form2");
    QTest::newRow("Superstar") << QStringLiteral("SS_Form2");
}

// Checks that the heading and go button are set off from the thumbnails by one thin horizontal
// line, in both choosers.
void TestChooser::separator() {
    QFETCH(QString, window);
    const FormWindow* chooser = Forms::show(window);
    // One 2-pixel line at y 840 twips from x 840 to 9360 twips, under the heading and the go button.
    const QLine expected(twipsToPixels(840), twipsToPixels(840), twipsToPixels(9360), twipsToPixels(840));
    int found = 0;
    const auto frames = chooser->findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
    for (const QFrame* frame : frames) {
        // Labels and picture boxes are also QFrame subclasses. Comparing the exact meta-object
        // keeps only bare QFrame children, which are the drawn lines.
        if (frame->metaObject() != &QFrame::staticMetaObject)
            continue;
        const QRect line = frame->geometry();
        QCOMPARE(line.height(), 2);
        // The line may be a pixel or two tall, so the expected row only has to fall inside it.
        QVERIFY(line.top() <= expected.y1() && expected.y1() <= line.bottom());
        QCOMPARE(line.left(), expected.x1());
        // The right end may be off by one pixel either way, which allows for the rounding of 9360
        // twips and for QRect::right() being width minus one.
        QVERIFY(line.right() >= expected.x2() - 1 && line.right() <= expected.x2() + 1);
        ++found;
    }
    // Zero lines fails just as a second one does.
    QCOMPARE(found, 1);
}

void TestChooser::thumbnails_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");
    // The base game's thumbnails are 100 x 100 pixels, the Superstar ones 90 x 90; a picture of another size would
    // be cut off or leave a grey edge in the borderless box.
    for (const char* picture : {"Picture1", "Picture2", "Picture3"})
        QTest::addRow("TS_Form2 %s", picture)
            << QStringLiteral("TS_Form2") << QString::fromLatin1(picture) << QSize(100, 100);
    for (const char* picture : {"Picture1", "Picture2", "Picture3", "Picture4"})
        QTest::addRow("SS_Form2 %s", picture)
            << QStringLiteral("SS_Form2") << QString::fromLatin1(picture) << QSize(90, 90);
}

// The image size and the widget size are checked apart: a right-sized image in a wrongly sized box
// would still be cut or leave an edge.
void TestChooser::thumbnails() {
    QFETCH(QString, window);
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    const FormWindow* chooser = Forms::show(window);
    const auto* box = chooser->findChild<PictureBox*>(picture);
    QVERIFY(box);
    QCOMPARE(box->frameShape(), QFrame::NoFrame);
    QVERIFY2(!box->image().isNull(), "the thumbnail's artwork is missing");
    QCOMPARE(box->image().size(), size);
    QCOMPARE(box->size(), size);
}

void TestChooser::goStraightAfterOpening_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("editor");
    QTest::newRow("base game") << QStringLiteral("TS_Form2") << QStringLiteral("TS_Form3");
    QTest::newRow("Superstar") << QStringLiteral("SS_Form2") << QStringLiteral("SS_Form3");
}

// No option is clicked, so the go button must open the Expensive editor. That is TS_Form3 for the
// base game and SS_Form3 for Superstar.
void TestChooser::goStraightAfterOpening() {
    QFETCH(QString, window);
    QFETCH(QString, editor);
    const FormWindow* chooser = Forms::show(window);
    QVERIFY(chooser->findChild<QRadioButton*>(QStringLiteral("OptExp"))->isChecked());

    QVERIFY(clickButton(chooser, QStringLiteral("Command1")));
    // QTRY_COMPARE polls while events run, so an editor shown through a queued call is still
    // caught. The list must hold exactly the chooser and the editor, in that order.
    QTRY_COMPARE(openWindowNames(), QStringList({window, editor}));
    // The chooser stays open behind the editor.
    QCOMPARE(Forms::loaded(window), chooser);
}

void TestChooser::eachOptionShowsItsEditor_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("editor");
    QTest::newRow("base Expensive") << "TS_Form2"
                                    << "OptExp"
                                    << "TS_Form3";
    QTest::newRow("base Cheap") << "TS_Form2"
                                << "OptCheap"
                                << "TS_Form4";
    QTest::newRow("base Moderate") << "TS_Form2"
                                   << "OptMod"
                                   << "TS_Form5";
    QTest::newRow("Superstar Expensive") << "SS_Form2"
                                         << "OptExp"
                                         << "SS_Form3";
    QTest::newRow("Superstar Cheap") << "SS_Form2"
                                     << "OptCheap"
                                     << "SS_Form4";
    QTest::newRow("Superstar Moderate") << "SS_Form2"
                                        << "OptMod"
                                        << "SS_Form5";
    QTest::newRow("Superstar Wall Mount") << "SS_Form2"
                                          << "OptWall"
                                          << "SS_Form6";
}

// Walks every row of the option table. The check after the click covers all radio buttons of the
// chooser, so a button left checked from the default (OptExp) fails it.
void TestChooser::eachOptionShowsItsEditor() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, editor);
    const FormWindow* chooser = Forms::show(window);
    QVERIFY(clickButton(chooser, option));

    // One exclusive group: the clicked option is the only one selected.
    const auto options = chooser->findChildren<QRadioButton*>();
    for (const QRadioButton* button : options)
        QCOMPARE(button->isChecked(), button->objectName() == option);

    QVERIFY(clickButton(chooser, QStringLiteral("Command1")));
    QTRY_COMPARE(openWindowNames(), QStringList({window, editor}));
}

// The base chooser has exactly three radio buttons, for Expensive, Cheap and Moderate. No label
// text may mention the Wall Mount.
void TestChooser::baseGameNeverOffersWallMount() {
    const FormWindow* chooser = Forms::show(QStringLiteral("TS_Form2"));
    QVERIFY(!chooser->findChild<QWidget*>(QStringLiteral("OptWall")));
    QVERIFY(!chooser->findChild<QWidget*>(QStringLiteral("Picture4")));
    QCOMPARE(chooser->findChildren<QRadioButton*>().size(), 3);
    const auto labels = chooser->findChildren<QLabel*>();
    for (const QLabel* label : labels)
        QVERIFY2(!label->text().contains(QStringLiteral("Wall Mount")), qPrintable(label->text()));
}

// A second press of go while SS_Form6 is loaded must return the same instance and not open a
// second window.
void TestChooser::goTwiceKeepsOneEditor() {
    const FormWindow* chooser = Forms::show(QStringLiteral("SS_Form2"));
    QVERIFY(clickButton(chooser, QStringLiteral("OptWall")));
    QVERIFY(clickButton(chooser, QStringLiteral("Command1")));
    QTRY_VERIFY(Forms::loaded(QStringLiteral("SS_Form6")));
    const FormWindow* first = Forms::loaded(QStringLiteral("SS_Form6"));

    QVERIFY(clickButton(chooser, QStringLiteral("Command1")));
    // Pointer equality: the editor was neither replaced nor reloaded.
    QCOMPARE(Forms::loaded(QStringLiteral("SS_Form6")), first);
    QCOMPARE(openWindows(QStringLiteral("SS_Form6")), 1);
}

// Showing a loaded chooser again hands back the same object, so the option clicked before it is
// still checked.
void TestChooser::showingAgainKeepsTheSelection() {
    const FormWindow* chooser = Forms::show(QStringLiteral("TS_Form2"));
    QVERIFY(clickButton(chooser, QStringLiteral("OptMod")));
    QCOMPARE(Forms::show(QStringLiteral("TS_Form2")), chooser);
    QVERIFY(chooser->findChild<QRadioButton*>(QStringLiteral("OptMod"))->isChecked());
    QCOMPARE(openWindows(QStringLiteral("TS_Form2")), 1);
}

void TestChooser::clickOnPictureOrListingSelects_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("clicked"); // a thumbnail's name, or the end of the "Find me…" line
    QTest::newRow("base Cheap picture") << "TS_Form2"
                                        << "OptCheap"
                                        << "Picture3";
    QTest::newRow("base Moderate line") << "TS_Form2"
                                        << "OptMod"
                                        << "tvs - Television - Moderate";
    QTest::newRow("Superstar Wall Mount picture") << "SS_Form2"
                                                  << "OptWall"
                                                  << "Picture4";
    QTest::newRow("Superstar Wall Mount line") << "SS_Form2"
                                               << "OptWall"
                                               << "tvsuperstar - Television - Wall Mount - Superstar";
    QTest::newRow("Superstar Cheap line") << "SS_Form2"
                                          << "OptCheap"
                                          << "tvs - Television - Cheap";
}

// The target is looked up first as a thumbnail by name. Failing that, it is the label whose text
// ends in "under: " plus the listing; if several match, the last one wins.
void TestChooser::clickOnPictureOrListingSelects() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, clicked);
    FormWindow* chooser = Forms::show(window);
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    QWidget* target = chooser->findChild<PictureBox*>(clicked);
    if (!target) {
        const auto labels = chooser->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            if (label->text().endsWith(QStringLiteral("under: ") + clicked))
                target = label;
        }
    }
    QVERIFY(target);
    // Clickable thumbnails must carry an accessible name and description, since their only caption
    // is a picture.
    if (auto* thumbnail = qobject_cast<PictureBox*>(target)) {
        QVERIFY(!thumbnail->accessibleName().isEmpty());
        QVERIFY(!thumbnail->accessibleDescription().isEmpty());
    }
    // Clicks three pixels in from the right edge, halfway down, so a long label is hit near the
    // end of its text and not at its left margin.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 3, target->height() / 2));
    const auto options = chooser->findChildren<QRadioButton*>();
    for (const QRadioButton* button : options)
        QCOMPARE(button->isChecked(), button->objectName() == option);

    QVERIFY(clickButton(chooser, QStringLiteral("Command1")));
    // Only the number of open windows is checked here; which editor each option opens is covered
    // by eachOptionShowsItsEditor.
    QTRY_COMPARE(openWindowNames().size(), 2);
}

// Generates main(), which builds the application object and runs every slot of TestChooser in
// order.
QTEST_MAIN(TestChooser)
#include "tst_chooser.moc"
