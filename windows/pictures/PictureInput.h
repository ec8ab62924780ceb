#pragma once

// How a picture reaches an editor, the same in every window that takes one: "Open Image", the clipboard, and a file
// or a picture dragged onto the window.

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

class QMimeData;
class QWidget;

namespace tellura {

class CommonDialog;

/// The first local file or folder among dropped or copied URLs, or the first line of a text when it names a picture;
/// empty when there is none.
QString firstLocalFile(const QMimeData& data);

/// Whether a drag carries something an editor takes: a picture, or a local file or folder.
bool offersPictureOrFile(const QMimeData* data);

/// What the clipboard gives an editor: a picture copied from another program, or the path of a file copied in a file
/// manager.
struct PastedPicture {
    QImage picture;
    QString path;
};

/// What the clipboard holds for an editor; nothing, with a beep, when it holds neither a picture nor a file (a folder
/// is not pasted).
std::optional<PastedPicture> pastedPicture();

/// Asks through `dialog` for a picture to open, offering every kind of picture this build reads. The chosen path, or
/// empty when the user cancels.
QString askForPicture(CommonDialog& dialog);

/// The picture at `path` (decoded to cover `coverAtLeast` where that is cheaper), or nothing once the user has been
/// told over `window` why it could not be read.
std::optional<QImage> loadPictureOrTell(QWidget* window, const QString& path, QSize coverAtLeast = {});

} // namespace tellura
