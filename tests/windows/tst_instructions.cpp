// The instructions window Form2: its two read-only text boxes and "I'm Done!".

#include "WindowChecks.h"

#include "Instructions.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

using namespace tellura;
using namespace tellura::testing;

namespace {

// The instructions as pieces: every piece is one line of the text box, every inner list one paragraph.
using Paragraphs = QList<QStringList>;

Paragraphs singleTiledParagraphs() {
    return {
        {"Welcome to the Instructions for Single-Tiled TV's!"},
        {"Before you begin, you must have The Sims ", "Transmogrifier 2.0 in order for this program to work ",
         "correctly."},
        {"Ok, Single Tiled TV's are really easy to create using ", "this tool.  To begin, follow these short steps..."},
        {"Open The Sims Transmogrifier 2.0"},
        {"Locate the televisions in that program.  They ", "should be called \"tvs\"."},
        {"For Single-Tiled TV's, look for the ones with no \"+\" ",
         "symbol in \"Objects in Selected File\".  The \"+\" ", "Symbol means that object is Multi-Tiled."},
        {"Select your Single-Tiled TV then hit the \"Clone ", "Object\" button.  Give your object new details, then ",
         "click the \"OK\" button."},
        {"Now you will want to hit the \"Export Object\" button. ",
         " All you need to do is to make sure that the \"Just ", "Change Colors\" option is checked, as well as the ",
         "\"One Zoom, One Channel\" option.  Then hit \"OK\" ", "and find a place to save your file."},
        {"Hurray, you can now use this program to start ", "changing your screens!  Depending on whatever ",
         "TV you selected, you need to match it with the one ", "you cloned in The Sims Transmogrifer."},
        {"Once you matched your TV, select it and you will ", "be able to modify the looks.  It's pretty simple.  You ",
         "have the \"Open Image\" button that will let you ", "select any image you want for your screen, as well ",
         "as the \"Change Screen\" button which will take that ", "image and paste it onto your TV.  It even has a ",
         "\"Clear Screen\" option that will return the screen ", "back to its original state."},
        {"After modifying your TV, you will need to save it. It's ",
         "really easy to do, just read the \"Save Notes\" that ", "are on each form and match the file's name to the ",
         "old file."},
        {"Once you think you are done, return to The Sims ", "Transmogrifier and select the \"Import Object\" ",
         "button.  Locate your exported file and import it.  ", "Then select the \"View Object\" button, and volia, ",
         "you have new channels on your TV!"},
        {"Now, all you need to do is give it a new name, ", "price, and description, and you have a TV with ",
         "different screens!"},
    };
}

Paragraphs multiTiledParagraphs() {
    Paragraphs paragraphs = singleTiledParagraphs();
    paragraphs[0] = {"Welcome to the Instructions for Multi-Tiled TV's!"};
    paragraphs[2] = {"Ok, Multi-Tiled TV's are a bit harder to create using this tool.  To begin, follow these short "
                     "steps..."};
    paragraphs[5] = {"For Multi-Tiled TV's, look for the ones with the \"+\" symbol in \"Objects in Selected File\".  "
                     "The \"+\" Symbol means that object is Multi-Tiled."};
    paragraphs[6] = {"Select your Multi-Tiled TV then hit the \"Clone Object\" button.  Give your object new details, "
                     "then click the \"OK\" button."};
    return paragraphs;
}

// Lines joined by CR LF, an empty line between paragraphs, a CR LF after the last.
QString joined(const Paragraphs& paragraphs, const QString& lineBreak) {
    QStringList blocks;
    for (const QStringList& paragraph : paragraphs)
        blocks << paragraph.join(lineBreak);
    return blocks.join(lineBreak + lineBreak) + lineBreak;
}

} // namespace

class TestInstructions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void text_data();
    void text();
    void readOnly_data();
    void readOnly();
    void scrollableAndSelectable_data();
    void scrollableAndSelectable();
    void handBrokenLinesStayWhole();
    void imDoneUnloads();
    void showingAgainKeepsOneWindow();

private:
    FormWindow* m_window = nullptr;
};

void TestInstructions::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    Forms::registerAllWindows();
}

void TestInstructions::init() {
    m_window = Forms::show(QStringLiteral("Form2"));
    QVERIFY(m_window);
}

void TestInstructions::cleanup() {
    QVERIFY(unloadAllWindows());
}

void TestInstructions::layout_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("left box, single-tiled") << "Text1_1"
                                            << "" << QRect(960, 360, 3975, 5415);
    QTest::newRow("right box, multi-tiled") << "Text1_0"
                                            << "" << QRect(5160, 360, 3975, 5415);
    QTest::newRow("I'm Done!") << "Command1"
                               << "I'm Done!" << QRect(960, 5880, 8175, 375);
}

void TestInstructions::layout() {
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    const QWidget* widget = findControl(m_window, control, caption);
    QVERIFY(widget);
    QCOMPARE(captionOf(widget), caption);
    QCOMPARE(widget->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void TestInstructions::text_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("multiTiled");
    QTest::addColumn<QString>("expected");
    QTest::newRow("left, single-tiled") << "Text1_1" << false << joined(singleTiledParagraphs(), "\r\n");
    QTest::newRow("right, multi-tiled") << "Text1_0" << true << joined(multiTiledParagraphs(), "\r\n");
}

void TestInstructions::text() {
    QFETCH(QString, box);
    QFETCH(bool, multiTiled);
    QFETCH(QString, expected);

    // The text as the program holds it, CR LF for CR LF.
    const QString held = instructionsText(multiTiled);
    const QStringList heldLines = held.split(QStringLiteral("\r\n"));
    const QStringList expectedLines = expected.split(QStringLiteral("\r\n"));
    for (qsizetype line = 0; line < qMin(heldLines.size(), expectedLines.size()); ++line)
        QCOMPARE(heldLines[line], expectedLines[line]); // names the first line that differs
    QCOMPARE(heldLines.size(), expectedLines.size());
    QCOMPARE(held, expected);

    // What the box shows: the same lines, with no stray carriage returns.
    const auto* edit = m_window->findChild<QPlainTextEdit*>(box);
    QVERIFY(edit);
    QCOMPARE(edit->toPlainText(), QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(!edit->toPlainText().contains(QLatin1Char('\r')));
    QCOMPARE(edit->document()->blockCount(), expectedLines.size());
}

void TestInstructions::readOnly_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QKeySequence>("keys");
    for (const char* box : {"Text1_1", "Text1_0"}) {
        QTest::addRow("%s letters", box) << box << "hello" << QKeySequence();
        QTest::addRow("%s return", box) << box << "" << QKeySequence(Qt::Key_Return);
        QTest::addRow("%s backspace", box) << box << "" << QKeySequence(Qt::Key_Backspace);
        QTest::addRow("%s delete", box) << box << "" << QKeySequence(Qt::Key_Delete);
        QTest::addRow("%s paste", box) << box << "" << QKeySequence(QKeySequence::Paste);
        QTest::addRow("%s cut", box) << box << "" << QKeySequence(QKeySequence::Cut);
        QTest::addRow("%s undo", box) << box << "" << QKeySequence(QKeySequence::Undo);
    }
}

void TestInstructions::readOnly() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QKeySequence, keys);
    auto* edit = m_window->findChild<QPlainTextEdit*>(box);
    QVERIFY(edit);
    const QString before = edit->toPlainText();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));

    edit->setFocus();
    // Everything selected first, so that cutting, deleting and typing would all hit the text.
    QTest::keySequence(edit, QKeySequence::SelectAll);
    QVERIFY(edit->textCursor().hasSelection());
    QTest::keyClicks(edit, typed);
    if (!keys.isEmpty())
        QTest::keySequence(edit, keys);

    QCOMPARE(edit->toPlainText(), before);
    QVERIFY(!edit->document()->isModified());
}

void TestInstructions::scrollableAndSelectable_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("left") << "Text1_1";
    QTest::newRow("right") << "Text1_0";
}

void TestInstructions::scrollableAndSelectable() {
    QFETCH(QString, box);
    auto* edit = m_window->findChild<QPlainTextEdit*>(box);
    QVERIFY(edit);
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The text is longer than the box, and no line is cut off at the right edge.
    QVERIFY(edit->verticalScrollBar()->maximum() > 0);
    QVERIFY(edit->horizontalScrollBar()->maximum() == 0);

    // The keyboard moves through the text and scrolls it, and selects.
    edit->setFocus();
    QCOMPARE(edit->verticalScrollBar()->value(), 0);
    QTest::keySequence(edit, QKeySequence::MoveToEndOfDocument);
    QVERIFY(edit->verticalScrollBar()->value() >= edit->verticalScrollBar()->maximum() - 1);
    QTest::keySequence(edit, QKeySequence::SelectPreviousLine);
    QTest::keySequence(edit, QKeySequence::SelectStartOfLine);
    QCOMPARE(edit->textCursor().selectedText(), QStringLiteral("different screens!\u2029"));
}

void TestInstructions::handBrokenLinesStayWhole() {
    // The lines of the left box were broken by hand to fit it: none may be broken once more, leaving its last word
    // alone on a line of its own.
    const auto* edit = m_window->findChild<QPlainTextEdit*>(QStringLiteral("Text1_1"));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        edit->document()->documentLayout()->blockBoundingRect(block); // lays the block out
        QVERIFY2(block.layout()->lineCount() == 1, qPrintable(block.text()));
    }
}

void TestInstructions::imDoneUnloads() {
    const QPointer<FormWindow> window = m_window;
    QVERIFY(clickButton(window, QStringLiteral("Command1")));
    QTRY_VERIFY(window.isNull());
    QVERIFY(!Forms::loaded(QStringLiteral("Form2")));

    // Shown again, it is a new window.
    FormWindow* again = Forms::show(QStringLiteral("Form2"));
    QVERIFY(again);
    QCOMPARE(openWindows(QStringLiteral("Form2")), 1);
}

void TestInstructions::showingAgainKeepsOneWindow() {
    auto* edit = m_window->findChild<QPlainTextEdit*>(QStringLiteral("Text1_0"));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const int scrolled = edit->verticalScrollBar()->maximum() / 2;
    QVERIFY(scrolled > 0);
    edit->verticalScrollBar()->setValue(scrolled);
    QCOMPARE(Forms::show(QStringLiteral("Form2")), m_window);
    QCOMPARE(openWindows(QStringLiteral("Form2")), 1);
    QCOMPARE(edit->verticalScrollBar()->value(), scrolled);
}

QTEST_MAIN(TestInstructions)
#include "tst_instructions.moc"
