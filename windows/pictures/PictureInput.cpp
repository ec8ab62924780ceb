/*
 * Brings a picture in from a drop, the clipboard, an open dialog or a file. A file path is taken
 * from URLs first, then from the first line of any text. Load failures are reported to the user
 * instead of being passed on.
 */
#include "PictureInput.h"
#include "FileDialogs.h"
#include "Messages.h"
#include "NativeNames.h"
#include "PictureFiles.h"
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLatin1Char>
#include <QMimeData>
#include <QUrl>

namespace tellura {

QString firstLocalFile(const QMimeData& data) {
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile())
                return localFileOf(url);
        }
    }
    if (data.hasText()) {
        // Only the first line is read. A file URL becomes its local path, and anything else is
        // tried as a plain path. It is kept only if PictureSize finds it valid.
        const QString line = data.text().section(QLatin1Char('\n'), 0, 0).trimmed();
        const QUrl url(line);
        const QString path = url.isLocalFile() ? localFileOf(url) : line;
        if (!path.isEmpty() && PictureSize(path).isValid())
            return path;
    }
    return {};
}

bool offersPictureOrFile(const QMimeData* data) {
    // A null drag offers nothing.
    return data && (data->hasImage() || !firstLocalFile(*data).isEmpty());
}

std::optional<PastedPicture> pastedPicture() {
    if (const QMimeData* clipboard = QApplication::clipboard()->mimeData()) {
        if (clipboard->hasImage()) {
            const QImage picture = qvariant_cast<QImage>(clipboard->imageData());
            if (!picture.isNull())
                return PastedPicture{picture, {}};
        }
        const QString path = firstLocalFile(*clipboard);
        // URLs may name a folder, but a folder is never pasted.
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            return PastedPicture{{}, path};
    }
    QApplication::beep();
    return std::nullopt;
}

QString askForPicture(CommonDialog& dialog) {
    dialog.path.clear();
    dialog.fileTypes = QStringLiteral("Image Files |") + openablePicturePatterns().join(QLatin1Char(';'));
    return dialog.ShowOpen() ? dialog.path : QString();
}

std::optional<QImage> loadPictureOrTell(QWidget* window, const QString& path, QSize coverAtLeast) {
    try {
        // Only a PictureError becomes a message; any other exception goes on to the caller.
        return LoadPicture(path, coverAtLeast);
    } catch (const PictureError& error) {
        tellUser(window, error.message());
        return std::nullopt;
    }
}

} // namespace tellura
