#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tellura {

/// A file dialog with the meaning of the classic common dialog control: set `path` (the file name offered) and
/// `fileTypes`, call ShowOpen or ShowSave, then read `path`, now the full path chosen, and `fileType`, the type
/// chosen. Cancelling is an ordinary
/// answer: both return false and leave `path` empty. The save dialog never asks before an existing file is replaced.
class CommonDialog {
public:
    explicit CommonDialog(QString name);
    virtual ~CommonDialog() = default;
    CommonDialog(const CommonDialog&) = delete;
    CommonDialog& operator=(const CommonDialog&) = delete;

    /// Before the dialog is shown, the file name offered in its name field (may be empty); afterwards the full path
    /// the user chose, or empty when they cancelled.
    QString path;
    /// The file types offered, as description and pattern pairs separated by "|" ("Image Files |*.bmp;*.gif").
    QString fileTypes;
    /// Before the dialog is shown, the file type of `fileTypes` selected first, counted from 1; afterwards the type
    /// the user chose.
    int fileType = 1;
    /// The extension (without the dot) that ShowSave adds to a name the user gave without one; none when empty.
    QString defaultExtension;

    /// Both return whether the user chose a file.
    bool ShowOpen();
    bool ShowSave();
    /// Asks for a folder instead of a file; `path` becomes the folder's full path. Returns whether one was chosen.
    bool ShowFolder();

    /// The dialog's name in its window (`CommonDialog1`, `CommonDialog2`, …); a real dialog uses it as object name.
    const QString& name() const { return m_name; }

protected:
    enum class Mode { Open, Save, Folder };
    struct Choice {
        QString path;     ///< the full path chosen
        int fileType = 1; ///< the file type chosen, counted from 1
    };
    /// Asks the user; returns what the user chose, or nothing when the user cancelled.
    virtual std::optional<Choice> ask(Mode mode) = 0;

private:
    bool show(Mode mode);
    QString m_name;
};

/// Turns a common-dialog filter ("Image Files |*.bmp;*.gif|BMP (*.bmp)|*.bmp|") into Qt name filters
/// ("Image Files (*.bmp *.gif)", "BMP (*.bmp)"). A description that already ends with its patterns in parentheses is
/// kept as it is.
QStringList nameFiltersFromFileTypes(const QString& fileTypes);

/// `path` with `.extension` added when its file name has no extension ("sprite" becomes "sprite.bmp", "sprite."
/// becomes "sprite.bmp"); otherwise `path` as it is.
QString withDefaultExtension(const QString& path, const QString& extension);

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

} // namespace tellura
