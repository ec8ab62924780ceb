#pragma once

#include <QByteArray>
#include <QString>

namespace tellura {

/// The folder, at the top of an export folder (or beside a file saved through the dialog), that keeps every file as
/// it was before Tellura! first replaced it, at the same relative path.
inline constexpr char kOriginalsFolder[] = "tellura-originals";

/// Where the original of `path` is kept: `root/tellura-originals/<path relative to root>`.
QString originalCopyPath(const QString& root, const QString& path);

/// The sprite that file `path` was exported with: its kept original under `root/tellura-originals` when there is
/// one, the file itself otherwise. Composing on it again never stacks a new picture on one Tellura! wrote before. An
/// original reached through a link is not one (see isOriginalKept).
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
