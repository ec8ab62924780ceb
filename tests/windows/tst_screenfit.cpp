// Every window on small and scaled screens: 1366 x 768 and 1920 x 1080 desktops at 100, 150 and 200 %. A window that
// does not fit the free area of its screen is drawn smaller, controls, fonts and background picture alike, so that all
// of it, OK, Cancel, the framing buttons and Save included, can be reached; the window for any object keeps Preview,
// Save and the line that says what was saved in sight.
//
// Runs on six screens side by side (screens/six-desktops.json): the offscreen platform has no task bar, so each
// screen is as large as the free area that a Windows desktop of that size and scaling leaves beside its task bar of
// 40 pixels. A window opens on the screen of the active window: here a plain window shown there first.

#include "TestExports.h"
#include "WindowChecks.h"

#include "Catalogue.h"
#include "EditorLayouts.h"
#include "FaceEditor.h"
#include "Messages.h"
#include "PictureBox.h"
#include "ScreenEditor.h"
#include "ScriptedFileDialogs.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>

using namespace tellura;
using namespace tellura::testing;

namespace {

const QStringList kScreens{"1366x768 at 100 %",  "1366x768 at 150 %",  "1366x768 at 200 %",
                           "1920x1080 at 100 %", "1920x1080 at 150 %", "1920x1080 at 200 %"};

const QStringList kForms{"Form1",    "Form2",    "TS_Form2", "SS_Form2", "TS_Form3", "TS_Form4",
                         "TS_Form5", "SS_Form3", "SS_Form4", "SS_Form5", "SS_Form6"};

QScreen* screenNamed(const QString& name) {
    const auto screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// The size a window was designed at: the two large Superstar editors are larger than the rest.
QSize designSize(const QString& window) {
    const bool large = window == QLatin1String("SS_Form3") || window == QLatin1String("SS_Form6");
    return FormWindow::clientSize(large ? FormSize::Large : FormSize::Normal);
}

bool isLine(const QWidget* widget) {
    return widget->metaObject() == &QFrame::staticMetaObject;
}

// Where a control is, in the client area of its window.
QRect inWindow(const QWidget* control) {
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

QString describe(const QWidget* control) {
    const QRect box = inWindow(control);
    return QStringLiteral("%1 \"%2\" at %3, %4 (%5 x %6)")
        .arg(control->objectName(), captionOf(control))
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

// Whether the control lies in the part of a scroll area that scrolls: it may be out of sight, and scrolled to.
bool scrolls(const QWidget* control) {
    for (const QWidget* up = control->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
            area && up == area->viewport())
            return true;
    }
    return false;
}

// The controls that have to be in sight without scrolling.
QStringList mustReach(const QString& window) {
    if (window == FaceEditor::windowName())
        return {QStringLiteral("Preview"), QStringLiteral("Save"), QStringLiteral("Status")};
    const auto editor = std::ranges::find_if(
        allEditorConfigs(), [&](const EditorConfig& config) { return toQString(config.windowName) == window; });
    if (editor == allEditorConfigs().end())
        return {};
    QStringList names;
    for (const EditorCommand command :
         {EditorCommand::Ok, EditorCommand::Cancel, EditorCommand::SaveTv, EditorCommand::FramingSqueeze,
          EditorCommand::FramingFill, EditorCommand::FramingFit, EditorCommand::Preview, EditorCommand::ExportFolder})
        names << toQString(editorCommandName(command));
    return names;
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fitsTheScreen_data();
    void fitsTheScreen();
    void scaledFormDrawsTheWholeSet_data();
    void scaledFormDrawsTheWholeSet();
    void fillFollowsTheMouseOnAScaledEditor();

private:
    /// Shows `window` on the screen called `screen`.
    FormWindow* showOn(const QString& window, const QString& screen);
    /// How far the Fill cut of SS_Form3, opened on `screen` with a wide picture, moves when its screen picture is
    /// dragged `distance` pixels of the window to the left: the change of its focus, and the window's scale.
    std::pair<double, double> dragFill(const QString& screen, int distance);
    /// Opens a painting's export in the window for any object, lays a picture on it and saves it, so that the line
    /// under Save says what was saved.
    void saveAPainting(FaceEditor* editor);

    std::unique_ptr<QWidget> m_active; ///< the window active when a window of the program opens
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedFileDialogs m_dialogs;
    QStringList m_messages;
};

void TestScreenFit::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    Forms::registerAllWindows();
    setUserMessenger([this](QWidget*, const QString& message) { m_messages << message; });
    for (const QString& screen : kScreens)
        QVERIFY2(screenNamed(screen), qPrintable(QStringLiteral("no screen \"%1\": run with the offscreen platform's "
                                                                "configfile=screens/six-desktops.json")
                                                     .arg(screen)));
}

void TestScreenFit::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = ScriptedFileDialogs();
    setDefaultFileDialogProvider(m_dialogs.provider());
    m_messages.clear();
}

void TestScreenFit::cleanup() {
    m_active.reset();
    QVERIFY(unloadAllWindows());
}

FormWindow* TestScreenFit::showOn(const QString& window, const QString& screen) {
    QScreen* where = screenNamed(screen);
    if (!where)
        return nullptr;
    m_active = std::make_unique<QWidget>();
    m_active->setScreen(where);
    m_active->setGeometry(QRect(where->availableGeometry().topLeft() + QPoint(20, 20), QSize(100, 60)));
    m_active->show();
    m_active->activateWindow();
    if (!QTest::qWaitForWindowActive(m_active.get()))
        return nullptr;
    FormWindow* form = Forms::show(window);
    if (!form || !QTest::qWaitForWindowExposed(form))
        return nullptr;
    return form;
}

void TestScreenFit::saveAPainting(FaceEditor* editor) {
    const QString folder = m_dir->filePath(QStringLiteral("export"));
    const QString description =
        writeExport(folder, QStringLiteral("Painting"),
                    {{QStringLiteral("painting"),
                      {exportFrame(0, 0, QStringLiteral("painting\\Painting_large_front_p.bmp")),
                       exportFrame(1, 0, QStringLiteral("painting\\Painting_medium_front_p.bmp")),
                       exportFrame(2, 0, QStringLiteral("painting\\Painting_small_front_p.bmp"))}}});
    QVERIFY(!description.isEmpty());
    QVERIFY(editor->openExportFolder(folder));
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    editor->setPicture(picture);
    QVERIFY(editor->save());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
}

void TestScreenFit::fitsTheScreen_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("screen");
    for (const QString& screen : kScreens) {
        for (const QString& window : kForms + QStringList{FaceEditor::windowName()})
            QTest::addRow("%s on %s", qPrintable(window), qPrintable(screen)) << window << screen;
    }
}

void TestScreenFit::fitsTheScreen() {
    QFETCH(QString, window);
    QFETCH(QString, screen);
    FormWindow* form = showOn(window, screen);
    QVERIFY(form);
    auto* editor = qobject_cast<FaceEditor*>(form);
    if (editor)
        saveAPainting(editor);

    // The window with its frame lies in the free area of the screen it opened on.
    const QRect available = screenNamed(screen)->availableGeometry();
    const QRect frame = form->frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("the window, %1 x %2 with its frame, at %3, %4")
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(frame.x())
                                                       .arg(frame.y())));
    QCOMPARE(form->screen()->name(), screen);

    if (!editor) {
        // A form keeps its size where it fits, and is drawn as large as the free area allows where it does not.
        const QSize design = designSize(window);
        const QSize decoration = frame.size() - form->size();
        const bool fits = design.width() + decoration.width() <= available.width() &&
                          design.height() + decoration.height() <= available.height();
        if (fits) {
            QCOMPARE(form->size(), design);
        } else {
            QVERIFY(form->width() < design.width() && form->height() < design.height());
            QVERIFY2(frame.width() >= available.width() - 2 || frame.height() >= available.height() - 2,
                     "smaller than it needs to be");
            QVERIFY(std::abs(form->width() * design.height() - form->height() * design.width()) <=
                    std::max(design.width(), design.height()));
        }
    }

    // Every control lies in the window, or in a part that scrolls.
    const auto controls = form->findChildren<QWidget*>();
    for (const QWidget* control : controls) {
        if (control->isWindow() || !control->isVisibleTo(form) || scrolls(control))
            continue;
        QVERIFY2(form->rect().contains(inWindow(control)),
                 qPrintable(describe(control) + QStringLiteral(" leaves the window")));
    }
    // The buttons that finish the job are in sight.
    for (const QString& name : mustReach(window)) {
        const QWidget* control = form->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(control->isVisibleTo(form) && !scrolls(control) && form->rect().contains(inWindow(control)),
                 qPrintable(describe(control) + QStringLiteral(" is out of sight")));
    }

    if (editor) {
        // The line under Save shows all it says, and the frame keeps room to work in.
        const auto* status = editor->findChild<QLabel*>(QStringLiteral("Status"));
        QVERIFY(status->text().startsWith(QStringLiteral("Saved 3 files")));
        QVERIFY2(status->heightForWidth(status->width()) <= status->height(),
                 qPrintable(describe(status) + QStringLiteral(" is cut")));
        const auto* frameArea = editor->findChild<QScrollArea*>(QStringLiteral("FrameArea"));
        QVERIFY(frameArea->viewport()->width() >= 150 && frameArea->viewport()->height() >= 150);
        // At 100 % the column of controls beside the frame shows whole.
        if (screen.endsWith(QLatin1String("at 100 %")))
            QCOMPARE(editor->findChild<QScrollArea*>(QStringLiteral("ControlsArea"))->verticalScrollBar()->maximum(),
                     0);
        return;
    }

    // Every caption reads in full, in the font drawn at the window's scale.
    const auto labels = form->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->text().isEmpty())
            continue;
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY2(needed <= label->height(), qPrintable(describe(label) + QStringLiteral(" runs past its bottom")));
        if (!label->wordWrap())
            QVERIFY2(label->sizeHint().width() <= label->width() + 1,
                     qPrintable(describe(label) + QStringLiteral(" is cut at its right")));
    }
    const auto options = form->findChildren<QRadioButton*>();
    for (const QRadioButton* option : options) {
        QVERIFY2(option->sizeHint().width() <= option->width() + 1,
                 qPrintable(describe(option) + QStringLiteral(" is cut at its right")));
        // Its circle and its caption's line whole in its box.
        const int circle = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, option);
        QVERIFY2(std::max(circle, option->fontMetrics().height()) <= option->height(),
                 qPrintable(describe(option) + QStringLiteral(" is cut at its top and bottom")));
    }
}

void TestScreenFit::scaledFormDrawsTheWholeSet_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("screen");
    QTest::newRow("main window at 200 %") << "Form1"
                                          << "1366x768 at 200 %";
    QTest::newRow("base-game editor at 150 %") << "TS_Form3"
                                               << "1366x768 at 150 %";
    QTest::newRow("Superstar Expensive editor at 150 %") << "SS_Form3"
                                                         << "1366x768 at 150 %";
    QTest::newRow("Wall Mount editor at 200 %") << "SS_Form6"
                                                << "1920x1080 at 200 %";
}

// The background picture is drawn at the window's scale: the pictured set's dark frame still surrounds its grey
// screen, and every control stays on that screen.
void TestScreenFit::scaledFormDrawsTheWholeSet() {
    QFETCH(QString, window);
    QFETCH(QString, screen);
    FormWindow* form = showOn(window, screen);
    QVERIFY(form);
    const QSize design = designSize(window);
    const FormSize size = design == FormWindow::clientSize(FormSize::Large) ? FormSize::Large : FormSize::Normal;
    QVERIFY2(form->width() < design.width(), "the window is not drawn smaller");
    const double scale = double(form->width()) / design.width();
    const auto scaled = [scale](QPoint designed) {
        return QPoint(int(designed.x() * scale), int(designed.y() * scale));
    };
    const QRect screenArea = FormWindow::screenArea(size);
    const QRect area(scaled(screenArea.topLeft()), scaled(screenArea.bottomRight()));

    const QImage shown = form->grab().toImage().scaled(form->size());
    QVERIFY(qGray(shown.pixel(2, 2)) < 100);
    // The set's frame beside the screen's right edge and under its bottom edge.
    const QPoint right = scaled(QPoint(screenArea.right() + 10, screenArea.center().y()));
    const QPoint below = scaled(QPoint(screenArea.center().x(), screenArea.bottom() + 10));
    QVERIFY2(qGray(shown.pixel(right)) < 100,
             qPrintable(QStringLiteral("light at %1, %2").arg(right.x()).arg(right.y())));
    QVERIFY2(qGray(shown.pixel(below)) < 100,
             qPrintable(QStringLiteral("light at %1, %2").arg(below.x()).arg(below.y())));

    const auto controls = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* control : controls) {
        if (control->isWindow() || isLine(control))
            continue;
        QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(control->geometry()),
                 qPrintable(describe(control) + QStringLiteral(" leaves the set's screen")));
    }
}

std::pair<double, double> TestScreenFit::dragFill(const QString& screen, int distance) {
    auto* editor = qobject_cast<ScreenEditor*>(showOn(QStringLiteral("SS_Form3"), screen));
    if (!editor)
        return {};
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    const QString picture = m_dir->filePath(QStringLiteral("wide.png"));
    if (!wide.save(picture) || !editor->openPicture(picture))
        return {};
    editor->setFramingMode(Framing::Fill);
    auto* box = editor->findChild<PictureBox*>(QStringLiteral("Picture2"));
    const double before = editor->framing().focus.x();
    const QPoint middle = box->contentsRect().center();
    QTest::mousePress(box, Qt::LeftButton, {}, middle);
    QTest::mouseMove(box, middle - QPoint(distance / 2, 0));
    QTest::mouseMove(box, middle - QPoint(distance, 0));
    QTest::mouseRelease(box, Qt::LeftButton, {}, middle - QPoint(distance, 0));
    const std::pair moved(editor->framing().focus.x() - before, editor->scale());
    editor->Unload();
    return moved;
}

// Dragging the picture in a screen picture drawn smaller moves it as far across the picture as the same drag of the
// picture's own pixels does at full size: it stays under the mouse.
void TestScreenFit::fillFollowsTheMouseOnAScaledEditor() {
    constexpr int kDistance = 40;
    const auto [full, one] = dragFill(QStringLiteral("1920x1080 at 100 %"), kDistance);
    QCOMPARE(one, 1.0);
    QVERIFY(full > 0);
    QVERIFY(unloadAllWindows());
    const auto [small, scale] = dragFill(QStringLiteral("1366x768 at 150 %"), qRound(kDistance * 0.8));
    QVERIFY(scale < 0.9);
    // The drag of 32 window pixels is 32 / scale pixels of the picture.
    const double expected = full * qRound(kDistance * 0.8) / scale / kDistance;
    QVERIFY2(std::abs(small - expected) <= 0.02 * expected,
             qPrintable(QStringLiteral("moved %1 of the picture's width, not %2").arg(small).arg(expected)));
}

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
