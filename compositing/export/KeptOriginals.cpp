// The originals of the files Tellura! replaces, kept once under tellura-originals/, never through a link.

#include "KeptOriginals.h"

#include "FileReplace.h"
#include "Links.h"
#include "PictureFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tellura {

namespace {

QString quoted(const QString& text) {
    return QStringLiteral("\u201c%1\u201d").arg(text);
}

/// `path` as the messages show it: relative to `root`, with the system's separators.
QString shownUnder(const QString& root, const QString& path) {
    return quoted(QDir::toNativeSeparators(QDir(root).relativeFilePath(path)));
}

[[noreturn]] void cannotKeep(const QString& path, const QString& reason) {
    throw PictureError(path, QStringLiteral("Cannot save %1: its original cannot be kept, because %2, so nothing was "
                                            "replaced.")
                                 .arg(quoted(QDir::toNativeSeparators(path)), reason));
}

/// The folders from `root/tellura-originals` down to the one that holds the original of `path`, in that order.
QStringList foldersOnTheWay(const QString& root, const QString& kept) {
    const QString top = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    QStringList folders;
    QString at = top;
    const QStringList parts = QDir(top).relativeFilePath(QFileInfo(kept).absolutePath()).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        at += QLatin1Char('/') + part;
        folders << at;
    }
    return folders;
}

} // namespace

QString originalCopyPath(const QString& root, const QString& path) {
    const QDir top(root);
    return QDir::cleanPath(top.absoluteFilePath(QString::fromLatin1(kOriginalsFolder) + QLatin1Char('/') +
                                                top.relativeFilePath(QFileInfo(path).absoluteFilePath())));
}

QString exportedTemplatePath(const QString& root, const QString& path) {
    const QString kept = originalCopyPath(root, path);
    return QFileInfo(kept).isFile() && firstLinkBelow(root, kept).isEmpty() ? kept : path;
}

bool isOriginalKept(const QString& root, const QString& path) {
    const QString kept = originalCopyPath(root, path);
    if (const QString link = firstLinkBelow(root, kept); !link.isEmpty())
        cannotKeep(path, QStringLiteral("%1 is a link, and Tellura! keeps originals only in real folders and files, "
                                        "never through a link")
                             .arg(shownUnder(root, link)));
    for (const QString& folder : foldersOnTheWay(root, kept)) {
        const QFileInfo info(folder);
        if (!info.exists())
            return false;
        if (!info.isDir())
            cannotKeep(path, QStringLiteral("%1 is not a folder").arg(shownUnder(root, folder)));
    }
    const QFileInfo info(kept);
    if (!info.exists())
        return false;
    if (!info.isFile())
        cannotKeep(
            path,
            QStringLiteral("%1, where it goes, is not a file (a folder or a device, say)").arg(shownUnder(root, kept)));
    return true;
}

void keepOriginal(const QString& root, const QString& path, const QByteArray& bytes) {
    const QString kept = originalCopyPath(root, path);
    for (const QString& folder : foldersOnTheWay(root, kept)) {
        if (!entryExists(folder) && !QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            cannotKeep(path, QStringLiteral("the folder %1 could not be made").arg(shownUnder(root, folder)));
        // Looked at again once made: something may have taken its place meanwhile.
        if (isLink(folder))
            cannotKeep(path, QStringLiteral("%1 is a link, and Tellura! keeps originals only in real folders and "
                                            "files, never through a link")
                                 .arg(shownUnder(root, folder)));
        if (!QFileInfo(folder).isDir())
            cannotKeep(path, QStringLiteral("%1 is not a folder").arg(shownUnder(root, folder)));
    }
    if (const std::optional<detail::ReplaceFailure> failure = detail::writeNewFile(kept, bytes)) {
        if (failure->nameTaken())
            cannotKeep(path,
                       QStringLiteral("something else took its place, %1, meanwhile").arg(shownUnder(root, kept)));
        cannotKeep(path, QStringLiteral("it could not be written in %1 (%2)")
                             .arg(shownUnder(root, QFileInfo(kept).absolutePath()), failure->systemText));
    }
}

} // namespace tellura
