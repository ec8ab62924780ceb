#pragma once

#include "PictureFiles.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tellura::detail {

/// The steps of writing a file in place of another, in the order they happen.
enum class ReplaceStep {
    Create,  ///< making the temporary file beside the target
    Write,   ///< writing the bytes into it
    Flush,   ///< asking the system to put them on the disk
    Close,   ///< closing it, where network and some other file systems report late write errors
    Replace, ///< renaming it over the target
};

/// Why writing a file failed: the step, the system's error code (errno, or GetLastError() on Windows) and the
/// system's own words for it.
struct ReplaceFailure {
    ReplaceStep step = ReplaceStep::Create;
    int code = 0;
    QString systemText;

    /// True when the failure is that something (a file, a folder, a link) already has the name.
    bool nameTaken() const;
};

/// A failure to pretend at one step of replaceFile, for tests: the temporary file is really made (and really removed),
/// and the step reports `code` as if the system had.
struct ReplaceFault {
    ReplaceStep step;
    int code;
};

/// A file written in full beside the file it is to take the place of, and put on the disk: the first four steps of
/// replacing a file done, the rename still to come. Several can be written first and put in place together, so that a
/// failure while writing any of them changes none of the targets. Destroyed before commit(), it removes its file.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    /// The file it is to replace.
    const QString& target() const { return m_target; }

    /// Renames the written file over the target (the last step, ReplaceStep::Replace); on failure the written file is
    /// removed and the target is as it was. The folder's new entry is put on the disk by syncFolder().
    std::optional<ReplaceFailure> commit(std::optional<ReplaceFault> fault = std::nullopt);
    /// Moves the written file to the target's name only when nothing is there, not even a link that leads nowhere
    /// (which is never followed); otherwise it fails with a failure whose nameTaken() is true. On failure the written
    /// file is removed. For a file that must never be written over, such as a kept original.
    std::optional<ReplaceFailure> commitAsNew(std::optional<ReplaceFault> fault = std::nullopt);

private:
    friend std::optional<ReplaceFailure> writeBeside(const QString&, const QByteArray&, std::optional<unsigned>,
                                                     std::optional<ReplaceFault>, PendingFile&);
    void discard();

    QString m_target;
    QString m_temporary;
};

/// Writes `bytes` to a new temporary file in the folder of `target` and puts it on the disk (steps Create to Close,
/// the result of each checked), into `pending`. On failure nothing is left behind. `keepPermissions`, when given, are
/// the POSIX permission bits the new file gets (those of the file it replaces); otherwise a new file gets the usual
/// ones (0666 less the umask).
///
/// `target` must be the final name: a symbolic link is replaced itself, not followed.
///
/// On POSIX systems, the first call sets SIGXFSZ to be ignored if nothing else handles it, so that a write past a
/// file-size limit fails with EFBIG instead of ending the program.
std::optional<ReplaceFailure> writeBeside(const QString& target, const QByteArray& bytes,
                                          std::optional<unsigned> keepPermissions, std::optional<ReplaceFault> fault,
                                          PendingFile& pending);

/// Moves the file `from` to the name `to` in the same folder (or another on the same disk) only when nothing is at
/// `to`, not even a link that leads nowhere; a link at `from` is moved itself. Never copies. On failure nothing has
/// moved; nameTaken() says whether `to` was taken.
std::optional<ReplaceFailure> moveWithoutReplacing(const QString& from, const QString& to);

/// Writes `bytes` as the new file `target`, whole or not at all, never over anything already there (see
/// PendingFile::commitAsNew): writeBeside, commitAsNew and syncFolder.
std::optional<ReplaceFailure> writeNewFile(const QString& target, const QByteArray& bytes,
                                           std::optional<ReplaceFault> fault = std::nullopt);

/// Puts a folder's entries (the names that renames changed) on the disk, so that they last through a power cut. Best
/// effort: the files are in place already, and a failure here changes nothing the user could act on.
void syncFolder(const QString& folder);

/// Writes `bytes` to a new temporary file beside `target`, puts it on the disk, and renames it over `target` only
/// when every step has succeeded (writeBeside, PendingFile::commit, syncFolder). On failure the temporary file is
/// removed and `target` is exactly as it was.
std::optional<ReplaceFailure> replaceFile(const QString& target, const QByteArray& bytes,
                                          std::optional<unsigned> keepPermissions = std::nullopt,
                                          std::optional<ReplaceFault> fault = std::nullopt);

// SavePicture in its steps, for saving several files together (replaceSpritesKeepingOriginals): every file checked,
// encoded and written beside its target before any is put in place. Each step throws PictureError with the sentence
// SavePicture gives.

/// Where a save goes: the path the user gave, the file to write (the file a link points to), and the permission bits
/// of the file it replaces.
struct SaveTarget {
    QString path;
    QString file;
    std::optional<unsigned> permissions;
};

/// Checks that `path` can take a bitmap: a name, a folder that exists, no folder or special file in the way, not
/// read-only.
SaveTarget checkSaveTarget(const QString& path);
/// The bitmap's bytes (encodeBitmap), or the reason they cannot be made.
QByteArray encodeForSaving(const QString& path, const QImage& picture, BitmapDepth depth, const QImage& spriteTemplate);
/// The bytes written beside the target and put on the disk (writeBeside).
PendingFile writeForSaving(const SaveTarget& target, const QByteArray& bytes,
                           std::optional<ReplaceFault> fault = std::nullopt);
/// The written file put in place of the target (PendingFile::commit).
void commitSaving(const SaveTarget& target, PendingFile& pending, std::optional<ReplaceFault> fault = std::nullopt);

/// SavePicture with a failure pretended at one step of the write (see ReplaceFault), so that tests see every message
/// and that nothing is left behind.
void savePicture(const QImage& picture, const QString& path, BitmapDepth depth, const QImage& spriteTemplate,
                 std::optional<ReplaceFault> fault);

} // namespace tellura::detail
