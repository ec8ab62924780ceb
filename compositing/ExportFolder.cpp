// Working straight in the folder the object tool exported to: finding its sprites, and replacing them without losing
// the files that were there.

#include "ExportFolder.h"

#include "ExportDescription.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QHash>

#include <algorithm>
#include <iterator>

namespace tellura {

namespace {

// Every message names a path in curly quotes with the platform's own separators, so a path shown
// to the user reads as the system would write it.
QString quoted(const QString& path) {
    return QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(path));
}

// Marked noreturn, so each check that calls it can go on as if the condition held.
[[noreturn]] void failReplace(const QString& path, const QString& reason) {
    throw PictureError(path, QStringLiteral("Cannot save %1: %2").arg(quoted(path), reason));
}

// Writes `bytes` to `path` through a temporary file, so that a failure leaves whatever was there.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and renames it over `path` only on commit, so a failure
    // at any step leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels, which throws the temporary away; committing here would put a
    // truncated bitmap in place of the old one.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Why `path` cannot be replaced, or an empty string when it can.
QString whyNotReplaceable(const QString& path) {
    // The checks run from the coarsest to the finest, so the user gets the first reason that
    // applies: gone, not a file, read-only, then the folder.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the file is no longer there.");
    if (!info.isFile())
        return QStringLiteral("it is not a file.");
    // The owner's write bit is what "read-only" means to the user (and to Windows); it is checked even for a user
    // whom the system would let write anyway.
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
        return QStringLiteral("the file is read-only.");
    // The folder must be writable too, since the temporary file of writeWhole is made beside the
    // target.
    if (!QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("its folder cannot be written to.");
    return {};
}

} // namespace

// Returns one list for each name in `fileNames`, in the same order; every list is empty when
// `root` is empty or does not exist.
std::vector<QStringList> findExportedFiles(const QString& root, std::span<const QString> fileNames) {
    std::vector<QStringList> found(fileNames.size());
    const QDir top(root);
    if (root.isEmpty() || !top.exists())
        return found;
    const QString originals = QString::fromLatin1(kOriginalsFolder);

    // Hidden and system files are included, so an export marked that way by the system is still
    // found.
    QDirIterator files(top.absolutePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = top.relativeFilePath(path);
        // Skips files under the top-level originals folder (its name matched ignoring case), so
        // kept copies are never taken for exports; the slash test still lets a top-level file of
        // that same name through.
        if (relative.section(QLatin1Char('/'), 0, 0).compare(originals, Qt::CaseInsensitive) == 0 &&
            relative.contains(QLatin1Char('/')))
            continue;
        const QString name = files.fileName();
        // Names match ignoring case; a file whose name equals two entries lands in both lists.
        for (std::size_t i = 0; i < fileNames.size(); ++i) {
            if (name.compare(fileNames[i], Qt::CaseInsensitive) == 0)
                found[i] << QDir::cleanPath(path);
        }
    }
    for (QStringList& paths : found) {
        // Sorting by the relative path makes the order independent of how the file system lists
        // directories.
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
        // Zoom 0 is the whole sprite; other zooms are named as frames of it, using the expected
        // size the error carries.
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

// Mirrors the file's place under `root` inside the originals folder: root/a/b.bmp gives
// root/<originals folder>/a/b.bmp.
QString originalCopyPath(const QString& root, const QString& path) {
    const QDir top(root);
    return QDir::cleanPath(top.absoluteFilePath(QString::fromLatin1(kOriginalsFolder) + QLatin1Char('/') +
                                                top.relativeFilePath(QFileInfo(path).absoluteFilePath())));
}

QString exportedTemplatePath(const QString& root, const QString& path) {
    const QString kept = originalCopyPath(root, path);
    // The kept original wins when present, so a sprite replaced by an earlier save is composed
    // again from the pixels first exported, not from the last save's result.
    return QFileInfo(kept).isFile() ? kept : path;
}

// The work runs in four passes (check all, read all, keep originals, write), so any failure before
// the last pass changes nothing on disk.
void replaceSpritesKeepingOriginals(std::span<const SpriteReplacement> replacements, BitmapDepth depth) {
    // Everything is checked before anything is touched.
    for (const SpriteReplacement& each : replacements) {
        if (const QString why = whyNotReplaceable(each.path); !why.isEmpty())
            failReplace(each.path, why);
    }
    // The bytes read here serve twice: as the originals to keep and as the contents undo restores.
    std::vector<QByteArray> before;
    before.reserve(replacements.size());
    for (const SpriteReplacement& each : replacements) {
        QFile file(each.path);
        if (!file.open(QIODevice::ReadOnly))
            failReplace(each.path, QStringLiteral("the file cannot be read: %1.").arg(file.errorString()));
        before.push_back(file.readAll());
    }

    QStringList copiesMade;
    std::size_t written = 0;
    // Undo restores only the first `written` files and removes only copies made in this call;
    // copies kept by earlier saves stay.
    const auto undo = [&] {
        for (std::size_t i = 0; i < written; ++i)
            writeWhole(replacements[i].path, before[i]);
        for (const QString& copy : copiesMade)
            QFile::remove(copy);
    };

    for (std::size_t i = 0; i < replacements.size(); ++i) {
        const QString copy = originalCopyPath(replacements[i].originalsRoot, replacements[i].path);
        // An existing copy is never overwritten, so repeated saves keep the very first original
        // rather than an earlier save's output.
        if (QFileInfo::exists(copy))
            continue;
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !writeWhole(copy, before[i])) {
            undo();
            failReplace(replacements[i].path, QStringLiteral("its original could not be kept in %1, so nothing was "
                                                             "replaced.")
                                                  .arg(quoted(QFileInfo(copy).absolutePath())));
        }
        copiesMade << copy;
    }

    // If the third file fails, `written` is 2, so undo restores the first two and deletes this
    // call's copies.
    for (const SpriteReplacement& each : replacements) {
        try {
            SavePicture(each.sprite, each.path, depth, each.spriteTemplate);
        } catch (const PictureError& error) {
            undo();
            throw PictureError(each.path, error.message() + QStringLiteral(" No file was changed."));
        }
        ++written;
    }
}

namespace {

/// The last part of a file name as a description writes it, with either separator.
QStringView lastPart(const QString& fileName) {
    // With neither separator, lastIndexOf gives -1 and mid(0) keeps the whole name; "a\\b.bmp"
    // gives "b.bmp".
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return QStringView(fileName).mid(slash + 1);
}

/// A sprite of a description, and the view of the large frame that named a row.
struct NamedView {
    // Points into the constructor's local list of descriptions, so a NamedView is valid only while
    // the constructor runs.
    const ExportDescription* description;
    const DescribedSprite* sprite;
    // The rotation of the large frame whose colour file matched a row's name.
    int rotation;
};

} // namespace

// Keeps the frames of `rotation` that have a 'p' channel; the stable sort by zoom keeps frames of
// equal zoom in description order.
std::vector<ExportedFile> describedFiles(const ExportDescription& description, const DescribedSprite& sprite,
                                         int rotation) {
    std::vector<ExportedFile> files;
    for (const DescribedFrame& frame : sprite.frames) {
        const DescribedChannel* colours = frame.channel('p');
        if (frame.rotation != rotation || colours == nullptr)
            continue;
        files.push_back({colours->path, frame.zoom, description.objectName(), description.path, colours->fileName});
    }
    std::ranges::stable_sort(files, {}, &ExportedFile::zoom);
    return files;
}

// Throws unless `root` is an existing folder; then every row gets its files, first through the
// export descriptions, then by name search for rows no description names.
ExportFolder::ExportFolder(const QString& root, std::vector<QString> rowFileNames) {
    const QFileInfo info(root);
    if (root.isEmpty() || !info.isDir()) {
        throw PictureError(root,
                           QStringLiteral("Cannot use %1 as the export folder: it is not a folder.").arg(quoted(root)));
    }
    m_root = QDir::cleanPath(info.absoluteFilePath());
    // One list of files and one saved flag for each row, indexed as `rowFileNames`.
    m_files.resize(rowFileNames.size());
    m_saved.assign(m_files.size(), false);

    // The views whose large colour file has each name, over every description of the tree.
    const std::vector<ExportDescription> descriptions = findExportDescriptions(m_root);
    QHash<QString, std::vector<NamedView>> byLargeName;
    for (const ExportDescription& description : descriptions) {
        for (const DescribedSprite& sprite : description.sprites) {
            for (const DescribedFrame& frame : sprite.frames) {
                const DescribedChannel* colours = frame.channel('p');
                if (frame.zoom != 0 || colours == nullptr)
                    continue;
                // Keyed by the case-folded last part of the large frame's colour file, so a row's
                // name matches whatever folder or case the description used.
                std::vector<NamedView>& views = byLargeName[lastPart(colours->fileName).toString().toCaseFolded()];
                const NamedView view{&description, &sprite, frame.rotation};
                // The same sprite and rotation is recorded once even if its large frame is listed
                // twice.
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
            for (ExportedFile& file : describedFiles(*view.description, *view.sprite, view.rotation)) {
                // A present file whose path the row already holds is skipped, so two descriptions
                // naming one file give it once; missing entries are never merged.
                const bool again =
                    !file.isMissing() &&
                    std::ranges::any_of(m_files[row], [&](const ExportedFile& seen) { return seen.path == file.path; });
                if (!again)
                    m_files[row].push_back(std::move(file));
            }
        }
    }
    // For rows no description names, only the path of each found file is set; the empty
    // description is what note and details use to tell these from described files.
    const std::vector<QStringList> found = findExportedFiles(m_root, unnamed);
    for (std::size_t i = 0; i < unnamedRows.size(); ++i) {
        for (const QString& path : found[i]) {
            ExportedFile file;
            file.path = path;
            m_files[unnamedRows[i]].push_back(std::move(file));
        }
    }
}

std::vector<ExportedFile> ExportFolder::files(std::size_t row, int zoom) const {
    std::vector<ExportedFile> ofZoom;
    // Copies the row's files whose zoom equals `zoom`, keeping their order.
    std::ranges::copy_if(files(row), std::back_inserter(ofZoom),
                         [zoom](const ExportedFile& file) { return file.zoom == zoom; });
    return ofZoom;
}

QString ExportFolder::note(std::size_t row) const {
    const std::vector<ExportedFile>& found = files(row);
    if (found.empty())
        return QStringLiteral("none found");
    // Described rows list each run of files from one description as "object: present zooms
    // (missing zooms missing)".
    if (!found.front().description.isEmpty()) {
        // Each object's zooms, in the order the files come.
        QStringList objects;
        for (std::size_t first = 0; first < found.size();) {
            std::size_t end = first;
            QStringList present, missing;
            for (; end < found.size() && found[end].description == found[first].description; ++end)
                (found[end].isMissing() ? missing : present) << zoomWord(found[end].zoom);
            QString text = found[first].object + QStringLiteral(": ") + present.join(QStringLiteral(", "));
            // A space precedes the parenthesis only when some zoom is present, so a fully missing
            // object reads "object: (… missing)".
            if (!missing.isEmpty())
                text +=
                    QStringLiteral("%1(%2 missing)")
                        .arg(present.isEmpty() ? QString() : QStringLiteral(" "), missing.join(QStringLiteral(", ")));
            objects << text;
            first = end;
        }
        return objects.join(QStringLiteral("; "));
    }
    QStringList places;
    for (const ExportedFile& file : found) {
        const QString folder = QDir(m_root).relativeFilePath(QFileInfo(file.path).absolutePath());
        // Files found by name are listed by folder relative to the root, the root itself shown as
        // "top".
        places << (folder == QLatin1String(".") ? QStringLiteral("top") : QDir::toNativeSeparators(folder));
    }
    return found.size() == 1 ? QStringLiteral("1 file (%1)").arg(places.front())
                             : QStringLiteral("%1 files (%2)").arg(found.size()).arg(places.join(QStringLiteral(", ")));
}

QString ExportFolder::details(std::size_t row) const {
    QStringList lines;
    // One line per file: a bare path for files found by name, otherwise object and zoom with the
    // path or the described name it lacks.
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
    // A described file that is not on disk cannot be composed, so the error names the description
    // and the file it expects.
    if (file.isMissing()) {
        throw PictureError(file.description,
                           QStringLiteral("The export description %1 names %2 for the %3 zoom, but the export folder "
                                          "has no such file.")
                               .arg(quotedFileName(file.description), quoted(file.describedName), zoomWord(file.zoom)));
    }
    // Sprites are cached by the row file's path, so saves after the first read nothing again; the
    // cache is filled from a const method.
    const auto known = m_exported.constFind(file.path);
    if (known != m_exported.cend())
        return *known;
    // Read from the kept original when there is one, so the template stays the exported picture
    // after the file is replaced.
    QImage sprite = loadExportedSprite(exportedTemplatePath(m_root, file.path), file.zoom);
    m_exported.insert(file.path, sprite);
    return sprite;
}

std::vector<SpriteReplacement> ExportFolder::compose(std::size_t row, const Compose& compose) const {
    std::vector<SpriteReplacement> replacements;
    // Every file is its own template: each gets the paste on its own pixels.
    for (const ExportedFile& file : files(row)) {
        const QImage exported = exportedSprite(file);
        // The exported picture is kept as the replacement's template, and the root tells where its
        // original is kept.
        replacements.push_back({file.path, compose(file, exported), m_root, exported});
    }
    return replacements;
}

QString ExportFolder::write(std::size_t row, std::span<const SpriteReplacement> replacements, BitmapDepth depth) {
    // If replacing throws, the row stays unsaved; at() throws for a row out of range, after the
    // files are written.
    replaceSpritesKeepingOriginals(replacements, depth);
    m_saved.at(row) = true;

    QStringList written;
    for (const SpriteReplacement& each : replacements)
        written << QDir::toNativeSeparators(QDir(m_root).relativeFilePath(each.path));
    // One file gives its relative path alone; several are counted and listed.
    return written.size() == 1 ? QStringLiteral("Saved %1 in the export folder.").arg(written.front())
                               : QStringLiteral("Saved %1 files in the export folder: %2.")
                                     .arg(written.size())
                                     .arg(written.join(QStringLiteral(", ")));
}

QString ExportFolder::save(std::size_t row, const Compose& compose, BitmapDepth depth) {
    // Every sprite is read and composed before anything is written, so a failing read or compose
    // leaves the folder untouched.
    return write(row, this->compose(row, compose), depth);
}

} // namespace tellura
