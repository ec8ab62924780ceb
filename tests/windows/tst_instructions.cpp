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

// The text's paragraphs, split as the window holds them: an empty line between paragraphs, a CR LF after the last.
QStringList paragraphsOf(const QString& text) {
    if (!text.endsWith(QStringLiteral("\r\n")))
        return {};
    return text.chopped(2).split(QStringLiteral("\r\n\r\n"));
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
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<QString>("expected");

    // Hand-chosen paragraphs: each kind's own wording, a paragraph broken by hand (the breaks keep the blank before
    // them, and one line starts with a blank), the program's own spellings, and the last paragraph.
    QTest::newRow("single-tiled welcome")
        << "Text1_1" << false << 0 << "Welcome to the Instructions for Single-Tiled TV's!";
    QTest::newRow("multi-tiled welcome") << "Text1_0" << true << 0
                                         << "Welcome to the Instructions for Multi-Tiled TV's!";
    QTest::newRow("single-tiled, broken by hand") << "Text1_1" << false << 2
                                                  << "Ok, Single Tiled TV's are really easy to create using \r\nthis "
                                                     "tool.  To begin, follow these short steps...";
    QTest::newRow("multi-tiled, one line")
        << "Text1_0" << true << 2
        << "Ok, Multi-Tiled TV's are a bit harder to create using this tool.  To begin, follow these short steps...";
    QTest::newRow("a line starting with a blank")
        << "Text1_1" << false << 7
        << "Now you will want to hit the \"Export Object\" button. \r\n All you need to do is to make sure that the "
           "\"Just \r\nChange Colors\" option is checked, as well as the \r\n\"One Zoom, One Channel\" option.  Then "
           "hit \"OK\" \r\nand find a place to save your file.";
    QTest::newRow("the program's own spelling")
        << "Text1_0" << true << 8
        << "Hurray, you can now use this program to start \r\nchanging your screens!  Depending on whatever \r\nTV you "
           "selected, you need to match it with the one \r\nyou cloned in The Sims Transmogrifer.";
    QTest::newRow("last paragraph") << "Text1_0" << true << 12
                                    << "Now, all you need to do is give it a new name, \r\nprice, and description, and "
                                       "you have a TV with \r\ndifferent screens!";
}

void TestInstructions::text() {
    QFETCH(QString, box);
    QFETCH(bool, multiTiled);
    QFETCH(int, paragraph);
    QFETCH(QString, expected);

    // The text as the program holds it, CR LF for CR LF: thirteen paragraphs.
    const QString held = instructionsText(multiTiled);
    const QStringList paragraphs = paragraphsOf(held);
    QCOMPARE(paragraphs.size(), 13);
    QCOMPARE(paragraphs[paragraph], expected);

    // The two kinds differ in the welcome and three steps only.
    const QStringList other = paragraphsOf(instructionsText(!multiTiled));
    QCOMPARE(other.size(), 13);
    for (int i = 0; i < 13; ++i)
        QCOMPARE(paragraphs[i] != other[i], i == 0 || i == 2 || i == 5 || i == 6);

    // What the box shows: the same lines, with no stray carriage returns.
    const auto* edit = m_window->findChild<QPlainTextEdit*>(box);
    QVERIFY(edit);
    QCOMPARE(edit->toPlainText(), QString(held).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(edit->document()->blockCount(), held.count(QStringLiteral("\r\n")) + 1);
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
