// Working straight in the folder the object tool exported to: finding its sprites, and replacing them without losing
// the files that were there.

#include "ExportFolder.h"

#include "ExportDescription.h"
#include "FileReplace.h"
#include "KeptOriginals.h"
#include "Links.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace tellura {

namespace {

QString quoted(const QString& path) {
    return QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(path));
}

/// `path` relative to the folder `root`, as messages name a file in an export folder.
QString relativeTo(const QString& root, const QString& path) {
    return QDir(root).relativeFilePath(path);
}

[[noreturn]] void failReplace(const QString& path, const QString& reason) {
    throw PictureError(path, QStringLiteral("Cannot save %1: %2").arg(quoted(path), reason));
}

// Why `path` cannot be replaced, or an empty string when it can.
QString whyNotReplaceable(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the file is no longer there.");
    if (!info.isFile())
        return QStringLiteral("it is not a file.");
    // The owner's write bit is what "read-only" means to the user (and to Windows); it is checked even for a user
    // whom the system would let write anyway.
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
        return QStringLiteral("the file is read-only.");
    if (!QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("its folder cannot be written to.");
    return {};
}

/// Why the file `path`, found under `root` by its name, is not replaced: a link on its way leads out of the export
/// folder, into the originals kept there, or into a loop. Empty when none does (a link to nothing is the save's to
/// report: the file is not there).
QString linkRefusal(const QString& root, const QString& path) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString relative = QDir(root).relativeFilePath(path);
    QString at = root;
    for (const QString& part : relative.split(QLatin1Char('/'))) {
        at += QLatin1Char('/') + part;
        if (!isLink(at))
            continue;
        const QString which =
            QStringLiteral("Cannot save %1: %2").arg(quoted(relative), quoted(QDir(root).relativeFilePath(at)));
        if (followLinks(at) == LinkEnd::Loop)
            return which + QStringLiteral(" leads into a loop of links.");
        const QString target = QFileInfo(at).canonicalFilePath();
        if (target.isEmpty())
            continue;
        if (!isInsideFolder(target, canonicalRoot))
            return which + QStringLiteral(" is a link that leads outside the export folder, and Tellura! replaces only "
                                          "the files inside it.");
        if (target.mid(canonicalRoot.size())
                .split(QLatin1Char('/'))
                .contains(QLatin1String(kOriginalsFolder), Qt::CaseInsensitive))
            return which + QStringLiteral(" is a link into %1, where Tellura! keeps the original files.")
                               .arg(quoted(QLatin1String(kOriginalsFolder)));
    }
    return {};
}

} // namespace

std::vector<QStringList> findExportedFiles(const QString& root, std::span<const QString> fileNames) {
    std::vector<QStringList> found(fileNames.size());
    const QDir top(root);
    if (root.isEmpty() || !top.exists())
        return found;
    const QString originals = QString::fromLatin1(kOriginalsFolder);

    QDirIterator files(top.absolutePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = top.relativeFilePath(path);
        if (relative.section(QLatin1Char('/'), 0, 0).compare(originals, Qt::CaseInsensitive) == 0 &&
            relative.contains(QLatin1Char('/')))
            continue;
        const QString name = files.fileName();
        for (std::size_t i = 0; i < fileNames.size(); ++i) {
            if (name.compare(fileNames[i], Qt::CaseInsensitive) == 0)
                found[i] << QDir::cleanPath(path);
        }
    }
    for (QStringList& paths : found) {
        std::ranges::sort(paths, [&top](const QString& a, const QString& b) {
            return top.relativeFilePath(a) < top.relativeFilePath(b);
        });
    }
    return found;
}

QImage loadExportedSprite(const QString& path, int zoom) {
    // Through LoadSprite, so that a file whose header claims another size is refused before it is decoded.
    try {
        return LoadSprite(path, spriteSizeAt(zoom));
    } catch (const SpriteSizeError& error) {
        const QString frame = zoom == 0 ? QStringLiteral("a television sprite")
                                        : QStringLiteral("the %1 frame of a television sprite").arg(zoomWord(zoom));
        throw PictureError(path, QStringLiteral("Cannot use %1: it is %2 \u00d7 %3 pixels, but %4 exported by The Sims "
                                                "Transmogrifier is %5 \u00d7 %6 pixels.")
                                     .arg(quoted(path))
                                     .arg(error.found().width())
                                     .arg(error.found().height())
                                     .arg(frame)
                                     .arg(error.expected().width())
                                     .arg(error.expected().height()));
    }
}

bool isExportedSprite(const QString& path) {
    return PictureSize(path) == kSpriteSize;
}

namespace {

/// The bitmaps of `replacements`: in 8 bits, the files of one colour group share the table of the first of them.
std::vector<QByteArray> encodeReplacements(std::span<const SpriteReplacement> replacements, BitmapDepth depth) {
    std::vector<QByteArray> bytes(replacements.size());
    std::vector<bool> done(replacements.size(), false);
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        if (done[i])
            continue;
        const SpriteReplacement& each = replacements[i];
        if (depth != BitmapDepth::Indexed8 || each.colourGroup.isEmpty() || each.sprite.isNull()) {
            bytes[i] = detail::encodeForSaving(each.path, each.sprite, depth, each.spriteTemplate);
            done[i] = true;
            continue;
        }
        std::vector<std::size_t> members;
        std::vector<BitmapFrame> frames;
        for (std::size_t j = i; j < replacements.size(); ++j) {
            if (!done[j] && replacements[j].colourGroup == each.colourGroup && !replacements[j].sprite.isNull()) {
                members.push_back(j);
                frames.push_back({replacements[j].sprite, replacements[j].spriteTemplate});
                done[j] = true;
            }
        }
        std::vector<QByteArray> encoded;
        try {
            encoded = encodeSpriteFrames(frames);
        } catch (const std::bad_alloc&) {
        }
        for (std::size_t k = 0; k < members.size(); ++k) {
            bytes[members[k]] = k < encoded.size() ? encoded[k] : QByteArray();
            if (bytes[members[k]].isEmpty()) {
                throw PictureError(replacements[members[k]].path,
                                   QStringLiteral("Cannot save %1: there is not enough memory to prepare the bitmap.")
                                       .arg(quotedFileName(replacements[members[k]].path)));
            }
        }
    }
    return bytes;
}

} // namespace

namespace {

/// What a file holds after a failed save has put back what it could.
enum class Held { NewSprite, PutBack, Unchanged, Neither };

/// "a", "a and b", "a, b and c".
QString listed(const QStringList& items) {
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.back();
}

/// The sentences that say what each file of a save that failed halfway holds, and where the originals are.
QString whatEachFileHolds(std::span<const SpriteReplacement> replacements, const std::vector<Held>& held) {
    QStringList files;
    QStringList originals;
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        const QString& root = replacements[i].originalsRoot;
        const QString file = quoted(QDir(root).relativeFilePath(replacements[i].path));
        switch (held[i]) {
        case Held::NewSprite:
            files << QStringLiteral("%1 holds the new sprite").arg(file);
            break;
        case Held::PutBack:
            files << QStringLiteral("%1 was put back as it was").arg(file);
            break;
        case Held::Unchanged:
            files << QStringLiteral("%1 was not changed").arg(file);
            break;
        case Held::Neither:
            files << QStringLiteral("%1 holds neither what it held nor the new sprite").arg(file);
            break;
        }
        const QString kept = quoted(QDir(root).filePath(QString::fromLatin1(kOriginalsFolder)));
        if (!originals.contains(kept))
            originals << kept;
    }
    return QStringLiteral("Putting the files back failed, so they are not all as they were: %1. The original of each "
                          "is kept in %2.")
        .arg(files.join(QStringLiteral("; ")), listed(originals));
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QStringList replaceSpritesKeepingOriginals(std::span<const SpriteReplacement> replacements, BitmapDepth depth) {
    return detail::replaceSpritesKeepingOriginals(replacements, depth, {});
}

QStringList detail::replaceSpritesKeepingOriginals(std::span<const SpriteReplacement> replacements, BitmapDepth depth,
                                                   const ReplaceFaults& faults) {
    const auto faultAt = [&faults](std::size_t file, ReplacePhase phase) {
        return faults ? faults(file, phase) : std::nullopt;
    };
    // Everything is checked before anything is touched: each file, the place of its original, and the note of what
    // Tellura! wrote under each folder of originals.
    std::vector<detail::SaveTarget> targets;
    QHash<QString, ExportState> states;
    for (const SpriteReplacement& each : replacements) {
        if (const QString why = whyNotReplaceable(each.path); !why.isEmpty())
            failReplace(each.path, why);
        targets.push_back(detail::checkSaveTarget(each.path));
        isOriginalKept(each.originalsRoot, each.path);
        if (!states.contains(each.originalsRoot)) {
            ExportState state = ExportState::read(each.originalsRoot);
            if (!state.problem().isEmpty())
                failReplace(each.path, state.problem() + QStringLiteral(" Nothing was replaced."));
            states.insert(each.originalsRoot, std::move(state));
        }
    }
    std::vector<QByteArray> before;
    std::vector<OriginalStanding> standings;
    for (const SpriteReplacement& each : replacements) {
        QFile file(each.path);
        if (!file.open(QIODevice::ReadOnly))
            failReplace(each.path, QStringLiteral("the file cannot be read: %1.").arg(file.errorString()));
        before.push_back(file.readAll());
        standings.push_back(originalStanding(each.originalsRoot, each.path, before.back(), states[each.originalsRoot]));
    }
    const std::vector<QByteArray> bytes = encodeReplacements(replacements, depth);

    // What keeping the originals did, undone in reverse should the save not go through.
    std::vector<std::function<void()>> undo;
    const auto removeCopies = [&undo] {
        for (auto step = undo.rbegin(); step != undo.rend(); ++step)
            (*step)();
        undo.clear();
    };
    QStringList notes;
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        const QString& root = replacements[i].originalsRoot;
        const QString& path = replacements[i].path;
        const QString kept = originalCopyPath(root, path);
        const auto shown = [&root](const QString& file) { return quoted(QDir(root).relativeFilePath(file)); };
        try {
            switch (standings[i]) {
            case OriginalStanding::Kept:
                break;
            case OriginalStanding::NotKept:
                keepOriginal(root, path, before[i]);
                undo.push_back([kept] { QFile::remove(kept); });
                break;
            case OriginalStanding::ChangedSince: {
                const QString earlier = moveOriginalToEarlier(root, path);
                undo.push_back([kept, earlier] { detail::moveWithoutReplacing(earlier, kept); });
                keepOriginal(root, path, before[i]);
                undo.push_back([kept] { QFile::remove(kept); });
                notes << QStringLiteral(
                             "%1 had changed since Tellura! last wrote it (a new export, say), so it is kept "
                             "as its original now, and the original before it as %2.")
                             .arg(shown(path), shown(earlier));
                break;
            }
            case OriginalStanding::Unrecorded: {
                const QString earlier = keepEarlier(root, path, before[i]);
                undo.push_back([earlier] { QFile::remove(earlier); });
                notes << QStringLiteral(
                             "%1 differed from its kept original, and Tellura! had no note of writing it, so "
                             "it was painted on its kept original as before, and kept as it was as %2.")
                             .arg(shown(path), shown(earlier));
                break;
            }
            }
        } catch (const PictureError&) {
            removeCopies();
            throw;
        }
    }

    // Every new file is written beside the one it replaces and put on the disk before any takes its place: a full
    // disk or a failing write leaves every file as it was. (A file written beside that is not put in place is removed
    // when `pending` goes.)
    std::vector<detail::PendingFile> pending;
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        try {
            pending.push_back(detail::writeForSaving(targets[i], bytes[i], faultAt(i, ReplacePhase::Write)));
        } catch (const PictureError& error) {
            pending.clear();
            removeCopies();
            throw PictureError(replacements[i].path, error.message() + QStringLiteral(" No file was changed."));
        }
    }
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        try {
            detail::commitSaving(targets[i], pending[i], faultAt(i, ReplacePhase::Commit));
        } catch (const PictureError& error) {
            pending.clear();
            // The files already in place get their old bytes back, the same careful way; what each then holds is
            // read back rather than assumed.
            std::vector<Held> held(replacements.size(), Held::Unchanged);
            for (std::size_t done = 0; done < i; ++done) {
                detail::replaceFile(targets[done].file, before[done], targets[done].permissions,
                                    faultAt(done, ReplacePhase::PutBack));
                const QByteArray now = contentOf(targets[done].file);
                held[done] = now == before[done] ? Held::PutBack : now == bytes[done] ? Held::NewSprite : Held::Neither;
            }
            if (std::ranges::all_of(held, [](Held each) { return each == Held::PutBack || each == Held::Unchanged; })) {
                removeCopies();
                throw PictureError(replacements[i].path, error.message() + QStringLiteral(" No file was changed."));
            }
            // Then every original stays, those just made too: a file that holds the new sprite or neither has its
            // original nowhere else. A file that holds the new sprite is Tellura!'s own.
            for (std::size_t done = 0; done < i; ++done) {
                if (held[done] == Held::NewSprite)
                    states[replacements[done].originalsRoot].record(replacements[done].path, bytes[done]);
            }
            for (const ExportState& state : std::as_const(states)) {
                try {
                    state.write();
                } catch (const PictureError&) {
                    // Without the note, the next save keeps such a file before it replaces it.
                }
            }
            throw PictureError(replacements[i].path,
                               error.message() + QLatin1Char(' ') + whatEachFileHolds(replacements, held));
        }
    }
    QStringList folders;
    for (const detail::SaveTarget& target : targets) {
        const QString folder = QFileInfo(target.file).absolutePath();
        if (!folders.contains(folder)) {
            folders << folder;
            detail::syncFolder(folder);
        }
    }
    // What was written is noted, so that the next save tells Tellura!'s own files from the maker's newer work. Without
    // the note nothing is lost: such a file is kept before it is replaced.
    for (std::size_t i = 0; i < replacements.size(); ++i)
        states[replacements[i].originalsRoot].record(replacements[i].path, bytes[i]);
    for (const ExportState& state : std::as_const(states)) {
        try {
            state.write();
        } catch (const PictureError& error) {
            notes << error.message() + QStringLiteral(" The files written are kept as they are before the next save "
                                                      "replaces them.");
        }
    }
    return notes;
}

namespace {

/// The last part of a file name as a description writes it, with either separator.
QStringView lastPart(const QString& fileName) {
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return QStringView(fileName).mid(slash + 1);
}

/// A sprite of a description, and the view of the large frame that named a row.
struct NamedView {
    const ExportDescription* description;
    const DescribedSprite* sprite;
    int rotation;
};

} // namespace

std::vector<ExportedFile> describedFiles(const ExportDescription& description, const DescribedSprite& sprite,
                                         int rotation) {
    std::vector<ExportedFile> files;
    for (const DescribedFrame& frame : sprite.frames) {
        const DescribedChannel* colours = frame.channel('p');
        if (frame.rotation != rotation || colours == nullptr)
            continue;
        files.push_back(
            {colours->path, frame.zoom, description.objectName(), description.path, colours->fileName, sprite.name,
             rotation,
             frame.givesPlace ? std::optional(QRect(frame.x, frame.y, frame.width, frame.height)) : std::nullopt});
    }
    std::ranges::stable_sort(files, {}, &ExportedFile::zoom);
    return files;
}

ExportFolder::ExportFolder(const QString& root, std::vector<QString> rowFileNames) {
    const QFileInfo info(root);
    if (root.isEmpty() || !info.isDir()) {
        throw PictureError(root,
                           QStringLiteral("Cannot use %1 as the export folder: it is not a folder.").arg(quoted(root)));
    }
    m_root = QDir::cleanPath(info.absoluteFilePath());
    m_files.resize(rowFileNames.size());
    m_saved.assign(m_files.size(), false);
    m_refusals.resize(m_files.size());
    m_refused.resize(m_files.size());
    m_leftAlone.resize(m_files.size());

    // The views whose large colour file has each name, over every description of the tree in use.
    const ExportDescriptions scanned = scanExportDescriptions(m_root);
    const std::vector<ExportDescription>& descriptions = scanned.descriptions;
    QStringList damaged;
    for (const DescriptionError& error : scanned.damaged) {
        m_problems << error.message();
        damaged << quoted(relativeTo(m_root, error.path()));
    }
    // A copy's files are left alone, also by the search by name.
    QSet<QString> copiesFiles;
    for (const ExportDescription& copy : scanned.copies) {
        for (const DescribedSprite& sprite : copy.sprites) {
            for (const DescribedFrame& frame : sprite.frames) {
                for (const DescribedChannel& channel : frame.channels) {
                    if (!channel.path.isEmpty())
                        copiesFiles.insert(channel.path);
                }
            }
        }
    }
    QHash<QString, std::vector<NamedView>> byLargeName;
    for (const ExportDescription& description : descriptions) {
        for (const DescribedSprite& sprite : description.sprites) {
            for (const DescribedFrame& frame : sprite.frames) {
                const DescribedChannel* colours = frame.channel('p');
                if (frame.zoom != 0 || colours == nullptr)
                    continue;
                std::vector<NamedView>& views = byLargeName[lastPart(colours->fileName).toString().toCaseFolded()];
                const NamedView view{&description, &sprite, frame.rotation};
                if (std::ranges::none_of(views, [&](const NamedView& seen) {
                        return seen.sprite == view.sprite && seen.rotation == view.rotation;
                    }))
                    views.push_back(view);
            }
        }
    }

    std::vector<QString> unnamed;
    std::vector<std::size_t> unnamedRows;
    for (std::size_t row = 0; row < rowFileNames.size(); ++row) {
        const auto named = byLargeName.constFind(rowFileNames[row].toCaseFolded());
        if (named == byLargeName.cend()) {
            unnamed.push_back(rowFileNames[row]);
            unnamedRows.push_back(row);
            continue;
        }
        for (const NamedView& view : *named) {
            for (const ExportDescription& copy : scanned.copies) {
                const QString shown = QDir::toNativeSeparators(relativeTo(m_root, copy.path));
                if (copy.objectName().compare(view.description->objectName(), Qt::CaseInsensitive) == 0 &&
                    !m_leftAlone[row].contains(shown))
                    m_leftAlone[row] << shown;
            }
            for (ExportedFile& file : describedFiles(*view.description, *view.sprite, view.rotation)) {
                const bool again =
                    !file.isMissing() &&
                    std::ranges::any_of(m_files[row], [&](const ExportedFile& seen) { return seen.path == file.path; });
                if (!again)
                    m_files[row].push_back(std::move(file));
            }
        }
    }
    const std::vector<QStringList> found = findExportedFiles(m_root, unnamed);
    for (std::size_t i = 0; i < unnamedRows.size(); ++i) {
        const std::size_t row = unnamedRows[i];
        for (const QString& path : found[i]) {
            if (copiesFiles.contains(path))
                continue;
            m_files[row].push_back({path, 0});
            if (m_refusals[row].isEmpty()) {
                m_refusals[row] = linkRefusal(m_root, path);
                m_refused[row] = path;
            }
        }
        // A description that cannot be read may name the row: its files found by name alone might be a backup's,
        // or the large zoom without the smaller ones.
        if (!damaged.isEmpty()) {
            const bool one = damaged.size() == 1;
            const QString which = one ? damaged.front()
                                      : damaged.mid(0, damaged.size() - 1).join(QStringLiteral(", ")) +
                                            QStringLiteral(" and ") + damaged.back();
            m_refused[row] = scanned.damaged.front().path();
            m_refusals[row] =
                QStringLiteral(
                    "Cannot save the files of %1: no export description that can be read names them, and "
                    "%2 %3 cannot be used, so %4 may name them. Mend %5 or take %5 out of the export folder, "
                    "then attach it again.")
                    .arg(quoted(unnamed[i]),
                         one ? QStringLiteral("the export description") : QStringLiteral("the export descriptions"),
                         which, one ? QStringLiteral("it") : QStringLiteral("they"),
                         one ? QStringLiteral("it") : QStringLiteral("them"));
        }
    }
}

std::vector<ExportedFile> ExportFolder::files(std::size_t row, int zoom) const {
    std::vector<ExportedFile> ofZoom;
    std::ranges::copy_if(files(row), std::back_inserter(ofZoom),
                         [zoom](const ExportedFile& file) { return file.zoom == zoom; });
    return ofZoom;
}

QString ExportFolder::note(std::size_t row) const {
    const std::vector<ExportedFile>& found = files(row);
    if (found.empty())
        return QStringLiteral("none found");
    if (!found.front().description.isEmpty()) {
        // Each object's zooms, in the order the files come.
        QStringList objects;
        for (std::size_t first = 0; first < found.size();) {
            std::size_t end = first;
            QStringList present, missing;
            for (; end < found.size() && found[end].description == found[first].description; ++end)
                (found[end].isMissing() ? missing : present) << zoomWord(found[end].zoom);
            QString text = found[first].object + QStringLiteral(": ") + present.join(QStringLiteral(", "));
            if (!missing.isEmpty())
                text +=
                    QStringLiteral("%1(%2 missing)")
                        .arg(present.isEmpty() ? QString() : QStringLiteral(" "), missing.join(QStringLiteral(", ")));
            objects << text;
            first = end;
        }
        if (!m_leftAlone.at(row).isEmpty())
            objects << QStringLiteral("left alone: ") + m_leftAlone.at(row).join(QStringLiteral(", "));
        return objects.join(QStringLiteral("; "));
    }
    QStringList places;
    for (const ExportedFile& file : found) {
        const QString folder = QDir(m_root).relativeFilePath(QFileInfo(file.path).absolutePath());
        places << (folder == QLatin1String(".") ? QStringLiteral("top") : QDir::toNativeSeparators(folder));
    }
    return found.size() == 1 ? QStringLiteral("1 file (%1)").arg(places.front())
                             : QStringLiteral("%1 files (%2)").arg(found.size()).arg(places.join(QStringLiteral(", ")));
}

QString ExportFolder::details(std::size_t row) const {
    QStringList lines;
    if (!m_refusals.at(row).isEmpty())
        lines << m_refusals.at(row);
    for (const ExportedFile& file : files(row)) {
        if (file.description.isEmpty())
            lines << QDir::toNativeSeparators(file.path);
        else if (file.isMissing())
            lines << QStringLiteral("%1, %2: missing (%3)").arg(file.object, zoomWord(file.zoom), file.describedName);
        else
            lines << QStringLiteral("%1, %2: %3")
                         .arg(file.object, zoomWord(file.zoom), QDir::toNativeSeparators(file.path));
    }
    return lines.join(QLatin1Char('\n'));
}

QImage ExportFolder::exportedSprite(const ExportedFile& file) const {
    if (file.isMissing()) {
        throw PictureError(
            file.description,
            QStringLiteral("The export description %1 names %2 for the %3 zoom, but the export folder "
                           "has no such file.")
                .arg(quoted(relativeTo(m_root, file.description)), quoted(file.describedName), zoomWord(file.zoom)));
    }
    // Read again only when the template is another file, or the file was changed: a new export made into the folder
    // while it is attached is painted on from then on.
    const QString templatePath = exportedTemplatePath(m_root, file.path);
    const QFileInfo info(templatePath);
    const auto known = m_exported.constFind(file.path);
    if (known != m_exported.cend() && known->path == templatePath && known->modified == info.lastModified() &&
        known->size == info.size())
        return known->sprite;
    QImage sprite = loadExportedSprite(templatePath, file.zoom);
    m_exported.insert(file.path, {sprite, templatePath, info.lastModified(), info.size()});
    return sprite;
}

void ExportFolder::refuseIfRefused(std::size_t row) const {
    if (!m_refusals.at(row).isEmpty())
        throw PictureError(m_refused.at(row), m_refusals.at(row) + QStringLiteral(" No file was changed."));
}

std::vector<SpriteReplacement> ExportFolder::compose(std::size_t row, const Compose& compose) const {
    refuseIfRefused(row);
    std::vector<SpriteReplacement> replacements;
    // Every file is its own template: each gets the paste on its own pixels.
    for (const ExportedFile& file : files(row)) {
        const QImage exported = exportedSprite(file);
        if (file.place) {
            DescribedFrame frame;
            frame.zoom = file.zoom;
            frame.x = file.place->x();
            frame.y = file.place->y();
            frame.width = file.place->width();
            frame.height = file.place->height();
            frame.givesPlace = true;
            if (const QString mismatch = describedFrameMismatch(frame, exported.size()); !mismatch.isEmpty())
                throw PictureError(file.path, QStringLiteral("Cannot use %1 (the export description %2 names it): %3")
                                                  .arg(quoted(relativeTo(m_root, file.path)),
                                                       quoted(relativeTo(m_root, file.description)), mismatch));
        }
        // The zooms of one described sprite's view share their colour table.
        const QString group = file.description.isEmpty()
                                  ? QString()
                                  : QStringLiteral("%1\n%2\n%3").arg(file.description, file.sprite).arg(file.rotation);
        replacements.push_back({file.path, compose(file, exported), m_root, exported, group});
    }
    return replacements;
}

QString ExportFolder::write(std::size_t row, std::span<const SpriteReplacement> replacements, BitmapDepth depth) {
    refuseIfRefused(row);
    const QStringList notes = replaceSpritesKeepingOriginals(replacements, depth);
    m_saved.at(row) = true;

    QStringList written;
    for (const SpriteReplacement& each : replacements)
        written << QDir::toNativeSeparators(QDir(m_root).relativeFilePath(each.path));
    const QString report = written.size() == 1 ? QStringLiteral("Saved %1 in the export folder.").arg(written.front())
                                               : QStringLiteral("Saved %1 files in the export folder: %2.")
                                                     .arg(written.size())
                                                     .arg(written.join(QStringLiteral(", ")));
    return notes.isEmpty() ? report : report + QLatin1Char(' ') + notes.join(QLatin1Char(' '));
}

QString ExportFolder::save(std::size_t row, const Compose& compose, BitmapDepth depth) {
    return write(row, this->compose(row, compose), depth);
}

} // namespace tellura
