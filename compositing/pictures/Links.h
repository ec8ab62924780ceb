#pragma once

// Links in the file system, looked at without being followed. An export folder comes from someone else, and a link in
// it may lead anywhere: out of the folder, into a loop, or to nothing (where writing through it would make a file
// wherever it points). Whatever writes into such a folder looks at its links first.

#include <QFileInfo>
#include <QString>

namespace tellura {

/// True when the entry `info` names is itself a symbolic link or, on Windows, a junction, whether or not it leads
/// anywhere. A Windows shortcut (.lnk) is an ordinary file to the file system, and is not one.
bool isLink(const QFileInfo& info);
bool isLink(const QString& path);

/// True when there is an entry at `path` itself: a link is one, even a link that leads nowhere.
bool entryExists(const QString& path);

/// How paths on disk compare: without regard to letter case on Windows and macOS, exactly elsewhere.
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
inline constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
inline constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

/// True when the clean absolute `path` is `folder` or lies under it (both as text, links not followed).
bool isInsideFolder(const QString& path, const QString& folder);

/// Where following the links of a path ends.
enum class LinkEnd {
    Entry,   ///< at an entry that exists
    Nothing, ///< at a name with nothing there: a link to nothing, or a missing folder on the way
    Loop,    ///< nowhere: more than kMaxLinkHops links on the way, which only a loop of links takes
};

/// As many links as the systems follow on one path before they call it a loop.
inline constexpr int kMaxLinkHops = 40;

/// Follows every link on the way to `path`, one by one (a folder's ".." is taken after the folder's own links).
LinkEnd followLinks(const QString& path);

/// The first entry on the way from the folder `root` down to `path` that is a link (see isLink), `root` itself not
/// looked at and `path` included; empty when there is none. Both are taken as absolute paths; `path` lies under
/// `root`.
QString firstLinkBelow(const QString& root, const QString& path);

} // namespace tellura
