#pragma once

#include <QString>

namespace tellura {

/// The folder, at the top of an export folder (or beside a file saved through the dialog), that keeps every file as
/// it was before Tellura! first replaced it, at the same relative path.
inline constexpr char kOriginalsFolder[] = "tellura-originals";

/// Where the original of `path` is kept: `root/tellura-originals/<path relative to root>`.
QString originalCopyPath(const QString& root, const QString& path);

/// The sprite that file `path` was exported with: its kept original under `root/tellura-originals` when there is
/// one, the file itself otherwise. Composing on it again never stacks a new picture on one Tellura! wrote before.
QString exportedTemplatePath(const QString& root, const QString& path);

} // namespace tellura
