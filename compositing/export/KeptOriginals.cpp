// The originals of the files Tellura! replaces, kept once under tellura-originals/, never through a link.

#include "KeptOriginals.h"

#include "FileReplace.h"
#include "Links.h"
#include "PictureFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>

namespace tellura {

namespace {

QString quoted(const QString& text) {
    return QStringLiteral("\u201c%1\u201d").arg(text);
}

/// `path` as the messages show it: relative to `root`, with the system's separators.
QString shownUnder(const QString& root, const QString& path) {
    // Shows the path relative to `root` and wrapped in curly quotes: with root /r, the path
    // /r/tellura-originals/News/a.bmp is shown as “tellura-originals\News\a.bmp” on Windows and
    // “tellura-originals/News/a.bmp” elsewhere.
    return quoted(QDir::toNativeSeparators(QDir(root).relativeFilePath(path)));
}

// A file that cannot be opened reads as an empty array, so callers comparing contents cannot tell
// it from an empty file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Always throws, so callers such as placeEarlier and isOriginalKept may end a path with it and
// need no return after it; the message always says nothing was replaced.
[[noreturn]] void cannotKeep(const QString& path, const QString& reason) {
    throw PictureError(path, QStringLiteral("Cannot save %1: its original cannot be kept, because %2, so nothing was "
                                            "replaced.")
                                 .arg(quoted(QDir::toNativeSeparators(path)), reason));
}

/// The folders from `root/tellura-originals` down to the one that holds the original of `path`, in that order.
QStringList foldersOnTheWay(const QString& root, const QString& kept) {
    // Builds each folder as a longer prefix of the last, top down: with root /r and kept
    // /r/tellura-originals/News/a.bmp the parts are "tellura-originals" and "News", giving
    // /r/tellura-originals then /r/tellura-originals/News. keepOriginal relies on this order to
    // make one level at a time.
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

// Puts the path relative to `root` under the originals folder and cleans the result: root /r and
// path /r/News/a.bmp give /r/tellura-originals/News/a.bmp.
QString originalCopyPath(const QString& root, const QString& path) {
    const QDir top(root);
    return QDir::cleanPath(top.absoluteFilePath(QString::fromLatin1(kOriginalsFolder) + QLatin1Char('/') +
                                                top.relativeFilePath(QFileInfo(path).absoluteFilePath())));
}

QString exportedTemplatePath(const QString& root, const QString& path) {
    const QString kept = originalCopyPath(root, path);
    // Unlike isOriginalKept this never throws: a missing or non-regular kept file, or any link
    // firstLinkBelow reports on the way, makes the file its own template.
    if (!QFileInfo(kept).isFile() || !firstLinkBelow(root, kept).isEmpty())
        return path;
    const QByteArray written = ExportState::read(root).lastWritten(path);
    // With no note the kept original wins; with a note, the original wins only while the file
    // still hashes to what was last written, otherwise the file is newer work.
    if (!written.isEmpty() && ExportState::hashOf(contentOf(path)) != written)
        return path;
    return kept;
}

ExportState ExportState::read(const QString& root) {
    ExportState state;
    // The root is made absolute and clean once here, so key() gives the same relative name however
    // the caller spelled the root.
    state.m_root = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    state.m_path = QDir(state.m_root).filePath(QString::fromLatin1(kStateFileName));
    const QFileInfo info(state.m_path);
    const QString name = quoted(QString::fromLatin1(kStateFileName));
    // The link test comes before exists() because QFileInfo follows links: a link leading nowhere
    // would otherwise look like a missing file and be written over.
    if (isLink(info)) {
        state.m_problem = QStringLiteral("%1, where Tellura! notes what it wrote, is a link, which Tellura! does not "
                                         "follow.")
                              .arg(name);
        return state;
    }
    if (!info.exists())
        return state;
    if (!info.isFile()) {
        state.m_problem =
            QStringLiteral("%1, where Tellura! notes what it wrote, is not a file (a folder or a device, say).")
                .arg(name);
        return state;
    }
    QFile file(state.m_path);
    // A file that is too large or cannot be opened is quietly an empty state with no problem, so
    // write() later replaces it.
    if (info.size() > kMaxStateFileBytes || !file.open(QIODevice::ReadOnly))
        return state;
    // As much as it holds and no more than the limit: read() makes room for all it is asked for first.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(std::min(info.size(), kMaxStateFileBytes)));
    // Anything that is not a JSON object, or not JSON at all, gives an empty object here.
    state.m_top = document.object();
    // "written" is taken out so that m_top keeps only the other keys; write() puts the notes back
    // beside them unchanged.
    state.m_written = state.m_top.take(QStringLiteral("written")).toObject();
    return state;
}

QString ExportState::key(const QString& path) const {
    // The note's key: the clean absolute path relative to the root, with '/' between folders, e.g.
    // /r/News/a.bmp gives "News/a.bmp".
    return QDir(m_root).relativeFilePath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QByteArray ExportState::lastWritten(const QString& path) const {
    const QString wanted = key(path);
    // An exact key is tried first; values that are not strings count as no note.
    if (const QJsonValue value = m_written.value(wanted); value.isString())
        return value.toString().toLatin1();
    // Where letter case does not tell files apart, neither does the note.
    if (kPathCase == Qt::CaseInsensitive) {
        for (auto each = m_written.constBegin(); each != m_written.constEnd(); ++each) {
            if (each.key().compare(wanted, Qt::CaseInsensitive) == 0 && each.value().isString())
                return each.value().toString().toLatin1();
        }
    }
    return {};
}

void ExportState::record(const QString& path, const QByteArray& bytes) {
    const QString wanted = key(path);
    // On case-insensitive systems every key differing only in case is dropped first, so a file
    // never ends up with two notes; keys() is a copy, so removing while looping over it is fine.
    if (kPathCase == Qt::CaseInsensitive) {
        for (const QString& each : m_written.keys()) {
            if (each.compare(wanted, Qt::CaseInsensitive) == 0)
                m_written.remove(each);
        }
    }
    m_written.insert(wanted, QString::fromLatin1(hashOf(bytes)));
}

void ExportState::write() const {
    const QString name = quoted(QString::fromLatin1(kStateFileName));
    // A problem found by read() is reported here, so a link or non-file is never written over.
    if (!m_problem.isEmpty())
        throw PictureError(m_path, QStringLiteral("Cannot note what Tellura! wrote: %1").arg(m_problem));
    // Looked at again: renamed over its place, a link there now would be replaced rather than followed, but it is
    // left alone.
    if (isLink(m_path) || (QFileInfo(m_path).exists() && !QFileInfo(m_path).isFile()))
        throw PictureError(m_path, QStringLiteral("Cannot note what Tellura! wrote: %1 is not a file.").arg(name));
    QJsonObject top = m_top;
    // An existing version is kept as it was; only a missing one is set to 1.
    if (!top.contains(QStringLiteral("version")))
        top.insert(QStringLiteral("version"), 1);
    top.insert(QStringLiteral("written"), m_written);
    if (const std::optional<detail::ReplaceFailure> failure =
            detail::replaceFile(m_path, QJsonDocument(top).toJson(QJsonDocument::Indented)))
        throw PictureError(m_path,
                           QStringLiteral("Cannot note what Tellura! wrote in %1: %2.").arg(name, failure->systemText));
}

QByteArray ExportState::hashOf(const QByteArray& bytes) {
    // 32 hash bytes become 64 lowercase hex characters, which is how notes are stored and
    // compared.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

OriginalStanding originalStanding(const QString& root, const QString& path, const QByteArray& content,
                                  const ExportState& state) {
    // May throw as isOriginalKept does; with no original kept yet the other checks are skipped.
    if (!isOriginalKept(root, path))
        return OriginalStanding::NotKept;
    const QByteArray written = state.lastWritten(path);
    if (!written.isEmpty() && ExportState::hashOf(content) == written)
        return OriginalStanding::Kept;
    // The original itself (exported again unchanged, say) needs no keeping again.
    if (contentOf(originalCopyPath(root, path)) == content)
        return OriginalStanding::Kept;
    // Neither check matched: with no note the file is Unrecorded, with a differing note it is
    // ChangedSince.
    return written.isEmpty() ? OriginalStanding::Unrecorded : OriginalStanding::ChangedSince;
}

QString earlierCopyPath(const QString& root, const QString& path, int number) {
    const QFileInfo kept(originalCopyPath(root, path));
    // Only the last suffix moves after the number: "a.bmp" with 2 gives "a.earlier-2.bmp",
    // "b.tar.gz" with 1 gives "b.tar.earlier-1.gz", and "c" with no suffix gives "c.earlier-1".
    const QString suffix = kept.suffix().isEmpty() ? QString() : QLatin1Char('.') + kept.suffix();
    const QString base = kept.suffix().isEmpty() ? kept.fileName() : kept.completeBaseName();
    return kept.dir().filePath(QStringLiteral("%1.earlier-%2%3").arg(base).arg(number).arg(suffix));
}

namespace {

/// Puts an earlier original of `path` at the first earlierCopyPath not taken, by `place` (which returns the failure,
/// if any), and returns where.
template <typename Place>
QString placeEarlier(const QString& root, const QString& path, Place place) {
    // Numbers 1 to 9999 are tried in turn; a name already taken, or taken between the check and
    // `place`, moves on to the next number, while any other failure stops at once with a
    // PictureError.
    for (int number = 1; number < 10000; ++number) {
        const QString earlier = earlierCopyPath(root, path, number);
        if (entryExists(earlier))
            continue;
        const std::optional<detail::ReplaceFailure> failure = place(earlier);
        if (!failure)
            return earlier;
        if (!failure->nameTaken())
            cannotKeep(path, QStringLiteral("its earlier original could not be kept as %1 (%2)")
                                 .arg(shownUnder(root, earlier), failure->systemText));
    }
    cannotKeep(path, QStringLiteral("no name is free for its earlier original beside %1")
                         .arg(shownUnder(root, originalCopyPath(root, path))));
}

} // namespace

QString keepEarlier(const QString& root, const QString& path, const QByteArray& bytes) {
    // Written as a new file, so an entry appearing at that name meanwhile makes writeNewFile fail
    // and the next number is tried.
    return placeEarlier(root, path, [&](const QString& earlier) { return detail::writeNewFile(earlier, bytes); });
}

QString moveOriginalToEarlier(const QString& root, const QString& path) {
    const QString kept = originalCopyPath(root, path);
    // The kept original is moved without replacing, so a name taken meanwhile leaves it in place
    // and the next number is tried.
    return placeEarlier(root, path,
                        [&](const QString& earlier) { return detail::moveWithoutReplacing(kept, earlier); });
}

bool isOriginalKept(const QString& root, const QString& path) {
    const QString kept = originalCopyPath(root, path);
    // Links are looked for over the whole way first, so a link anywhere throws even when a folder
    // below it is missing.
    if (const QString link = firstLinkBelow(root, kept); !link.isEmpty())
        cannotKeep(path, QStringLiteral("%1 is a link, and Tellura! keeps originals only in real folders and files, "
                                        "never through a link")
                             .arg(shownUnder(root, link)));
    // Walked top down: the first missing folder means nothing is kept yet, and whatever stands
    // where a folder goes but is not one throws.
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
        // Each level is made alone with mkdir; a failure is tolerated when a folder now stands
        // there anyway, made by someone else meanwhile.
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
    // writeNewFile never writes over an existing entry, so a name taken means something appeared
    // after isOriginalKept found the place empty.
    if (const std::optional<detail::ReplaceFailure> failure = detail::writeNewFile(kept, bytes)) {
        if (failure->nameTaken())
            cannotKeep(path,
                       QStringLiteral("something else took its place, %1, meanwhile").arg(shownUnder(root, kept)));
        cannotKeep(path, QStringLiteral("it could not be written in %1 (%2)")
                             .arg(shownUnder(root, QFileInfo(kept).absolutePath()), failure->systemText));
    }
}

} // namespace tellura
