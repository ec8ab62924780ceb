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
};

/// A failure to pretend at one step of replaceFile, for tests: the temporary file is really made (and really removed),
/// and the step reports `code` as if the system had.
struct ReplaceFault {
    ReplaceStep step;
    int code;
};

/// Writes `bytes` to a new temporary file in the folder of `target`, puts it on the disk, and renames it over
/// `target` only when every step has succeeded; the result of every step is checked. On failure the temporary file
/// is removed and `target` is exactly as it was. `keepPermissions`, when given, are the POSIX permission bits the
/// new file gets (those of the file it replaces); otherwise a new file gets the usual ones (0666 less the umask).
///
/// `target` must be the final name: a symbolic link is replaced itself, not followed.
///
/// On POSIX systems, the first call sets SIGXFSZ to be ignored if nothing else handles it, so that a write past a
/// file-size limit fails with EFBIG instead of ending the program.
std::optional<ReplaceFailure> replaceFile(const QString& target, const QByteArray& bytes,
                                          std::optional<unsigned> keepPermissions = std::nullopt,
                                          std::optional<ReplaceFault> fault = std::nullopt);

/// SavePicture with a failure pretended at one step of the write (see ReplaceFault), so that tests see every message
/// and that nothing is left behind.
void savePicture(const QImage& picture, const QString& path, BitmapDepth depth, const QImage& spriteTemplate,
                 std::optional<ReplaceFault> fault);

} // namespace tellura::detail
