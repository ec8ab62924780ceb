// The common window frame and the window registry: title, fixed size, background, one instance per window, and
// unloading.

#include "WindowChecks.h"

#include "Colour.h"
#include "FormWindow.h"
#include "Forms.h"

#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

using namespace tellura;
using namespace tellura::testing;

namespace {

// A window of the program's frame that counts its loads and holds a little state of its own.
class ProbeWindow : public FormWindow {
    Q_OBJECT
public:
    // Each construction counts in `created`, so a test can tell whether Forms::show built a new
    // window or handed back the one already loaded.
    ProbeWindow(const QString& name, FormSize size)
        : FormWindow(name, size) {
        ++created;
    }
    // Counts each loading and marks the window "loaded", so showingAfterUnloadStartsAfresh can
    // tell a freshly loaded window from one a test marked "worked on".
    void Load() override {
        ++loads;
        state = QStringLiteral("loaded");
    }

    // Set by the tests to "worked on" to tell whether a later show returns the same object with
    // its state kept.
    QString state;
    // Static, so the counts outlive the windows, which are deleted on unload. They are shared by
    // every ProbeWindow whatever its name.
    static inline int created = 0;
    static inline int loads = 0;
};

} // namespace

class TestFormFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frame_data();
    void frame();
    void centredWhenFirstShown();
    void showingAgainRaisesTheSameWindow();
    void workWhenShownRunsOnceTheWindowIsUp();
    void unloadDestroysTheWindow_data();
    void unloadDestroysTheWindow();
    void showingAfterUnloadStartsAfresh();

    void placeWithin_data();
    void placeWithin();
    void fittingScale_data();
    void fittingScale();
    void openedWindowLiesOnTheScreen_data();
    void openedWindowLiesOnTheScreen();
    void firstControlHasTheFocus_data();
    void firstControlHasTheFocus();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void optionsTakeClicksInTheirWholeBox_data();
    void optionsTakeClicksInTheirWholeBox();
    void separatorsLieOnTheScreen_data();
    void separatorsLieOnTheScreen();
    void framesKeepTheirBorders_data();
    void framesKeepTheirBorders();
};

// Quitting on the last window closed is turned off so that the tests, which close and unload
// windows again and again, do not end the application between slots. Besides the program's own
// windows, two probe forms are registered, one of each frame size, each built under the same name
// it is registered with.
void TestFormFrame::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    Forms::registerAllWindows();
    Forms::registerForm(QStringLiteral("ProbeNormal"),
                        [] { return new ProbeWindow(QStringLiteral("ProbeNormal"), FormSize::Normal); });
    Forms::registerForm(QStringLiteral("ProbeLarge"),
                        [] { return new ProbeWindow(QStringLiteral("ProbeLarge"), FormSize::Large); });
}

// Resets the counters before each slot, so each test sees only its own creations and loads.
void TestFormFrame::init() {
    ProbeWindow::created = 0;
    ProbeWindow::loads = 0;
}

// After each slot every window is unloaded, and the slot fails if that does not succeed. The next
// test's Forms::show then starts with no window already loaded.
void TestFormFrame::cleanup() {
    QVERIFY(unloadAllWindows());
}

void TestFormFrame::frame_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QPoint>("emptySpot"); // on the pictured set's grey screen, where no control sits

    // For the probes the empty spot is the client area's centre: 749/2 = 374 and 472/2 = 236;
    // 814/2 = 407 and 563/2 = 281. The program's editors use a spot to the right instead, away
    // from their controls.
    QTest::newRow("normal frame") << "ProbeNormal" << QSize(749, 472) << QPoint(374, 236);
    QTest::newRow("large frame") << "ProbeLarge" << QSize(814, 563) << QPoint(407, 281);
    QTest::newRow("one-tile editor") << "SS_Form4" << QSize(749, 472) << QPoint(630, 300);
    QTest::newRow("base-game two-tile editor") << "TS_Form3" << QSize(749, 472) << QPoint(630, 300);
    QTest::newRow("Superstar Expensive editor") << "SS_Form3" << QSize(814, 563) << QPoint(690, 300);
    QTest::newRow("Wall Mount editor") << "SS_Form6" << QSize(814, 563) << QPoint(690, 300);
}

void TestFormFrame::frame() {
    QFETCH(QString, window);
    QFETCH(QSize, clientSize);
    QFETCH(QPoint, emptySpot);

    FormWindow* form = Forms::show(window);
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->objectName(), window);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tellura!"));
    QCOMPARE(form->size(), clientSize);
    QCOMPARE(form->minimumSize(), clientSize); // the user cannot resize it
    QCOMPARE(form->maximumSize(), clientSize);
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QTRY_VERIFY(!form->windowIcon().isNull()); // read just after the first window is first painted
    // Delete-on-close is what makes closing the window by its close box destroy it, as
    // unloadDestroysTheWindow checks.
    QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(form->palette().color(QPalette::Window), QColor(kLightGrey));

    // The background picture is drawn unscaled from the top-left corner: its grey screen shows where no control is,
    // and the dark set around it in the corner.
    const QImage shown = form->grab().toImage();
    QCOMPARE(shown.size(), clientSize);
    // No control may sit at the sampled spot, or the pixel read below would be the control's, not
    // the background's.
    QCOMPARE(form->childAt(emptySpot), nullptr);
    QCOMPARE(shown.pixelColor(emptySpot), QColor(kLightGrey));
    // The corner at 2,2 lies on the dark set around the pictured screen, so it shows the picture
    // is drawn from the top-left corner and not scaled or centred.
    QVERIFY(qGray(shown.pixel(2, 2)) < 100);
}

void TestFormFrame::centredWhenFirstShown() {
    FormWindow* form = Forms::show(QStringLiteral("ProbeNormal"));
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The available geometry leaves out task bars and panels, so centring is judged on the area a
    // window may use.
    const QRect available = form->screen()->availableGeometry();
    // Within the size of a caption bar: the frame's decoration may not be known when the window is placed.
    const QPoint offset = form->geometry().center() - available.center();
    QVERIFY2(std::abs(offset.x()) <= 30 && std::abs(offset.y()) <= 30,
             qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestFormFrame::showingAgainRaisesTheSameWindow() {
    auto* first = qobject_cast<ProbeWindow*>(Forms::show(QStringLiteral("ProbeNormal")));
    first->state = QStringLiteral("worked on");
    // Minimising first means the second show must also restore the window, which is checked below
    // with isMinimized.
    first->showMinimized();
    auto* second = qobject_cast<ProbeWindow*>(Forms::show(QStringLiteral("ProbeNormal")));
    QCOMPARE(second, first);
    QCOMPARE(ProbeWindow::created, 1);
    QCOMPARE(ProbeWindow::loads, 1); // Load runs once per loading, not per showing
    QCOMPARE(second->state, QStringLiteral("worked on"));
    QVERIFY(!second->isMinimized());
    QCOMPARE(openWindows(QStringLiteral("ProbeNormal")), 1);
    QCOMPARE(Forms::loaded(QStringLiteral("ProbeNormal")), first);
}

// Work queued with whenShown before the window is shown runs once, in the order queued, when show
// makes it visible and native. Showing it again does not repeat it, and work queued on a window
// already shown runs at once.
void TestFormFrame::workWhenShownRunsOnceTheWindowIsUp() {
    ProbeWindow window(QStringLiteral("ProbeNormal"), FormSize::Normal);
    QStringList seen;
    const auto note = [&](const QString& step) {
        // `step` is captured by value because the parameter of `note` is gone once the returned
        // lambda runs later. `seen` and `window` are captured by reference and outlive every call.
        return [&, step] {
            // Handed to the window system, and nothing painted yet.
            seen << QStringLiteral("%1 visible=%2 native=%3")
                        .arg(step)
                        .arg(window.isVisible())
                        .arg(window.testAttribute(Qt::WA_WState_Created));
        };
    };
    window.whenShown(note(QStringLiteral("first")));
    window.whenShown(note(QStringLiteral("second")));
    QVERIFY(seen.isEmpty());
    window.show();
    QCOMPARE(seen,
             QStringList({QStringLiteral("first visible=1 native=1"), QStringLiteral("second visible=1 native=1")}));
    window.hide();
    window.show(); // the work was done once
    QCOMPARE(seen.size(), 2);
    window.whenShown(note(QStringLiteral("later"))); // on a shown window: at once
    QCOMPARE(seen.last(), QStringLiteral("later visible=1 native=1"));
}

void TestFormFrame::unloadDestroysTheWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Unload") << "Unload";
    QTest::newRow("close box") << "close";
}

// Both ways must end in the window's deletion. Deletion may come later from the event loop, so
// QTRY_VERIFY waits until the QPointer turns null.
void TestFormFrame::unloadDestroysTheWindow() {
    QFETCH(QString, how);
    QPointer<FormWindow> form = Forms::show(QStringLiteral("ProbeLarge"));
    QVERIFY(form);
    if (how == QLatin1String("Unload"))
        form->Unload();
    else
        form->close();
    QTRY_VERIFY(form.isNull());
    // Once the window is gone, the registry no longer reports it as loaded.
    QCOMPARE(Forms::loaded(QStringLiteral("ProbeLarge")), nullptr);
}

void TestFormFrame::showingAfterUnloadStartsAfresh() {
    // A QPointer is used so the deletion after Unload can be seen: it turns null when the window
    // is destroyed.
    QPointer<ProbeWindow> first = qobject_cast<ProbeWindow*>(Forms::show(QStringLiteral("ProbeNormal")));
    first->state = QStringLiteral("worked on");
    first->Unload();
    QTRY_VERIFY(first.isNull());

    auto* second = qobject_cast<ProbeWindow*>(Forms::show(QStringLiteral("ProbeNormal")));
    // Two, since init reset both counters: the unloaded window and the new one, each loaded once.
    QCOMPARE(ProbeWindow::created, 2);
    QCOMPARE(ProbeWindow::loads, 2);
    QCOMPARE(second->state, QStringLiteral("loaded"));
    QVERIFY(second->isVisible());
}

namespace {

// The eleven window names used as rows by the tests that check every window in turn.
const QStringList kAllWindows{"Form1",    "Form2",    "TS_Form2", "SS_Form2", "TS_Form3", "TS_Form4",
                              "TS_Form5", "SS_Form3", "SS_Form4", "SS_Form5", "SS_Form6"};

// One data row per window name, tagged with that name.
void addWindowRows() {
    QTest::addColumn<QString>("window");
    for (const QString& window : kAllWindows)
        QTest::newRow(qPrintable(window)) << window;
}

} // namespace

void TestFormFrame::placeWithin_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("topLeft");

    // Worked example: (1920 − 757) / 2 = 581.5, truncated to 581, and (1040 − 500) / 2 = 270.
    // Beside a panel the free area starts at y 32, so y = 32 + (1048 − 500) / 2 = 306. In the
    // too-tall rows x is still centred, (960 − 822) / 2 = 69, but y is the area's top.
    QTest::newRow("fits: centred") << QRect(0, 0, 1920, 1040) << QSize(757, 500) << QPoint(581, 270);
    QTest::newRow("fits beside a panel: centred on the free area")
        << QRect(0, 32, 1920, 1048) << QSize(757, 500) << QPoint(581, 306);
    // 1920 x 1080 at 2x scaling is 960 x 540; the large editors' frame is taller than that.
    QTest::newRow("too tall: title bar at the top") << QRect(0, 0, 960, 510) << QSize(822, 597) << QPoint(69, 0);
    QTest::newRow("too tall below a panel: title bar under it")
        << QRect(0, 27, 960, 513) << QSize(822, 597) << QPoint(69, 27);
    QTest::newRow("too wide and too tall: top-left corner on the area")
        << QRect(100, 50, 640, 480) << QSize(822, 597) << QPoint(100, 50);
    QTest::newRow("exactly the area") << QRect(0, 0, 757, 500) << QSize(757, 500) << QPoint(0, 0);
}

void TestFormFrame::placeWithin() {
    QFETCH(QRect, available);
    QFETCH(QSize, frame);
    QFETCH(QPoint, topLeft);
    QCOMPARE(FormWindow::placeWithin(available, frame), topLeft);
}

void TestFormFrame::fittingScale_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<double>("scale");

    const QMargins windows10(8, 31, 8, 8);
    // With the margins the frame adds 16 to the width and 39 to the height, so 814 × 563 needs 830
    // × 602. One pixel less leaves 601 − 39 = 562, so the scale is 562/563. Beside the task bar,
    // 472 − 39 = 433 gives 433/563, while the width would allow more than 1. Too wide: (700 − 16)
    // / 749 = 684/749. On 320 × 240 both axes give under 0.5, so the floor of one half applies.
    QTest::newRow("fits with room") << QRect(0, 0, 1366, 728) << QSize(814, 563) << windows10 << 1.0;
    QTest::newRow("fits exactly") << QRect(0, 0, 830, 602) << QSize(814, 563) << windows10 << 1.0;
    QTest::newRow("one pixel too tall with its frame")
        << QRect(0, 0, 830, 601) << QSize(814, 563) << windows10 << 562.0 / 563;
    // 1366 x 768 at 150 %: 910 x 472 beside the task bar.
    QTest::newRow("too tall") << QRect(0, 40, 910, 472) << QSize(814, 563) << windows10 << 433.0 / 563;
    QTest::newRow("too wide") << QRect(0, 0, 700, 1000) << QSize(749, 472) << windows10 << 684.0 / 749;
    QTest::newRow("no smaller than half") << QRect(0, 0, 320, 240) << QSize(814, 563) << windows10 << 0.5;
}

void TestFormFrame::fittingScale() {
    QFETCH(QRect, available);
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(double, scale);
    // QCOMPARE on doubles compares fuzzily, so the quotients in the rows need not match to the
    // last bit.
    QCOMPARE(FormWindow::fittingScale(available, client, frame), scale);
}

void TestFormFrame::openedWindowLiesOnTheScreen_data() {
    addWindowRows();
}

void TestFormFrame::openedWindowLiesOnTheScreen() {
    QFETCH(QString, window);
    FormWindow* form = Forms::show(window);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QRect available = form->screen()->availableGeometry();
    // Wholly inside where it fits; where it does not (the large editors on the small test screen), at least the
    // top-left corner with the title bar is on it.
    const QRect frame = form->frameGeometry();
    // The top-left corner, which holds the title bar, must always be on the screen, even for a
    // window larger than it.
    QVERIFY2(available.contains(frame.topLeft()), qPrintable(QStringLiteral("at %1,%2").arg(frame.x()).arg(frame.y())));
    if (frame.width() <= available.width())
        QVERIFY(frame.left() >= available.left() && frame.right() <= available.right());
    if (frame.height() <= available.height())
        QVERIFY(frame.top() >= available.top() && frame.bottom() <= available.bottom());
}

void TestFormFrame::firstControlHasTheFocus_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::newRow("main window: the download button") << "Form1"
                                                      << "Command1";
    QTest::newRow("instructions: the left text") << "Form2"
                                                 << "Text1_1";
    QTest::newRow("base-game chooser: the go button") << "TS_Form2"
                                                      << "Command1";
    QTest::newRow("Superstar chooser: the go button") << "SS_Form2"
                                                      << "Command1";
    QTest::newRow("one-tile editor: its canvas") << "TS_Form4"
                                                 << "Picture1";
    QTest::newRow("two-tile editor: the left canvas") << "SS_Form6"
                                                      << "Picture1";
}

void TestFormFrame::firstControlHasTheFocus() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    FormWindow* form = Forms::show(window);
    QVERIFY(QTest::qWaitForWindowActive(form));
    // A window with no focused widget fails here, before its name is compared.
    QVERIFY(form->focusWidget());
    QCOMPARE(form->focusWidget()->objectName(), control);
}

void TestFormFrame::returnPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("Form1 Return") << "Form1"
                                  << "Command2" << int(Qt::Key_Return);
    QTest::newRow("Form1 Enter") << "Form1"
                                 << "Command2" << int(Qt::Key_Enter);
    QTest::newRow("Form1 option") << "Form1"
                                  << "Option1" << int(Qt::Key_Return);
    QTest::newRow("chooser") << "SS_Form2"
                             << "Command1" << int(Qt::Key_Return);
    QTest::newRow("editor") << "TS_Form3"
                            << "Command6" << int(Qt::Key_Enter);
    QTest::newRow("instructions") << "Form2"
                                  << "Command1" << int(Qt::Key_Return);
}

void TestFormFrame::returnPressesTheFocusedButton() {
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(int, key);
    FormWindow* form = Forms::show(window);
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Looked up as any QAbstractButton, so both push buttons and the option on Form1 can be rows.
    auto* target = form->findChild<QAbstractButton*>(button);
    QVERIFY(target);
    // Focus is moved to the button first, so the key goes to it and not to the window's first
    // control.
    target->setFocus(Qt::TabFocusReason);
    QSignalSpy clicked(target, &QAbstractButton::clicked);
    // An Enter key comes from the keypad, so it is sent with the keypad modifier, as a real key
    // press would be.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Exactly one click: the key must press the focused button once, not twice and not some other
    // button.
    QCOMPARE(clicked.size(), 1);
}

void TestFormFrame::optionsTakeClicksInTheirWholeBox_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("option");
    QTest::newRow("main window") << "Form1"
                                 << "Option1";
    QTest::newRow("chooser") << "TS_Form2"
                             << "OptCheap";
    QTest::newRow("one-tile editor") << "SS_Form5"
                                     << "OptSports";
    QTest::newRow("two-tile editor, in a frame's corner") << "SS_Form3"
                                                          << "OptSportsRight";
}

void TestFormFrame::optionsTakeClicksInTheirWholeBox() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    FormWindow* form = Forms::show(window);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto* button = form->findChild<QRadioButton*>(option);
    QVERIFY(button);
    // The option must start unchecked, so it is the click that checks it.
    QVERIFY(!button->isChecked());
    // The far right end of the option's box, well past its caption.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 2, button->height() - 2));
    QVERIFY(button->isChecked());
}

void TestFormFrame::separatorsLieOnTheScreen_data() {
    addWindowRows();
}

void TestFormFrame::separatorsLieOnTheScreen() {
    QFETCH(QString, window);
    FormWindow* form = Forms::show(window);
    QVERIFY(form);
    // The picture is chosen by the window's size: the large background for the large frame, the
    // normal one for every other size.
    const QImage background(form->size() == FormWindow::clientSize(FormSize::Large)
                                ? QStringLiteral(":/assets/backgrounds/large.bmp")
                                : QStringLiteral(":/assets/backgrounds/normal.bmp"));
    QVERIFY(!background.isNull());
    // Only direct children are taken, in the form's own coordinates, which match the picture's
    // because the background is drawn unscaled from the top-left corner.
    const auto lines = form->findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
    for (const QFrame* line : lines) {
        // Only plain QFrame objects count as separator lines. Subclasses such as labels are
        // skipped by comparing the exact meta-object.
        if (line->metaObject() != &QFrame::staticMetaObject)
            continue;
        // Every pixel under the line is the plain grey of the pictured screen, never the set's dark frame.
        const QRect drawn = line->geometry();
        QVERIFY(!drawn.isEmpty());
        // The pixels are read from the background picture, not from a grab, so a control drawn
        // over the line cannot hide a crossing of the dark set.
        for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
            for (int x = drawn.left(); x <= drawn.right(); ++x)
                QVERIFY2(background.pixel(x, y) == qRgb(192, 192, 192),
                         qPrintable(QStringLiteral("line at %1,%2 %3x%4 crosses %5,%6")
                                        .arg(drawn.x())
                                        .arg(drawn.y())
                                        .arg(drawn.width())
                                        .arg(drawn.height())
                                        .arg(x)
                                        .arg(y)));
        }
    }
}

void TestFormFrame::framesKeepTheirBorders_data() {
    QTest::addColumn<QString>("window");
    // Only the windows listed here are checked, and each must have at least one group box.
    for (const char* window : {"TS_Form3", "SS_Form3", "SS_Form6"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TestFormFrame::framesKeepTheirBorders() {
    QFETCH(QString, window);
    FormWindow* form = Forms::show(window);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QImage shown = form->grab().toImage();
    const auto frames = form->findChildren<QGroupBox*>();
    QVERIFY(!frames.isEmpty());
    for (const QGroupBox* frame : frames) {
        // The bottom border runs unbroken from the left border to the right one: at every column one of its two
        // rows is darker than the grey inside.
        const QRect box = frame->geometry();
        // Two pixels are skipped at each end so that the corners, where the side borders meet the
        // bottom one, are not judged.
        for (int x = box.left() + 2; x <= box.right() - 2; ++x) {
            // A column counts as border if either of the bottom two rows is darker than grey 180.
            const bool border =
                qGray(shown.pixel(x, box.bottom())) < 180 || qGray(shown.pixel(x, box.bottom() - 1)) < 180;
            QVERIFY2(border, qPrintable(QStringLiteral("%1: gap at x %2").arg(frame->objectName()).arg(x)));
        }
    }
}

// QTEST_MAIN supplies a main that builds the QApplication and runs every private slot. The moc
// include is needed because Q_OBJECT classes are declared in this .cpp file.
QTEST_MAIN(TestFormFrame)
#include "tst_formframe.moc"
