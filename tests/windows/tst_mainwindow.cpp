// The main window Form1: its controls, the way on to the choosers and the instructions, the web links, and how the
// program ends.

#include "WindowChecks.h"

#include "WebLinks.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <cstdio>

using namespace tellura;
using namespace tellura::testing;

namespace {

// The test runs itself once more as a child program for what only a whole program run can show: how it ends.
constexpr char kChildVariable[] = "TELLURA_TEST_MAINWINDOW_CHILD";

// Collects every top-level FormWindow and skips other top-level widgets. The pointers are guarded,
// so a window destroyed along with another before qDeleteAll reaches it reads as null and is
// deleted only once.
QList<QPointer<FormWindow>> allWindows() {
    QList<QPointer<FormWindow>> windows;
    const auto topLevels = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevels) {
        if (auto* window = qobject_cast<FormWindow*>(widget))
            windows << window;
    }
    return windows;
}

// The parent test reads the child's standard output. Flushing after each line keeps the line from
// waiting in a buffer when the program ends. The parent splits on newlines and drops empty parts,
// so "after: " with no windows open still arrives as its own line, trailing blank included.
void report(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// "Exit This Program!" with a chooser and an editor open, and a picture pasted in the editor: the program must end
// at once, with every window gone and nothing asked. A question would block here and the parent's wait would fail.
int runExitChild() {
    // Option1 chooses Superstar, Command6 opens SS_Form2, and its Command1 opens the editor
    // SS_Form3. The parent expects "before: Form1 SS_Form2 SS_Form3".
    const FormWindow* main = Forms::show(QStringLiteral("Form1"));
    clickButton(main, QStringLiteral("Option1"));
    clickButton(main, QStringLiteral("Command6"));
    clickButton(Forms::loaded(QStringLiteral("SS_Form2")), QStringLiteral("Command1"));
    const FormWindow* editor = Forms::loaded(QStringLiteral("SS_Form3"));
    clickButton(editor, QStringLiteral("Command2")); // "Change Screen": unsaved work
    report(QStringLiteral("before: ") + openWindowNames().join(QLatin1Char(' ')));

    // The click is queued so that it runs inside the loop that exec starts, and exiting from the
    // click then ends that loop. An exit requested before exec runs would have no loop to end.
    // Using main as the context object drops the call if Form1 is destroyed first.
    QTimer::singleShot(0, main, [main] { clickButton(main, QStringLiteral("Command3")); });
    // Whatever code the program ends the loop with comes back here; the parent requires 0 and an
    // empty window list after it.
    const int code = QApplication::exec();
    report(QStringLiteral("after: ") + openWindowNames().join(QLatin1Char(' ')));
    // Anything still open is deleted while the QApplication made in main still exists.
    qDeleteAll(allWindows());
    return code;
}

// Closing Form1 leaves the chooser and the editor working; the program ends when the last of them is closed.
int runCloseChild() {
    // No option is clicked, so Form1's default (Option2, the base game) opens TS_Form2, and its
    // Command1 opens TS_Form3.
    FormWindow* main = Forms::show(QStringLiteral("Form1"));
    clickButton(main, QStringLiteral("Command6"));
    clickButton(Forms::loaded(QStringLiteral("TS_Form2")), QStringLiteral("Command1"));

    // In child mode, quitting on the last closed window is left at Qt's default of on, so this
    // loop ends only when the last of the remaining windows closes.
    QTimer::singleShot(0, main, [main] { main->close(); });
    // Queued after the close of Form1, so it reports what is left: the parent expects "main
    // closed: TS_Form2 TS_Form3". If the editor is not loaded, nothing is closed and the loop
    // never ends, which the parent sees as a timeout.
    QTimer::singleShot(0, [] {
        report(QStringLiteral("main closed: ") + openWindowNames().join(QLatin1Char(' ')));
        // The editor still works after the main window has gone.
        if (FormWindow* editor = Forms::loaded(QStringLiteral("TS_Form3"))) {
            // A click handled after Form1 is gone shows the editor still responds.
            clickButton(editor, QStringLiteral("Command2"));
            // The chooser is closed first so that closing the editor, as the last window, ends the
            // loop.
            Forms::loaded(QStringLiteral("TS_Form2"))->close();
            editor->close();
        }
    });
    const int code = QApplication::exec();
    report(QStringLiteral("after: ") + openWindowNames().join(QLatin1Char(' ')));
    qDeleteAll(allWindows());
    return code;
}

} // namespace

// Test class whose public slot receives every web address the program hands to the desktop
// services.
class TestMainWindow : public QObject {
    Q_OBJECT
public slots:
    // Must stay a slot with this exact name, since the URL handlers are registered by the string
    // "openUrl".
    void openUrl(const QUrl& url) { m_opened << url; }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void layout_data();
    void layout();
    void separators();
    void titleAndCredits();
    void labelsShowTheirWholeText();
    void letMeBegin_data();
    void letMeBegin();
    void letMeBeginTwiceKeepsOneChooser();
    void readTheInstructions();
    void webButtons_data();
    void webButtons();
    void openInBrowserIgnoresFailure();
    void programRun_data();
    void programRun();

private:
    // Form1 as shown by init for the current test.
    FormWindow* m_window = nullptr;
    // Addresses caught by openUrl, emptied before each test so that each test sees only its own.
    QList<QUrl> m_opened;
};

// Keeps the application alive when cleanup unloads every window between tests.
void TestMainWindow::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    Forms::registerAllWindows();
    // Web addresses reach this test instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
}

// Clearing first matters: webButtons compares the whole list, not just its last entry.
void TestMainWindow::init() {
    m_opened.clear();
    m_window = Forms::show(QStringLiteral("Form1"));
    QVERIFY(m_window);
}

void TestMainWindow::cleanup() {
    QVERIFY(unloadAllWindows());
}

// Handlers point at this object, so they are removed before it goes away.
void TestMainWindow::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestMainWindow::layout_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");

    QTest::newRow("title") << "Label1"
                           << "Tellura!" << QRect(960, 360, 3975, 1215);
    QTest::newRow("welcome") << "Label2"
                             << "Welcome to Tellura!" << QRect(960, 1680, 3975, 255);
    QTest::newRow("explanation")
        << "Label11"
        << "Before you proceed, I need to explain a few things to you.  This program is easy to use, but many people "
           "may find it complicated.  I suggest everyone to read the Instructions by clicking on the button on the "
           "right side.  After reading, you will get a better understanding on how to use this tool.  I tried to "
           "program this as easily as possible, but I'm not that great of a programmer yet."
        << QRect(960, 2040, 3975, 1455);
    QTest::newRow("object tool needed")
        << "Label12"
        << "Please note that you need The Sims Transmogrifier 2.0 in order for this program to work properly.  You can "
           "obtain this great tool by clicking on the \"Download The Sims Transmogrifier\" button below."
        << QRect(960, 3600, 3975, 855);
    QTest::newRow("screen size")
        << "Label13"
        << "Ah, and another thing.  This program would be best if you had your computer screen resolution set to 1024 "
           "x 768.  The reason this is needed is because some parts of this program have many smaller parts to it, "
           "that take up a lot of the screen.  Please change this now if you haven't."
        << QRect(960, 4560, 3975, 1335);
    QTest::newRow("download") << "Command1"
                              << "Download The Sims Transmogrifier 2.0!" << QRect(960, 5880, 3975, 375);
    QTest::newRow("expansion question")
        << "Label3"
        << "Since Superstar added more channels to the Televisions, I need to know whether you have this expansion "
           "pack or not.  Please select below:"
        << QRect(5160, 360, 3855, 735);
    QTest::newRow("no Superstar") << "Option2"
                                  << "No, I don't have Superstar" << QRect(5160, 1080, 2775, 255);
    QTest::newRow("Superstar") << "Option1"
                               << "Yes, I have Superstar" << QRect(5160, 1440, 2775, 255);
    QTest::newRow("begin") << "Command6"
                           << "Let me Begin!" << QRect(5160, 1800, 3975, 375);
    QTest::newRow("instructions") << "Command2"
                                  << "Read the Instructions!" << QRect(5160, 2280, 3975, 375);
    QTest::newRow("exit") << "Command3"
                          << "Exit This Program!" << QRect(5160, 2760, 3975, 375);
    QTest::newRow("home page") << "Command5"
                               << "Visit the Tellura! home page!" << QRect(5160, 4920, 3975, 375);
    QTest::newRow("community 1") << "Command4"
                                 << "Visit Mod The Sims!" << QRect(5160, 5400, 3975, 375);
    QTest::newRow("community 2") << "Command7"
                                 << "Visit The Sims Resource!" << QRect(5160, 5880, 3975, 375);
}

// Looked up by object name alone, then checked for caption, twip-derived geometry and visibility.
void TestMainWindow::layout() {
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    const QWidget* widget = m_window->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(captionOf(widget), caption);
    QCOMPARE(widget->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QVERIFY(widget->isVisible());
}

// Separators are recognised as plain QFrame direct children; exactly three must exist. Each
// expected line must lie inside one drawn frame, with both end points contained and a thickness of
// 2 pixels whichever way it runs.
void TestMainWindow::separators() {
    // Three 2-pixel lines, in twips: under the title, between the two halves, and above the credits.
    struct Line {
        int x1, y1, x2, y2;
    };
    const Line expected[] = {{840, 1560, 5040, 1560}, {5040, 240, 5040, 6720}, {5040, 3240, 9240, 3240}};
    QList<QRect> lines;
    const auto frames = m_window->findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
    for (const QFrame* frame : frames) {
        // Comparing the exact meta-object leaves out QFrame subclasses such as labels and group
        // boxes.
        if (frame->metaObject() == &QFrame::staticMetaObject)
            lines << frame->geometry();
    }
    QCOMPARE(lines.size(), 3);
    for (const Line& line : expected) {
        const QPoint from(twipsToPixels(line.x1), twipsToPixels(line.y1));
        const QPoint to(twipsToPixels(line.x2), twipsToPixels(line.y2));
        const bool found = std::any_of(lines.cbegin(), lines.cend(), [&](const QRect& drawn) {
            return drawn.contains(from) && drawn.contains(to) && qMin(drawn.width(), drawn.height()) == 2;
        });
        QVERIFY2(found, qPrintable(QStringLiteral("no line from %1,%2 to %3,%4 twips")
                                       .arg(line.x1)
                                       .arg(line.y1)
                                       .arg(line.x2)
                                       .arg(line.y2)));
    }
}

// The credits area spans 5160 to 9240 twips across and 3240 to 4920 down, a box 4080 by 1680. Any
// label touching it must lie wholly inside and have text, and at least one must be bold.
void TestMainWindow::titleAndCredits() {
    const auto* title = m_window->findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(title->font().bold());
    QCOMPARE(title->font().pixelSize(), 52); // 39 point at 96 dots per inch
    QVERIFY(title->font().families().contains(QStringLiteral("Comic Sans MS")));

    // The credits block sits between the separator above it and the first site button, with bold headings.
    const QRect block = twipsRect(5160, 3240, 9240 - 5160, 4920 - 3240);
    int bold = 0;
    const auto labels = m_window->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (!block.intersects(label->geometry()))
            continue;
        QVERIFY2(block.contains(label->geometry()), qPrintable(label->text()));
        QVERIFY(!label->text().isEmpty());
        bold += label->font().bold() ? 1 : 0;
    }
    QVERIFY(bold > 0);
}

// Each label's text is word-wrapped at the label's width inside a box 1 << 20 (1048576) pixels
// tall, so only the text limits the height. The needed height must fit the label; this applies
// even to labels that do not wrap.
void TestMainWindow::labelsShowTheirWholeText() {
    // The stand-in for "MS Sans Serif" is wider; no label may lose its last line below its box.
    const auto labels = m_window->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                                               Qt::AlignLeft | Qt::TextWordWrap, label->text());
        QVERIFY2(needed.height() <= label->height(), qPrintable(label->objectName()));
    }
}

// Clicks are option buttons pressed before Command6. Option2 starts checked, so no clicks lead to
// TS_Form2, and Option1 then Option2 returns to it.
void TestMainWindow::letMeBegin_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("chooser");
    QTest::newRow("at once: the base game") << QStringList() << "TS_Form2";
    QTest::newRow("Superstar") << QStringList{"Option1"} << "SS_Form2";
    QTest::newRow("Superstar, then no Superstar") << QStringList{"Option1", "Option2"} << "TS_Form2";
}

void TestMainWindow::letMeBegin() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, chooser);
    QVERIFY(m_window->findChild<QRadioButton*>(QStringLiteral("Option2"))->isChecked());
    for (const QString& option : std::as_const(clicks))
        QVERIFY(clickButton(m_window, option));
    QVERIFY(clickButton(m_window, QStringLiteral("Command6")));
    // Polled because the chooser may appear only after queued events run; Form1 must stay listed
    // first.
    QTRY_COMPARE(openWindowNames(), QStringList({QStringLiteral("Form1"), chooser}));
}

// A second Command6 must hand back the same SS_Form2 object with OptCheap still checked, showing
// the chooser was neither reloaded nor duplicated.
void TestMainWindow::letMeBeginTwiceKeepsOneChooser() {
    QVERIFY(clickButton(m_window, QStringLiteral("Option1")));
    QVERIFY(clickButton(m_window, QStringLiteral("Command6")));
    const FormWindow* chooser = Forms::loaded(QStringLiteral("SS_Form2"));
    QVERIFY(chooser);
    QVERIFY(clickButton(chooser, QStringLiteral("OptCheap")));
    QVERIFY(clickButton(m_window, QStringLiteral("Command6")));
    QCOMPARE(Forms::loaded(QStringLiteral("SS_Form2")), chooser);
    QCOMPARE(openWindows(QStringLiteral("SS_Form2")), 1);
    QVERIFY(chooser->findChild<QRadioButton*>(QStringLiteral("OptCheap"))->isChecked());
}

// The second click must reuse the loaded Form2 rather than open another.
void TestMainWindow::readTheInstructions() {
    QVERIFY(clickButton(m_window, QStringLiteral("Command2")));
    const FormWindow* instructions = Forms::loaded(QStringLiteral("Form2"));
    QVERIFY(instructions);
    QVERIFY(clickButton(m_window, QStringLiteral("Command2")));
    QCOMPARE(Forms::loaded(QStringLiteral("Form2")), instructions);
    QCOMPARE(openWindowNames(), QStringList({QStringLiteral("Form1"), QStringLiteral("Form2")}));
}

void TestMainWindow::webButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("address");
    QTest::newRow("The Sims Transmogrifier") << "Command1" << kTransmogrifierAddress;
    QTest::newRow("Tellura!") << "Command5" << kTelluraAddress;
    QTest::newRow("Mod The Sims") << "Command4" << kModTheSimsAddress;
    QTest::newRow("The Sims Resource") << "Command7" << kTheSimsResourceAddress;
}

// Exactly one address per click, over https, and no new window of the program's own.
void TestMainWindow::webButtons() {
    QFETCH(QString, button);
    QFETCH(QString, address);
    QVERIFY(clickButton(m_window, button));
    QCOMPARE(m_opened, QList<QUrl>({QUrl(address)}));
    QCOMPARE(m_opened.constFirst().scheme(), QStringLiteral("https"));
    QCOMPARE(openWindowNames(), QStringList({QStringLiteral("Form1")})); // no window of ours opens for a link
}

// OpenInBrowser returns 0 when the address is refused and the handler is not called. For a valid
// address it returns 1 and the handler receives exactly one address.
void TestMainWindow::openInBrowserIgnoresFailure() {
    // An address that is no address: nothing is opened, nothing is raised, and the caller goes on.
    QCOMPARE(OpenInBrowser(QStringLiteral("https://exa mple.org/")), 0);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(OpenInBrowser(QString::fromLatin1(kModTheSimsAddress)), 1);
    QCOMPARE(m_opened.size(), 1);
}

// "after: " ends in a blank because the empty window list joins to nothing after the label.
void TestMainWindow::programRun_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("expectedOutput");
    QTest::newRow("Exit This Program! ends everything at once")
        << "exit" << QStringList{"before: Form1 SS_Form2 SS_Form3", "after: "};
    QTest::newRow("closing Form1 leaves the others, the last one ends the program")
        << "close" << QStringList{"main closed: TS_Form2 TS_Form3", "after: "};
}

// Runs this same executable again with the mode variable set. The platform name is passed on so
// the child uses the same windowing platform as the parent. Error output is forwarded to the test
// log, while standard output is kept for comparison. A child stuck on a question never finishes,
// so after 30 seconds it is killed and the test fails.
void TestMainWindow::programRun() {
    QFETCH(QString, mode);
    QFETCH(QStringList, expectedOutput);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), mode);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the program did not end");
    }
    // A crash shows as an abnormal exit here, before the output and the exit code are compared.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             expectedOutput);
    QCOMPARE(child.exitCode(), 0);
}

// QTEST_MAIN cannot be used because main must branch. The QApplication is built first in both
// modes, and any non-empty value other than "exit" runs the close scenario.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString mode = qEnvironmentVariable(kChildVariable);
    if (!mode.isEmpty()) {
        // The child never runs initTestCase, so it registers the windows itself.
        Forms::registerAllWindows();
        return mode == QLatin1String("exit") ? runExitChild() : runCloseChild();
    }
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
