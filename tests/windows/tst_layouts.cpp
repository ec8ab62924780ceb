// What every window's layout keeps, whatever its rows say: each control inside the client area and on the light-grey
// screen of the background picture, no two controls on top of each other unless one sits in the other's frame, and
// every caption readable in full.

#include "WindowChecks.h"

#include "BuiltInPictures.h"
#include "Catalogue.h"
#include "Colour.h"

#include <QGroupBox>
#include <QPlainTextEdit>

using namespace tellura;
using namespace tellura::testing;

namespace {

bool isLine(const QWidget* widget) {
    return widget->metaObject() == &QFrame::staticMetaObject;
}

// The controls placed directly in `container`, separator lines aside: they may run onto the set's frame.
QList<QWidget*> placedControls(const QWidget* container) {
    QList<QWidget*> controls;
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (!isLine(child) && !child->isWindow())
            controls << child;
    }
    return controls;
}

QRect usedBox(const QWidget* control) {
    QRect box = control->geometry();
    if (qobject_cast<const QRadioButton*>(control))
        box.setWidth(std::min(box.width(), control->sizeHint().width()));
    return box;
}

QString describe(const QWidget* control) {
    return QStringLiteral("%1 \"%2\" at %3, %4")
        .arg(control->objectName(), captionOf(control))
        .arg(control->x())
        .arg(control->y());
}

} // namespace

class TestLayouts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void onTheGreyScreen_data();
    void onTheGreyScreen();
    void noControlCoversAnother_data();
    void noControlCoversAnother();
    void captionsReadInFull_data();
    void captionsReadInFull();

private:
    static void addEveryWindow();
};

void TestLayouts::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    Forms::registerAllWindows();
}

void TestLayouts::cleanup() {
    QVERIFY(unloadAllWindows());
}

void TestLayouts::addEveryWindow() {
    QTest::addColumn<QString>("window");
    for (const char* name : {"Form1", "Form2", "TS_Form2", "SS_Form2"})
        QTest::newRow(name) << QString::fromLatin1(name);
    for (const EditorConfig& config : allEditorConfigs())
        QTest::newRow(config.windowName.data()) << toQString(config.windowName);
}

void TestLayouts::onTheGreyScreen_data() {
    addEveryWindow();
}

void TestLayouts::onTheGreyScreen() {
    QFETCH(QString, window);
    const FormWindow* form = Forms::show(window);
    QVERIFY(form);
    const bool large = form->size() == FormWindow::clientSize(FormSize::Large);
    const QImage background = builtInPicture(large ? QStringLiteral(":/assets/backgrounds/large.bmp")
                                                   : QStringLiteral(":/assets/backgrounds/normal.bmp"))
                                  .convertToFormat(QImage::Format_RGB32);
    const QList<QWidget*> controls = placedControls(form);
    QVERIFY(!controls.isEmpty());
    for (const QWidget* control : controls) {
        const QRect box = control->geometry();
        QVERIFY2(form->rect().contains(box), qPrintable(describe(control) + QStringLiteral(" leaves the window")));
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if ((background.pixel(x, y) | 0xff000000u) != kLightGrey)
                    QFAIL(qPrintable(describe(control) +
                                     QStringLiteral(" covers the set's frame at %1, %2").arg(x).arg(y)));
            }
        }
    }
}

void TestLayouts::noControlCoversAnother_data() {
    addEveryWindow();
}

// Buttons, option buttons, frames, text boxes and bordered picture boxes paint their whole box, so none of them may
// cover another, unless the layout nests one in the other (the channel options stand inside the frame of their
// tile). Neighbours may share one pixel row or column: rows 240 twips apart hold options 255 twips high. An option
// button counts as wide as its circle and caption, since some boxes reach past their caption into the next column.
// Labels and the borderless thumbnails are left out: as the windows were designed, a label's box often reaches past its
// text into its neighbour ("Saving:" into the line after it), and the Superstar chooser's thumbnails touch by two rows.
void TestLayouts::noControlCoversAnother() {
    QFETCH(QString, window);
    const FormWindow* form = Forms::show(window);
    QVERIFY(form);
    QList<const QWidget*> containers{form};
    const auto frames = form->findChildren<QGroupBox*>();
    for (const QGroupBox* frame : frames)
        containers << frame;
    for (const QWidget* container : containers) {
        QList<QWidget*> controls = placedControls(container);
        controls.removeIf([](const QWidget* control) {
            const auto* frame = qobject_cast<const QFrame*>(control);
            return qobject_cast<const QLabel*>(control) ||
                   (frame && !qobject_cast<const QAbstractScrollArea*>(control) &&
                    frame->frameStyle() == QFrame::NoFrame);
        });
        for (qsizetype i = 0; i < controls.size(); ++i) {
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                const QRect first = usedBox(controls[i]);
                const QRect second = usedBox(controls[j]);
                const QRect overlap = first & second;
                const bool nested = first.contains(second) || second.contains(first);
                if (!nested && overlap.width() > 1 && overlap.height() > 1)
                    QFAIL(qPrintable(describe(controls[i]) + QStringLiteral(" and ") + describe(controls[j]) +
                                     QStringLiteral(" overlap")));
            }
        }
    }
}

void TestLayouts::captionsReadInFull_data() {
    addEveryWindow();
}

// The stand-in fonts are wider than the one the windows were designed with; the form builder condenses a caption
// until it fits, so none may be cut or pushed onto a line that its box does not show.
void TestLayouts::captionsReadInFull() {
    QFETCH(QString, window);
    const FormWindow* form = Forms::show(window);
    QVERIFY(form);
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
    }
}

QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
