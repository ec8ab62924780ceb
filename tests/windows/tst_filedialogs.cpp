// The file-dialog layer: filters, the cancel meaning, and Qt's own dialog driven as a user would, by typing a path.

#include "FileDialogs.h"
#include "ScriptedFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tellura;

namespace {

// Runs `act` on the file dialog called `name` as soon as it is open, while the code under test waits in ShowOpen or
// ShowSave. If anything goes wrong the dialog is closed, so that the test cannot hang.
void whenDialogOpens(const QString& name, std::function<void(QFileDialog*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act = std::move(act)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || dialog->objectName() != name || !dialog->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
            return;
        }
    });
    timer->start();
}

void typeAndEnter(QFileDialog* dialog, const QString& text) {
    // As a user would: in the active dialog, with the file name field focused. (Without the focus the dialog takes
    // a typed path that names an existing file for a click in its list, and rewrites the field.)
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void touch(const QString& path, const QByteArray& content = "x") {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    void nameFilters_data();
    void nameFilters();
    void scriptedDialogsFollowTheCancelMeaning();

    void openTakesATypedPath();
    void cancelledDialogAnswersNoAndClearsThePath_data();
    void cancelledDialogAnswersNoAndClearsThePath();
    void saveOffersTheNameAndReplacesWithoutAsking();
    void saveTakesTheChosenTypeAndAddsTheExtension_data();
    void saveTakesTheChosenTypeAndAddsTheExtension();
    void startsWhereItWasLastUsed();
};

void TestFileDialogs::nameFilters_data() {
    QTest::addColumn<QString>("fileTypes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("description with a trailing blank, several patterns")
        << "Image Files |*.bmp;*.gif;*.jpg;*.jpeg" << QStringList{"Image Files (*.bmp *.gif *.jpg *.jpeg)"};
    // Qt reads the patterns from the parentheses: "BMP (*.bmp) (*.bmp)" would do too, but looks odd.
    QTest::newRow("description already naming its pattern, trailing bar")
        << "BMP (*.bmp)|*.bmp|" << QStringList{"BMP (*.bmp)"};
    QTest::newRow("two pairs") << "Pictures|*.png|All files|*.*" << QStringList{"Pictures (*.png)", "All files (*.*)"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("description without patterns is dropped") << "Nothing|" << QStringList{};
}

void TestFileDialogs::nameFilters() {
    QFETCH(QString, fileTypes);
    QFETCH(QStringList, expected);
    QCOMPARE(nameFiltersFromFileTypes(fileTypes), expected);
}

void TestFileDialogs::scriptedDialogsFollowTheCancelMeaning() {
    ScriptedFileDialogs script;
    auto dialog = script.provider()(nullptr, QStringLiteral("CommonDialog1"));
    script.cancel();
    script.answer(QStringLiteral("/somewhere/sprite.bmp"));

    dialog->path = QStringLiteral("offered.bmp");
    QVERIFY(!dialog->ShowOpen());
    QCOMPARE(dialog->path, QString());

    dialog->path = QStringLiteral("offered.bmp");
    QVERIFY(dialog->ShowSave());
    QCOMPARE(dialog->path, QStringLiteral("/somewhere/sprite.bmp"));
    QCOMPARE(script.calls().size(), 2);
    QCOMPARE(script.calls()[1].path, QStringLiteral("offered.bmp"));
    QVERIFY(script.calls()[1].save);
}

void TestFileDialogs::openTakesATypedPath() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("holiday.jpg"));
    touch(path);
    QWidget window;
    window.show();
    auto dialog = qtFileDialogs()(&window, QStringLiteral("CommonDialog2"));
    dialog->fileTypes = QStringLiteral("Image Files |*.bmp;*.gif;*.jpg;*.jpeg");

    QStringList filters;
    bool accepting = false;
    whenDialogOpens(QStringLiteral("CommonDialog2"), [&](QFileDialog* shown) {
        filters = shown->nameFilters();
        accepting = shown->acceptMode() == QFileDialog::AcceptOpen && shown->fileMode() == QFileDialog::ExistingFile;
        typeAndEnter(shown, path);
    });
    QVERIFY(dialog->ShowOpen());
    QCOMPARE(dialog->path, path);
    QCOMPARE(filters, QStringList{QStringLiteral("Image Files (*.bmp *.gif *.jpg *.jpeg)")});
    QVERIFY(accepting);
}

void TestFileDialogs::cancelledDialogAnswersNoAndClearsThePath_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("escape"); // the Escape key, or the dialog rejected as its Cancel button does

    QTest::newRow("open, Escape") << false << true;
    QTest::newRow("save, Cancel") << true << false;
}

void TestFileDialogs::cancelledDialogAnswersNoAndClearsThePath() {
    QFETCH(bool, save);
    QFETCH(bool, escape);
    const QString name = save ? QStringLiteral("CommonDialog1") : QStringLiteral("CommonDialog2");
    auto dialog = qtFileDialogs()(nullptr, name);
    dialog->path = QStringLiteral("News_large_front_p.bmp");
    whenDialogOpens(name, [escape](QFileDialog* shown) {
        if (escape)
            QTest::keyClick(shown, Qt::Key_Escape);
        else
            shown->reject();
    });
    QVERIFY(!(save ? dialog->ShowSave() : dialog->ShowOpen()));
    QCOMPARE(dialog->path, QString());
}

void TestFileDialogs::saveOffersTheNameAndReplacesWithoutAsking() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("News_large_front_p.bmp"));
    touch(path, "exported");
    auto dialog = qtFileDialogs()(nullptr, QStringLiteral("CommonDialog1"));
    dialog->path = QStringLiteral("News_large_front_p.bmp");
    dialog->fileTypes = QStringLiteral("BMP (*.bmp)|*.bmp|");

    QString offered;
    bool saving = false;
    whenDialogOpens(QStringLiteral("CommonDialog1"), [&](QFileDialog* shown) {
        offered = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        saving = shown->acceptMode() == QFileDialog::AcceptSave;
        shown->setDirectory(dir.path());
        // Enter on the offered name of an existing file: no "replace?" question comes between.
        QTest::keyClick(shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
    });
    QVERIFY(dialog->ShowSave());
    QCOMPARE(offered, QStringLiteral("News_large_front_p.bmp"));
    QVERIFY(saving);
    QCOMPARE(dialog->path, path);
}

void TestFileDialogs::saveTakesTheChosenTypeAndAddsTheExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("saved");

    QTest::newRow("no extension, first type") << "my sprite" << 1 << "my sprite.bmp";
    QTest::newRow("no extension, second type") << "my sprite" << 2 << "my sprite.bmp";
    QTest::newRow("a dot but no extension") << "my sprite." << 1 << "my sprite.bmp";
    QTest::newRow("its own extension stays") << "sprite.BMP" << 2 << "sprite.BMP";
    QTest::newRow("another extension stays") << "sprite.v2" << 1 << "sprite.v2";
}

/// The save dialog starts on the first file type, reports the type the user picked, and gives a name typed without
/// an extension the default one.
void TestFileDialogs::saveTakesTheChosenTypeAndAddsTheExtension() {
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, saved);

    QTemporaryDir dir;
    auto dialog = qtFileDialogs()(nullptr, QStringLiteral("CommonDialog1"));
    dialog->path = QStringLiteral("News_large_front_p.bmp");
    dialog->fileTypes = QStringLiteral("BMP (*.bmp)|*.bmp|24-bit BMP (*.bmp)|*.bmp|");
    dialog->defaultExtension = QStringLiteral("bmp");

    QString shownFirst;
    whenDialogOpens(QStringLiteral("CommonDialog1"), [&](QFileDialog* shown) {
        shownFirst = shown->selectedNameFilter();
        shown->setDirectory(dir.path());
        shown->selectNameFilter(shown->nameFilters().value(type - 1));
        typeAndEnter(shown, typed);
    });
    QVERIFY(dialog->ShowSave());
    QCOMPARE(shownFirst, QStringLiteral("BMP (*.bmp)"));
    QCOMPARE(dialog->path, QDir::toNativeSeparators(dir.filePath(saved)));
    QCOMPARE(dialog->fileType, type);

    // The same for a scripted user, so that the windows' tests see what a real dialog gives.
    ScriptedFileDialogs script;
    auto scripted = script.provider()(nullptr, QStringLiteral("CommonDialog1"));
    scripted->defaultExtension = QStringLiteral("bmp");
    script.answer(dir.filePath(typed), type);
    QVERIFY(scripted->ShowSave());
    QCOMPARE(scripted->path, dir.filePath(saved));
    QCOMPARE(scripted->fileType, type);
}

void TestFileDialogs::startsWhereItWasLastUsed() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.bmp"));
    touch(path);
    auto dialog = qtFileDialogs()(nullptr, QStringLiteral("CommonDialog2"));

    whenDialogOpens(QStringLiteral("CommonDialog2"), [&](QFileDialog* shown) { typeAndEnter(shown, path); });
    QVERIFY(dialog->ShowOpen());
    QCOMPARE(dialog->path, path);

    QString startedIn;
    whenDialogOpens(QStringLiteral("CommonDialog2"), [&](QFileDialog* shown) {
        startedIn = shown->directory().absolutePath();
        shown->reject();
    });
    dialog->ShowOpen();
    QCOMPARE(startedIn, QDir(dir.path()).absolutePath());
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
