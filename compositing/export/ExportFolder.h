#pragma once

#include "Catalogue.h"
#include "FileReplace.h"
#include "KeptOriginals.h"
#include "PictureFiles.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tellura {

/// Every file anywhere in the tree under `root` whose name is one of `fileNames`, compared without regard to case
/// (the object tool may put each sprite in its own sub-folder, and Windows does not care about case). Entry i lists
/// the files named `fileNames[i]` as absolute paths, sorted by their path relative to `root`. The originals kept
/// under `root/tellura-originals` are never listed; links to folders are not followed.
std::vector<QStringList> findExportedFiles(const QString& root, std::span<const QString> fileNames);

/// Loads an exported sprite and checks that it is one: a picture file of exactly the size of a television's sprite at
/// `zoom` (kSpriteSize at the large zoom), a size read from the file's header before anything is decoded (see
/// LoadSprite). Throws PictureError naming the file and the reason otherwise.
QImage loadExportedSprite(const QString& path, int zoom = 0);

/// True when the file at `path` is a picture of exactly kSpriteSize as its header gives it, read without decoding it.
bool isExportedSprite(const QString& path);

/// One file to replace: the sprite to write, the root under which its original is kept, and the sprite it was
/// composed on (its colours keep their exact places in an 8-bit colour table; none when unknown).
struct SpriteReplacement {
    QString path;
    QImage sprite;
    QString originalsRoot;
    QImage spriteTemplate = QImage();
    /// Files of one sprite's view (its zooms) name the same non-empty group: their 8-bit bitmaps share the colour table
    /// of the first of them (see encodeSpriteFrames), which is the large frame's.
    QString colourGroup = QString();
};

/// Replaces every file of `replacements`, all or nothing, keeping every original, and returns the notes for the user
/// on originals newly kept aside (see below); empty when there are none.
///
/// First every file is checked: it exists, is a file, is not marked read-only, and its folder can be written; the
/// place of its original can take one (isOriginalKept); and the state file under its originals root can be used
/// (ExportState). Then each file's original is kept as its OriginalStanding says: a file with no original kept yet
/// is kept as its original (a kept original is never overwritten); a file that changed since Tellura! last wrote it
/// becomes the new original, and the one before it is kept as an earlier one (earlierCopyPath); a file Tellura! has
/// no note of writing that differs from its kept original is kept as an earlier one. Then every sprite is encoded and
/// written beside its file and put on the disk, and only when all are written do they take the files' places; what
/// was written is noted in the state files (a state file that cannot be written is said in the notes).
///
/// If any step fails, the files written beside are removed, what was kept by this call is undone, and PictureError
/// names the file and the reason, saying that no file was changed. When a file cannot take its place after others
/// have, those get their old bytes back; should one of them not, every original (those kept by this call too) stays,
/// and the message says which files hold the new sprite, which were put back or not changed, which hold neither, and
/// where the originals are.
QStringList replaceSpritesKeepingOriginals(std::span<const SpriteReplacement> replacements,
                                           BitmapDepth depth = BitmapDepth::Indexed8);

namespace detail {

/// Where in replaceSpritesKeepingOriginals a failure is pretended, for tests.
enum class ReplacePhase {
    Write,   ///< writing a file's new bitmap beside it
    Commit,  ///< putting it in the file's place
    PutBack, ///< putting a file's old bytes back after a later file failed
};
/// The failure to pretend for file `file` (its index in the replacements) at `phase`, if any.
using ReplaceFaults = std::function<std::optional<ReplaceFault>(std::size_t file, ReplacePhase phase)>;

/// replaceSpritesKeepingOriginals with failures pretended where `faults` says.
QStringList replaceSpritesKeepingOriginals(std::span<const SpriteReplacement> replacements, BitmapDepth depth,
                                           const ReplaceFaults& faults);

} // namespace detail

/// One exported sprite file that belongs to a save row.
struct ExportedFile {
    /// Absolute. Empty when the object tool's description names the file but the export folder does not have it.
    QString path;
    /// 0 large, 1 medium, 2 small.
    int zoom = 0;
    /// The object whose description lists the file (ExportDescription::objectName); empty when the file was found by
    /// its name alone, in an export without a description.
    QString object = {};
    /// The description that lists the file, and the name it gives it; both empty when found by its name alone.
    QString description = {};
    QString describedName = {};
    /// The described sprite the file is a frame of, and the frame's view; empty and 0 when found by its name alone.
    QString sprite = {};
    int rotation = 0;
    /// The frame's place on the file's bitmap as the description gives it (DescribedFrame's x, y, width and height);
    /// none when it gives none, or when the file was found by its name alone.
    std::optional<QRect> place = std::nullopt;

    bool isMissing() const { return path.isEmpty(); }
};

struct DescribedSprite;
struct ExportDescription;

/// The colour files of one view (`rotation`, the description's "rot") of a described sprite, in every zoom the
/// description lists, the large first (in the description's order within a zoom). A file the description names but the
/// folder lacks is listed, missing.
std::vector<ExportedFile> describedFiles(const ExportDescription& description, const DescribedSprite& sprite,
                                         int rotation);

/// The folder the object tool exported an object to, as an editor or the composer works in it: which files belong to
/// each save row, which rows were saved since it was attached, what each row's note says, and saving a row into its
/// files, all or nothing, with every original kept once under `tellura-originals/`.
///
/// The rows are given by the file names the object tool gave their large sprites ("News_large_front_p.bmp"). The
/// object tool's descriptions in the folder's tree say which files a row has (scanExportDescriptions): when one names
/// a sprite that has a large frame of the row's name (its colour channel, compared without regard to case), the row's
/// files are that sprite's colour files of the same view, in every zoom the description lists; several descriptions
/// of different objects naming such a sprite are several objects, and the row has the files of each. A description
/// of an object that one nearer the top describes too is a copy: its files are left alone, and the row's note says so
/// ("MyTV: large, medium, small; left alone: backup\MyTV.xml"). A file elsewhere with the same name is not the row's.
///
/// A row that no description names has every file of its name anywhere in the tree (see findExportedFiles), as an
/// export without a description has, a copy's files excepted. Such a row is not saved (compose() and write() throw
/// refusal(), naming the file at fault) when one of its files is reached through a link that leads out of the export
/// folder, into its kept originals or into a loop, as a description naming such a file is not used; nor when a
/// description in the folder cannot be used (it may name the row, whose files found by name alone could then be a
/// backup's, or the large zoom without the others). A description that cannot be used is otherwise passed over: it
/// is in problems(), and the rows other descriptions name are saved as usual.
class ExportFolder {
public:
    /// What a save composes for one file: the new sprite, given the file and the sprite it was exported with.
    using Compose = std::function<QImage(const ExportedFile& file, const QImage& exported)>;

    /// Reads the descriptions in the tree under `root` and finds the files of every row. Throws PictureError when
    /// `root` is not a folder; a description that cannot be used is in problems().
    ExportFolder(const QString& root, std::vector<QString> rowFileNames);

    /// The folder, absolute and clean.
    const QString& root() const { return m_root; }
    std::size_t rowCount() const { return m_files.size(); }
    /// The files of save row `row`, in path order; empty for a row the folder has no file for.
    const std::vector<ExportedFile>& files(std::size_t row) const { return m_files.at(row); }
    /// Whether `row` was saved since the folder was attached.
    bool isSaved(std::size_t row) const { return m_saved.at(row); }
    /// Why `row` is not saved, a sentence for the user naming the file at fault; empty when it can be. (A file that
    /// cannot be read or replaced is found only when saving.)
    const QString& refusal(std::size_t row) const { return m_refusals.at(row); }
    /// What was found wrong in the folder, each a sentence for the user: the descriptions that cannot be used, each
    /// named by its path in the folder with the reason. They were passed over.
    const QStringList& problems() const { return m_problems; }

    /// The row's files of `zoom`.
    std::vector<ExportedFile> files(std::size_t row, int zoom) const;

    /// What the row's note says about its files. Found through descriptions, the zooms of each object: "MyTV: large,
    /// medium, small", "MyTV: large, medium (small missing)", objects parted by "; ". Found by name, how many and
    /// where: "none found", "1 file (top)", "2 files (top, news)", the folders relative to the export folder. Whether
    /// the row was saved is isSaved's to say.
    QString note(std::size_t row) const;
    /// Every file of the row, one per line with its object and zoom, for the note's tool tip.
    QString details(std::size_t row) const;

    /// The sprite `file` was exported with (its kept original, when Tellura! replaced it before), checked to be a
    /// television sprite of its zoom. Throws PictureError naming the file and the reason, also when it is missing.
    QImage exportedSprite(const ExportedFile& file) const;

    /// Every file of `row` with the sprite `compose` makes on the sprite it was exported with, ready to be written.
    /// Throws PictureError naming a file that cannot be read, is not a sprite, or whose described frame does not lie
    /// on it (describedFrameMismatch).
    std::vector<SpriteReplacement> compose(std::size_t row, const Compose& compose) const;
    /// Writes `replacements` (made by compose() for `row`) all or nothing, each original kept once (see
    /// replaceSpritesKeepingOriginals), marks the row saved and returns what was written, in one line. Throws
    /// PictureError naming the file and the reason; then no file is changed.
    QString write(std::size_t row, std::span<const SpriteReplacement> replacements,
                  BitmapDepth depth = BitmapDepth::Indexed8);
    /// compose() and write(): every file is read and checked before any is written.
    QString save(std::size_t row, const Compose& compose, BitmapDepth depth = BitmapDepth::Indexed8);

private:
    /// Throws the reason `row` is not saved, if it has one.
    void refuseIfRefused(std::size_t row) const;

    QString m_root;
    std::vector<std::vector<ExportedFile>> m_files; ///< per row
    std::vector<bool> m_saved;                      ///< per row
    std::vector<QString> m_refusals;                ///< per row: why it is not saved, a sentence; empty when it is
    std::vector<QString> m_refused;                 ///< per row: the file the refusal names
    std::vector<QStringList> m_leftAlone;           ///< per row: the copies of its objects' descriptions, as shown
    QStringList m_problems;
    /// The sprite a file was exported with, as read from its template, and that file as it was then.
    struct Exported {
        QImage sprite;
        QString path;
        QDateTime modified;
        qint64 size = 0;
    };
    /// Per file: a file Tellura! writes keeps its original, which is what exportedSprite() reads from then on, so what
    /// was read stays right until the template is another file or is changed.
    mutable QHash<QString, Exported> m_exported;
};

} // namespace tellura
