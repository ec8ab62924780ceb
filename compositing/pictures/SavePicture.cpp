// Saving picture files: the bitmap written whole or not at all, and the messages that say why a save failed.

#include "PictureFiles.h"

#include "FileReplace.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <new>
#include <optional>
#include <utility>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace tellura {

namespace {

[[noreturn]] void failSave(const QString& path, const QString& reason) {
    throw PictureError(path, QStringLiteral("Cannot save %1: %2").arg(quotedFileName(path), reason));
}

/// QFileDevice's permission flags as POSIX mode bits (the owner, group and others columns only).
unsigned posixPermissions(QFileDevice::Permissions bits) {
    unsigned mode = 0;
    const std::pair<QFileDevice::Permission, unsigned> columns[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 040},  {QFileDevice::WriteGroup, 020},  {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},   {QFileDevice::ExeOther, 01},
    };
    for (const auto& [flag, bit] : columns) {
        if (bits & flag)
            mode |= bit;
    }
    return mode;
}

bool isDiskFull(int code) {
#if defined(Q_OS_WIN)
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
#else
    return code == ENOSPC || code == EDQUOT;
#endif
}

bool isPermissionDenied(int code) {
#if defined(Q_OS_WIN)
    return code == ERROR_ACCESS_DENIED;
#else
    return code == EACCES || code == EPERM;
#endif
}

} // namespace

void SavePicture(const QImage& picture, const QString& path, BitmapDepth depth, const QImage& spriteTemplate) {
    detail::savePicture(picture, path, depth, spriteTemplate, std::nullopt);
}

namespace detail {

SaveTarget checkSaveTarget(const QString& path) {
    if (path.isEmpty())
        failSave(path, QStringLiteral("no file name was given."));
    // A link to a file keeps working: the file it points to is replaced and the link stays. A link to nothing is
    // replaced itself.
    SaveTarget target{path, path, {}};
    const QFileInfo named(path);
    if (named.isSymbolicLink() && named.exists())
        target.file = named.canonicalFilePath();
    const QFileInfo info(target.file);
    if (info.isDir())
        failSave(path, QStringLiteral("a folder of that name is in the way."));
    if (info.exists() && !info.isFile()) {
        // Renaming over a device node would put a bitmap where, say, /dev/null was.
        failSave(path, QStringLiteral("it is not a file but a device or another special file, and only a file can be "
                                      "replaced."));
    }
    const QFileInfo folder(info.absolutePath());
    const QString folderName = QStringLiteral("“%1”").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.exists())
        failSave(path, QStringLiteral("the folder %1 does not exist.").arg(folderName));
    if (!folder.isDir())
        failSave(path, QStringLiteral("%1 is a file, not a folder.").arg(folderName));

    // A read-only file is protected against change, so it is not replaced; the user can lift the protection. Only
    // someone allowed to write it anyway (the administrator) replaces it, and it stays read-only.
    if (info.exists()) {
        const QFileDevice::Permissions bits = info.permissions();
        if (!info.isWritable()) {
            if (!(bits & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
                failSave(path, QStringLiteral("the file is read-only."));
            failSave(path, QStringLiteral("you do not have permission to change the file."));
        }
        target.permissions = posixPermissions(bits);
    }
    return target;
}

QByteArray encodeForSaving(const QString& path, const QImage& picture, BitmapDepth depth,
                           const QImage& spriteTemplate) {
    if (picture.isNull())
        failSave(path, QStringLiteral("there is no picture to save."));
    QByteArray bytes;
    try {
        bytes = encodeBitmap(picture, depth, spriteTemplate);
    } catch (const std::bad_alloc&) {
        failSave(path, QStringLiteral("there is not enough memory to prepare the bitmap."));
    }
    if (bytes.isEmpty())
        failSave(path, QStringLiteral("there is not enough memory to prepare the bitmap."));
    return bytes;
}

namespace {

/// The sentence for a failed step of writing `target`.
[[noreturn]] void failWrite(const SaveTarget& target, const ReplaceFailure& failure) {
    const QString& path = target.path;
    const QFileInfo folder(QFileInfo(target.file).absolutePath());
    const QString folderName = QStringLiteral("“%1”").arg(QDir::toNativeSeparators(folder.filePath()));
    const QString why = failure.systemText;
    if (isDiskFull(failure.code))
        failSave(path, QStringLiteral("the disk is full."));
    switch (failure.step) {
    case ReplaceStep::Create:
        if (!folder.isWritable() || isPermissionDenied(failure.code))
            failSave(path, QStringLiteral("you do not have permission to write in the folder %1.").arg(folderName));
        failSave(path, QStringLiteral("the file cannot be written (%1).").arg(why));
    case ReplaceStep::Write:
    case ReplaceStep::Flush:
    case ReplaceStep::Close:
        failSave(path, QStringLiteral("the file cannot be written (%1).").arg(why));
    case ReplaceStep::Replace:
        failSave(path, QStringLiteral("the old file cannot be replaced (%1).").arg(why));
    }
    failSave(path, QStringLiteral("the file cannot be written (%1).").arg(why));
}

} // namespace

PendingFile writeForSaving(const SaveTarget& target, const QByteArray& bytes, std::optional<ReplaceFault> fault) {
    PendingFile pending;
    if (const std::optional<ReplaceFailure> failure =
            writeBeside(target.file, bytes, target.permissions, fault, pending))
        failWrite(target, *failure);
    return pending;
}

void commitSaving(const SaveTarget& target, PendingFile& pending, std::optional<ReplaceFault> fault) {
    if (const std::optional<ReplaceFailure> failure = pending.commit(fault))
        failWrite(target, *failure);
}

void savePicture(const QImage& picture, const QString& path, BitmapDepth depth, const QImage& spriteTemplate,
                 std::optional<ReplaceFault> fault) {
    const SaveTarget target = checkSaveTarget(path);
    const QByteArray bytes = encodeForSaving(path, picture, depth, spriteTemplate);
    PendingFile pending = writeForSaving(target, bytes, fault);
    commitSaving(target, pending, fault);
    syncFolder(QFileInfo(target.file).absolutePath());
}

} // namespace detail

} // namespace tellura
