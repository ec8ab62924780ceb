// The common window frame and the window registry: title, fixed size, background, one instance per window, and
// unloading.

#include "WindowChecks.h"

#include "Colour.h"
#include "FormWindow.h"
#include "Forms.h"

#include <QScreen>

using namespace tellura;
using namespace tellura::testing;

namespace {

// A window of the program's frame that counts its loads and holds a little state of its own.
class ProbeWindow : public FormWindow {
    Q_OBJECT
public:
    ProbeWindow(const QString& name, FormSize size)
        : FormWindow(name, size) {
        ++created;
    }
    void Load() override {
        ++loads;
        state = QStringLiteral("loaded");
    }

    QString state;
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
    void unloadDestroysTheWindow_data();
    void unloadDestroysTheWindow();
    void showingAfterUnloadStartsAfresh();
};

void TestFormFrame::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    Forms::registerAllWindows();
    Forms::registerForm(QStringLiteral("ProbeNormal"),
                        [] { return new ProbeWindow(QStringLiteral("ProbeNormal"), FormSize::Normal); });
    Forms::registerForm(QStringLiteral("ProbeLarge"),
                        [] { return new ProbeWindow(QStringLiteral("ProbeLarge"), FormSize::Large); });
}

void TestFormFrame::init() {
    ProbeWindow::created = 0;
    ProbeWindow::loads = 0;
}

void TestFormFrame::cleanup() {
    QVERIFY(unloadAllWindows());
}

void TestFormFrame::frame_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QPoint>("emptySpot"); // on the pictured set's grey screen, where no control sits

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
    QVERIFY(!form->windowIcon().isNull());
    QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(form->palette().color(QPalette::Window), QColor(kLightGrey));

    // The background picture is drawn unscaled from the top-left corner: its grey screen shows where no control is,
    // and the dark set around it in the corner.
    const QImage shown = form->grab().toImage();
    QCOMPARE(shown.size(), clientSize);
    QCOMPARE(form->childAt(emptySpot), nullptr);
    QCOMPARE(shown.pixelColor(emptySpot), QColor(kLightGrey));
    QVERIFY(qGray(shown.pixel(2, 2)) < 100);
}

void TestFormFrame::centredWhenFirstShown() {
    FormWindow* form = Forms::show(QStringLiteral("ProbeNormal"));
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QRect available = form->screen()->availableGeometry();
    // Within the size of a caption bar: the frame's decoration may not be known when the window is placed.
    const QPoint offset = form->geometry().center() - available.center();
    QVERIFY2(std::abs(offset.x()) <= 30 && std::abs(offset.y()) <= 30,
             qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestFormFrame::showingAgainRaisesTheSameWindow() {
    auto* first = qobject_cast<ProbeWindow*>(Forms::show(QStringLiteral("ProbeNormal")));
    first->state = QStringLiteral("worked on");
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

void TestFormFrame::unloadDestroysTheWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Unload") << "Unload";
    QTest::newRow("close box") << "close";
}

void TestFormFrame::unloadDestroysTheWindow() {
    QFETCH(QString, how);
    QPointer<FormWindow> form = Forms::show(QStringLiteral("ProbeLarge"));
    QVERIFY(form);
    if (how == QLatin1String("Unload"))
        form->Unload();
    else
        form->close();
    QTRY_VERIFY(form.isNull());
    QCOMPARE(Forms::loaded(QStringLiteral("ProbeLarge")), nullptr);
}

void TestFormFrame::showingAfterUnloadStartsAfresh() {
    QPointer<ProbeWindow> first = qobject_cast<ProbeWindow*>(Forms::show(QStringLiteral("ProbeNormal")));
    first->state = QStringLiteral("worked on");
    first->Unload();
    QTRY_VERIFY(first.isNull());

    auto* second = qobject_cast<ProbeWindow*>(Forms::show(QStringLiteral("ProbeNormal")));
    QCOMPARE(ProbeWindow::created, 2);
    QCOMPARE(ProbeWindow::loads, 2);
    QCOMPARE(second->state, QStringLiteral("loaded"));
    QVERIFY(second->isVisible());
}

QTEST_MAIN(TestFormFrame)
#include "tst_formframe.moc"
