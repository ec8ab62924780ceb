// The originals of the files Tellura! replaces, kept once under tellura-originals/.

#include "KeptOriginals.h"

#include <QDir>
#include <QFileInfo>

namespace tellura {

QString originalCopyPath(const QString& root, const QString& path) {
    const QDir top(root);
    return QDir::cleanPath(top.absoluteFilePath(QString::fromLatin1(kOriginalsFolder) + QLatin1Char('/') +
                                                top.relativeFilePath(QFileInfo(path).absoluteFilePath())));
}

QString exportedTemplatePath(const QString& root, const QString& path) {
    const QString kept = originalCopyPath(root, path);
    return QFileInfo(kept).isFile() ? kept : path;
}

} // namespace tellura
