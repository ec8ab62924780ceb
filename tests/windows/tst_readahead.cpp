// The start-up read-ahead: the first paint of every window shows its own background, whether or not it was read
// ahead for it.

#include "FormWindow.h"
#include "ReadAhead.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <memory>
#include <vector>

using namespace tellura;

Q_DECLARE_METATYPE(tellura::FormSize)
Q_DECLARE_METATYPE(QList<tellura::FormSize>)

class TestReadAhead : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void firstPaintShowsTheBackground_data();
    void firstPaintShowsTheBackground();
};

void TestReadAhead::cleanup() {
    // A read-ahead no window took would be taken by the next row's window of that size.
    ReadAhead::background(FormSize::Normal);
    ReadAhead::background(FormSize::Large);
}

void TestReadAhead::firstPaintShowsTheBackground_data() {
    QTest::addColumn<bool>("readAhead");
    QTest::addColumn<FormSize>("readFor");
    QTest::addColumn<QList<FormSize>>("windows"); // made together, then shown together

    using S = FormSize;
    QTest::newRow("read ahead for it") << true << S::Normal << QList<S>{S::Normal};
    QTest::newRow("read ahead for a large window") << true << S::Large << QList<S>{S::Large};
    QTest::newRow("read ahead for the other size") << true << S::Normal << QList<S>{S::Large};
    QTest::newRow("nothing read ahead") << false << S::Normal << QList<S>{S::Normal};
    // Only one of them can take the picture read ahead; the other reads its own.
    QTest::newRow("two windows of the size read ahead") << true << S::Normal << QList<S>{S::Normal, S::Normal};
}

void TestReadAhead::firstPaintShowsTheBackground() {
    QFETCH(bool, readAhead);
    QFETCH(FormSize, readFor);
    QFETCH(QList<FormSize>, windows);

    if (readAhead)
        ReadAhead::start(readFor);
    std::vector<std::unique_ptr<FormWindow>> shown;
    for (const FormSize size : windows)
        shown.push_back(std::make_unique<FormWindow>(QStringLiteral("Probe%1").arg(shown.size()), size));
    for (const auto& window : shown)
        window->show();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        FormWindow& window = *shown[std::size_t(i)];
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // What the window put into its backing store when it was painted, not a fresh rendering of it.
        const QImage painted =
            window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected =
            FormWindow::backgroundPicture(windows[i]).copy(window.rect()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(painted.size(), expected.size());
        QVERIFY2(painted == expected, qPrintable(QStringLiteral("window %1").arg(i)));
    }
}

QTEST_MAIN(TestReadAhead)
#include "tst_readahead.moc"
