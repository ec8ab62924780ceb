/*
 * Carries CommonDialog's set-fields, show, read-fields contract over Qt's QFileDialog. ShowOpen,
 * ShowSave and ShowFolder all pass through show, which calls the subclass's ask and copies the
 * resulting Choice into the public path and fileType fields, or clears path on cancel.
 * QtFileDialog turns those fields into dialog settings, using nameFiltersFromFileTypes for the
 * filters, and remembers the last folder for each dialog object. One provider, created on first
 * use, hands out the dialogs; setDefaultFileDialogProvider replaces it, and an empty function
 * restores qtFileDialogs.
 */
#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace tellura {

CommonDialog::CommonDialog(QString name)
    : m_name(std::move(name)) {}

bool CommonDialog::ShowOpen() {
    return show(Mode::Open);
}
bool CommonDialog::ShowSave() {
    return show(Mode::Save);
}

bool CommonDialog::ShowFolder() {
    return show(Mode::Folder);
}

bool CommonDialog::show(Mode mode) {
    const std::optional<Choice> chosen = ask(mode);
    if (!chosen) {
        path.clear();
        return false;
    }
    // Only Save adds defaultExtension, and only to a file name without a suffix; Open and Folder
    // keep the chosen path as it is.
    path = mode == Mode::Save && !defaultExtension.isEmpty() ? withDefaultExtension(chosen->path, defaultExtension)
                                                             : chosen->path;
    fileType = chosen->fileType;
    return true;
}

QString withDefaultExtension(const QString& path, const QString& extension) {
    const QString name = QFileInfo(path).fileName();
    // A path whose file name is empty, such as one ending in a separator, or whose name already
    // has a suffix is returned unchanged.
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return path;
    // A name ending in "." has an empty suffix and reaches this line, so "sprite." becomes
    // "sprite.bmp" rather than "sprite..bmp".
    return path.endsWith(QLatin1Char('.')) ? path + extension : path + QLatin1Char('.') + extension;
}

QStringList nameFiltersFromFileTypes(const QString& fileTypes) {
    QStringList result;
    const QStringList parts = fileTypes.split(QLatin1Char('|'));
    // Walks the parts as description and pattern pairs. An odd part left at the end is ignored:
    // "Image Files |*.bmp;*.gif|" splits into three parts, which give one pair and a leftover
    // empty part.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        // A pair whose patterns are all blank produces no filter.
        if (patterns.isEmpty())
            continue;
        const QString joined = patterns.join(QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses of a name filter, so a description such as "BMP (*.bmp)"
        // already says everything.
        if (description.endsWith(QStringLiteral("(") + joined + QStringLiteral(")")))
            result << description;
        else if (description.isEmpty())
            result << joined;
        else
            result << description + QStringLiteral(" (") + joined + QStringLiteral(")");
    }
    return result;
}

namespace {

QString firstFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

class QtFileDialog final : public CommonDialog {
public:
    QtFileDialog(QWidget* window, const QString& name)
        : CommonDialog(name)
        , m_window(window) {}

protected:
    std::optional<Choice> ask(Mode mode) override {
        QFileDialog dialog(m_window);
        dialog.setObjectName(name());
#ifndef Q_OS_WIN
        // Windows users know Explorer's own dialog; elsewhere the native dialogs differ from desktop to desktop, and
        // Qt's own one behaves the same on all of them.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
        if (mode == Mode::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The overwrite question is switched off, as CommonDialog promises that saving never
            // asks.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        } else if (mode == Mode::Folder) {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        const QStringList filters = nameFiltersFromFileTypes(fileTypes);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // fileType counts from 1. An index out of range, such as 0 or a number past the last
            // filter, falls back to the first filter.
            dialog.selectNameFilter(filters.value(fileType - 1, filters.first()));
        }
        if (mode == Mode::Save)
            dialog.setDefaultSuffix(defaultExtension);
        // Starts in the folder of the last accepted choice while that folder still exists,
        // otherwise in Pictures or home.
        dialog.setDirectory(m_lastFolder.isEmpty() || !QFileInfo(m_lastFolder).isDir() ? firstFolder() : m_lastFolder);
        if (!path.isEmpty())
            dialog.selectFile(path);

#ifndef Q_OS_WIN
        // Take the keyboard when shown even where no window manager hands it over, so that a path typed at once goes
        // into the file name field.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.activateWindow(); });
#endif
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty())
            return std::nullopt;
        // For a folder the selection itself is remembered; for a file, the folder that contains
        // it.
        m_lastFolder = mode == Mode::Folder ? files.first() : QFileInfo(files.first()).absolutePath();
        // Maps the selected filter back to a fileType counted from 1; when indexOf finds no match
        // (-1), type 1 is reported.
        const qsizetype type = filters.indexOf(dialog.selectedNameFilter());
        return Choice{QDir::toNativeSeparators(files.first()), type < 0 ? 1 : int(type) + 1};
    }

private:
    // QPointer becomes null if the window is destroyed, and QFileDialog is then built without a
    // parent.
    QPointer<QWidget> m_window;
    QString m_lastFolder;
};

FileDialogProvider& defaultProvider() {
    // A function-local static is built on the first call and shared by the getter and the setter
    // below.
    static FileDialogProvider provider = qtFileDialogs();
    return provider;
}

} // namespace

FileDialogProvider qtFileDialogs() {
    return [](QWidget* window, const QString& name) -> std::unique_ptr<CommonDialog> {
        return std::make_unique<QtFileDialog>(window, name);
    };
}

FileDialogProvider defaultFileDialogProvider() {
    // Returns a copy, so a later setDefaultFileDialogProvider does not change a provider that has
    // already been handed out.
    return defaultProvider();
}

void setDefaultFileDialogProvider(FileDialogProvider provider) {
    defaultProvider() = provider ? std::move(provider) : qtFileDialogs();
}

} // namespace tellura
