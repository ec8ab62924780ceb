#pragma once

#include "Catalogue.h"
#include "PictureFiles.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

namespace tellura {

/// The folder, at the top of an export folder (or beside a file saved through the dialog), that keeps every file as
/// it was before Tellura! first replaced it, at the same relative path.
inline constexpr char kOriginalsFolder[] = "tellura-originals";

/// Every file anywhere in the tree under `root` whose name is one of `fileNames`, compared without regard to case
/// (the object tool may put each sprite in its own sub-folder, and Windows does not care about case). Entry i lists
/// the files named `fileNames[i]` as absolute paths, sorted by their path relative to `root`. The originals kept
/// under `root/tellura-originals` are never listed; links to folders are not followed.
std::vector<QStringList> findExportedFiles(const QString& root, std::span<const QString> fileNames);

/// Loads an exported sprite and checks that it is one: a picture file of exactly kSpriteSize, a size read from the
/// file's header before anything is decoded (see LoadSprite). Throws PictureError naming the file and the reason
/// otherwise.
QImage loadExportedSprite(const QString& path);

/// Where the original of `path` is kept: `root/tellura-originals/<path relative to root>`.
QString originalCopyPath(const QString& root, const QString& path);

/// The sprite that file `path` was exported with: its kept original under `root/tellura-originals` when there is
/// one, the file itself otherwise. Composing on it again never stacks a new picture on one Tellura! wrote before.
QString exportedTemplatePath(const QString& root, const QString& path);

/// One file to replace: the sprite to write, the root under which its original is kept, and the sprite it was
/// composed on (its colours keep their exact places in an 8-bit colour table; none when unknown).
struct SpriteReplacement {
    QString path;
    QImage sprite;
    QString originalsRoot;
    QImage spriteTemplate = QImage();
};

/// Replaces every file of `replacements`, all or nothing.
///
/// First every file is checked: it exists, is a file, is not marked read-only, and its folder can be written. Then
/// each file's original is copied to originalCopyPath() unless a copy is already there (a kept original is never
/// overwritten). Then the sprites are written. If any step fails, every file already written gets its old bytes
/// back, the copies made by this call are removed, and PictureError names the file and the reason.
void replaceSpritesKeepingOriginals(std::span<const SpriteReplacement> replacements,
                                    BitmapDepth depth = BitmapDepth::Indexed8);

} // namespace tellura
