// Links looked at without being followed.

#include "Links.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace tellura {

namespace {

/// The parts of the clean absolute path `path`, and in `start` what comes before the first of them: "" for "/a/b",
/// "C:" for "C:/a/b", "//server/share" for a network path.
QStringList partsOf(const QString& path, QString& start) {
    if (path.startsWith(QLatin1String("//"))) {
        QStringList parts = path.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        start = QStringLiteral("//");
        for (int i = 0; i < 2 && !parts.isEmpty(); ++i)
            start += (i ? QStringLiteral("/") : QString()) + parts.takeFirst();
        return parts;
    }
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    start = path.startsWith(QLatin1Char('/')) || parts.isEmpty() ? QString() : parts.takeFirst();
    return parts;
}

} // namespace

bool isLink(const QFileInfo& info) {
    // isSymLink() would also take a Windows shortcut for a link; isSymbolicLink() and isJunction() are the file
    // system's own.
    return info.isSymbolicLink() || info.isJunction();
}

bool isLink(const QString& path) {
    return isLink(QFileInfo(path));
}

bool isInsideFolder(const QString& path, const QString& folder) {
    if (path.compare(folder, kPathCase) == 0)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix, kPathCase);
}

bool entryExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || isLink(info);
}

LinkEnd followLinks(const QString& path) {
    QString done;
    QStringList pending = partsOf(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), done);
    qsizetype floor = done.size(); // ".." at the top stays at the top
    int hops = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // `done` holds no link, so its parent is the one the system takes.
            done.truncate(std::max(floor, done.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString next = done + QLatin1Char('/') + part;
        const QFileInfo info(next);
        if (isLink(info)) {
            if (++hops > kMaxLinkHops)
                return LinkEnd::Loop;
            const QString target = info.symLinkTarget();
            if (target.isEmpty())
                return LinkEnd::Nothing;
            pending = partsOf(QDir::fromNativeSeparators(target), done) + pending;
            floor = done.size();
            continue;
        }
        if (!info.exists())
            return LinkEnd::Nothing;
        done = next;
    }
    return LinkEnd::Entry;
}

QString firstLinkBelow(const QString& root, const QString& path) {
    const QString top = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString relative = QDir(top).relativeFilePath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (relative == QLatin1String("."))
        return {};
    QString at = top;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        if (isLink(at))
            return at;
    }
    return {};
}

} // namespace tellura
