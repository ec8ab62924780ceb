#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace tellura {

/// The folder, at the top of an export folder (or beside a file saved through the dialog), that keeps every file as
/// it was before Tellura! first replaced it, at the same relative path.
inline constexpr char kOriginalsFolder[] = "tellura-originals";

/// The small file beside tellura-originals/ where Tellura! notes what it last wrote into each file it replaced there
/// (see ExportState).
inline constexpr char kStateFileName[] = "tellura-state.json";

/// The largest state file read: 4 MB, room for some 40,000 files, far more than an export folder holds.
inline constexpr qint64 kMaxStateFileBytes = qint64(4) * 1024 * 1024;

/// What Tellura! last wrote into each file it replaced under one folder (an export folder, or the folder of a file
/// saved through the dialog), kept in `tellura-state.json` beside `tellura-originals/`. It is JSON:
///
///     {"version": 1, "written": {"News/News_large_front_p.bmp": "<SHA-256 of the bytes written, in hex>"}}
///
/// each file named by its path relative to the folder, with '/' between folders. Keys Tellura! does not know are
/// kept. A file that differs from what Tellura! last wrote into it is the maker's newer work (see OriginalStanding).
class ExportState {
public:
    /// Reads the state file of the folder `root`. A missing file is a state with no files; so is one that cannot be
    /// read (not JSON, too large), which is Tellura!'s own note and is written over. A link (whether or not it leads
    /// anywhere) or something that is not a file in its place is never read nor written: problem() says so.
    static ExportState read(const QString& root);

    /// Why the state file cannot be used, a sentence naming it; empty when it can.
    const QString& problem() const { return m_problem; }
    /// The hash of what Tellura! last wrote into `path` (a file under the folder); empty when it has no note of it.
    QByteArray lastWritten(const QString& path) const;
    /// Notes that Tellura! wrote `bytes` into `path`.
    void record(const QString& path, const QByteArray& bytes);
    /// Writes the state file, whole or not at all and never through a link. Throws PictureError naming it and the
    /// reason when it cannot.
    void write() const;

    /// The hash the state file keeps of `bytes`: SHA-256, in hex.
    static QByteArray hashOf(const QByteArray& bytes);

private:
    QString key(const QString& path) const;

    QString m_root;
    QString m_path;
    QString m_problem;
    QJsonObject m_top;
    QJsonObject m_written;
};

/// What keeping the original of a file takes when Tellura! is about to replace it, from what it knows of the file.
enum class OriginalStanding {
    /// No original is kept yet: the file is kept as its original.
    NotKept,
    /// The original is kept, and the file is what Tellura! last wrote into it, or the original itself (exported
    /// again unchanged, say).
    Kept,
    /// The file is not what Tellura! last wrote into it: the maker's newer work (an export made again into the same
    /// folder, say). It is painted on, and becomes the original; the original before it is kept as an earlier one.
    ChangedSince,
    /// The original is kept, the file differs from it, and Tellura! has no note of writing it (the folder was saved
    /// into by a Tellura! that kept no notes, or the notes were lost). It is taken for Tellura!'s own, so the kept
    /// original is painted on as before; but in case it is the maker's, it is kept as an earlier one before it is
    /// replaced.
    Unrecorded,
};

/// The standing of the file `path`, whose bytes are now `content`, under `root`. Throws PictureError as
/// isOriginalKept does.
OriginalStanding originalStanding(const QString& root, const QString& path, const QByteArray& content,
                                  const ExportState& state);

/// Where an earlier original of `path` is kept once another has taken its place, the first number not yet taken:
/// `tellura-originals/News/News_large_front_p.earlier-1.bmp`, then `.earlier-2.bmp`, and so on, beside the original.
QString earlierCopyPath(const QString& root, const QString& path, int number);

/// Keeps `bytes` as an earlier original of `path` (at the first earlierCopyPath not taken, as a new file, never
/// through a link) and returns where. Throws PictureError naming `path` and the reason.
QString keepEarlier(const QString& root, const QString& path, const QByteArray& bytes);

/// Moves the kept original of `path` to the first earlierCopyPath not taken (never over anything, never by a copy)
/// and returns where. Throws PictureError naming `path` and the reason.
QString moveOriginalToEarlier(const QString& root, const QString& path);

/// Where the original of `path` is kept: `root/tellura-originals/<path relative to root>`.
QString originalCopyPath(const QString& root, const QString& path);

/// The sprite that file `path` was exported with: its kept original under `root/tellura-originals` when there is
/// one, the file itself otherwise. Composing on it again never stacks a new picture on one Tellura! wrote before. An
/// original reached through a link is not one (see isOriginalKept); and a file that changed since Tellura! last wrote
/// it is its own template, as it is about to become its original (OriginalStanding::ChangedSince).
QString exportedTemplatePath(const QString& root, const QString& path);

/// Whether the original of `path` is kept under `root` already: true when a file is at originalCopyPath(), false when
/// nothing is there yet. An original is kept only in real folders and a real file, so that it can never land outside
/// the folder nor be lost: throws PictureError, naming `path` and the entry at fault, when a link stands anywhere on
/// the way (tellura-originals itself, a folder in it, or the place of the file, whether or not the link leads
/// anywhere), when something that is not a folder stands where a folder goes, or when something that is not a file
/// (a folder, a device, a pipe) stands where the file goes.
bool isOriginalKept(const QString& root, const QString& path);

/// Keeps `bytes`, the content of `path`, as its original under `root`: makes the folders on the way one by one and
/// the file as a new one, never through a link and never over anything already there (see isOriginalKept). Throws
/// PictureError naming `path` and the reason; then no file was made, though a folder may have been.
void keepOriginal(const QString& root, const QString& path, const QByteArray& bytes);

} // namespace tellura
