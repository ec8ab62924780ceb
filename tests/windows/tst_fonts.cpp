// The program's fonts outside the forms: one sans-serif default for every kind of text (useProgramFont, as the program
// sets it at start), and the saved note's check mark only where the note's own font has one.
//
// Under Wine the Wine tests run this test with the Windows platform, whose theme gives message boxes, tool tips and
// menus fonts of their own, and whose font engines draw condensed text.

#include "FormBuilder.h"
#include "PreviewWindow.h"
#include "ScreenEditor.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <memory>
#include <vector>

using namespace tellura;

namespace {

/// Sans-serif faces that the program asks for or that stand in for them on the systems it is tested on.
const QStringList kSansSerifFaces{QStringLiteral("Segoe UI"),        QStringLiteral("Tahoma"),
                                  QStringLiteral("Arial"),           QStringLiteral("Microsoft Sans Serif"),
                                  QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};

/// How many gaps between words `text` shows, drawn in `font`: runs of at least three pixel columns without ink (a
/// blank is three pixels wide at the forms' size, and letters stand closer).
int wordGaps(const QString& text, const QFont& font) {
    const QSize size(int(QFontMetricsF(font).horizontalAdvance(text)) + 8, QFontMetrics(font).height() + 4);
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(2, QFontMetrics(font).ascent() + 2), text);
    painter.end();
    std::vector<bool> ink(std::size_t(size.width()), false);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            ink[std::size_t(x)] = ink[std::size_t(x)] || qGray(drawn.pixel(x, y)) < 160;
    int gaps = 0;
    int blank = 0;
    bool started = false;
    for (const bool column : ink) {
        if (column) {
            gaps += started && blank >= 3;
            started = true;
            blank = 0;
        } else {
            ++blank;
        }
    }
    return gaps;
}

/// The face a font is drawn with.
QString drawnFamily(const QFont& font) {
    return QFontInfo(font).family();
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void applicationFontIsSansSerif();
    void everyTextTakesTheApplicationFont_data();
    void everyTextTakesTheApplicationFont();
    void savedNoteMarksOnlyWithItsOwnGlyph_data();
    void savedNoteMarksOnlyWithItsOwnGlyph();
    void narrowedCaptionKeepsItsBlanks_data();
    void narrowedCaptionKeepsItsBlanks();
};

void TestFonts::initTestCase() {
    // As the program starts.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useProgramFont();
}

void TestFonts::applicationFontIsSansSerif() {
    const QString family = drawnFamily(QApplication::font());
    QVERIFY2(kSansSerifFaces.contains(family), qPrintable(family));
    // The platform's size is kept.
    QVERIFY(QApplication::font().pointSizeF() > 0 || QApplication::font().pixelSize() > 0);
}

void TestFonts::everyTextTakesTheApplicationFont_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("message box") << QStringLiteral("message box");
    QTest::newRow("tool tip") << QStringLiteral("tool tip");
    QTest::newRow("menu") << QStringLiteral("menu");
    QTest::newRow("preview caption") << QStringLiteral("preview caption");
}

void TestFonts::everyTextTakesTheApplicationFont() {
    QFETCH(QString, text);
    QFont font;
    if (text == QLatin1String("message box")) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tellura!"), QStringLiteral("A message."));
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        font = label->font();
    } else if (text == QLatin1String("tool tip")) {
        font = QApplication::font("QTipLabel"); // the class of Qt's tool tips ("Saved …" after Save TV)
    } else if (text == QLatin1String("menu")) {
        QMenu menu;
        font = menu.font();
    } else {
        PreviewWindow preview(nullptr);
        const auto* caption = preview.findChild<QLabel*>(QStringLiteral("PreviewCaption"));
        QVERIFY(caption);
        font = caption->font();
    }
    QCOMPARE(drawnFamily(font), drawnFamily(QApplication::font()));
}

void TestFonts::savedNoteMarksOnlyWithItsOwnGlyph_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("stretch");
    QTest::addColumn<QString>("note");

    // DejaVu Sans has a check mark; Liberation Sans has none, and the system would borrow another face's.
    QTest::newRow("face with the mark") << QStringLiteral("DejaVu Sans") << 100
                                        << QStringLiteral("\u2713 saved: 1 file (top)");
    QTest::newRow("face without it") << QStringLiteral("Liberation Sans") << 100
                                     << QStringLiteral("saved: 1 file (top)");
    QTest::newRow("face without it, condensed to fit")
        << QStringLiteral("Liberation Sans") << 85 << QStringLiteral("saved: 1 file (top)");
}

void TestFonts::savedNoteMarksOnlyWithItsOwnGlyph() {
    QFETCH(QString, family);
    QFETCH(int, stretch);
    QFETCH(QString, note);
    QFont font(family);
    font.setPixelSize(11);
    font.setStretch(stretch);
    if (drawnFamily(font) != family)
        QSKIP(qPrintable(family + QStringLiteral(" is not installed")));
    QCOMPARE(savedNoteText(QStringLiteral("1 file (top)"), font), note);
}

void TestFonts::narrowedCaptionKeepsItsBlanks_data() {
    QTest::addColumn<int>("percent");
    // The heading of the choosers takes 98 % in the stand-in faces, the leaders of the sprite notes 87 %.
    QTest::newRow("slightly narrowed") << 98;
    QTest::newRow("narrowed more") << 87;
    QTest::newRow("as narrow as it goes") << 80;
}

// A caption too wide for its box is drawn narrower, with every blank still showing between its words.
void TestFonts::narrowedCaptionKeepsItsBlanks() {
    QFETCH(int, percent);
    const QString text = QStringLiteral("Please select the television you want to edit below");
    const QFont natural = formFont(FontStyle::Dialog);
    QCOMPARE(wordGaps(text, natural), int(text.count(QLatin1Char(' '))));
    const qreal width = QFontMetricsF(natural).horizontalAdvance(text) * percent / 100;
    const QFont narrowed =
        narrowedToFit(natural, [&](const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text) <= width; });
    QVERIFY(QFontMetricsF(narrowed).horizontalAdvance(text) < QFontMetricsF(natural).horizontalAdvance(text));
    QCOMPARE(wordGaps(text, narrowed), int(text.count(QLatin1Char(' '))));
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
