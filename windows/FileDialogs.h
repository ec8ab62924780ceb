#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace tellura {

/// Raised by CommonDialog::ShowOpen and ShowSave when the user cancels a dialog whose CancelError is true.
class DialogCancelled : public std::runtime_error {
public:
    DialogCancelled();
};

/// A file dialog with the meaning of the classic common dialog control: set FileName (the name shown) and Filter
/// (description and pattern pairs separated by "|"), call ShowOpen or ShowSave, then read FileName, now the full path
/// chosen. Cancelling returns with FileName "" when CancelError is false, and throws DialogCancelled when it is
/// true. The save dialog never asks before an existing file is replaced.
class CommonDialog {
public:
    explicit CommonDialog(QString name);
    virtual ~CommonDialog() = default;
    CommonDialog(const CommonDialog&) = delete;
    CommonDialog& operator=(const CommonDialog&) = delete;

    QString FileName;
    QString Filter;
    bool CancelError = false;

    void ShowOpen();
    void ShowSave();

    /// The dialog's name in its window (`CommonDialog1`, `CommonDialog2`, …); a real dialog uses it as object name.
    const QString& name() const { return m_name; }

protected:
    enum class Mode { Open, Save };
    /// Asks the user; returns the full path chosen, or nothing when the user cancelled.
    virtual std::optional<QString> ask(Mode mode) = 0;

private:
    void show(Mode mode);
    QString m_name;
};

/// Turns a common-dialog filter ("Image Files |*.bmp;*.gif|BMP (*.bmp)|*.bmp|") into Qt name filters
/// ("Image Files (*.bmp *.gif)", "BMP (*.bmp)"). A description that already ends with its patterns in parentheses is
/// kept as it is.
QStringList nameFiltersFromFilter(const QString& filter);

/// Makes the dialog called `name` for the window `window`. Each editor asks for its dialogs once, when it is built.
using FileDialogProvider = std::function<std::unique_ptr<CommonDialog>(QWidget* window, const QString& name)>;

/// The file dialogs of the program: Explorer's own dialog on Windows, Qt's widget-based one elsewhere. Each dialog
/// starts in the folder it was last used in, the first time in the user's Pictures folder (or home when there is
/// none). Qt's dialog has the dialog's name as object name; the file name field inside is the QLineEdit
/// "fileNameEdit".
FileDialogProvider qtFileDialogs();

/// The provider that windows use when they are not given one: qtFileDialogs() unless a test has replaced it.
FileDialogProvider defaultFileDialogProvider();
void setDefaultFileDialogProvider(FileDialogProvider provider);

/// A stand-in for the user at the file dialogs, for tests: answers every ShowOpen and ShowSave from a queue, in
/// order, and records what each dialog was given. An empty queue answers with a cancel.
class ScriptedFileDialogs {
public:
    struct Call {
        QString dialogName;
        bool save = false;
        QString fileName; ///< FileName as it was when the dialog was shown
        QString filter;
        bool cancelError = false;
    };

    /// The next dialog shown returns `path`.
    void answer(const QString& path);
    /// The next dialog shown is cancelled.
    void cancel();

    const QList<Call>& calls() const;
    void clearCalls();
    /// How many queued answers have not been used yet.
    qsizetype pending() const;

    /// A provider whose dialogs all follow this script (they share it, so it may go before them).
    FileDialogProvider provider() const;

    struct State {
        QList<std::optional<QString>> answers;
        QList<Call> calls;
    };

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tellura
