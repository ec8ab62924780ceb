// Opening and saving picture files: the checks and messages around Qt's image readers and our bitmap encoder.

#include "PictureFiles.h"

#include "FileReplace.h"
#include "PictureIntegrity.h"
#include "Resample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <utility>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace tellura {

namespace {

/// The largest picture that opens: 16384 × 16384 pixels, a gigabyte as 32-bit pixels. A header that claims more is
/// refused before anything is decoded, which is what stops a "decompression bomb" (a tiny file whose header promises
/// billions of pixels).
constexpr qint64 kMaxPixels = qint64(16384) * 16384;
/// Qt refuses any single image allocation above this, a second line of defence behind the pixel count.
constexpr int kAllocationLimitMb = 1024 + 16;
/// Above this many pixels (64 MB as 32-bit pixels) a picture with fewer bits per pixel is reduced before it is widened.
constexpr qint64 kBigPixels = qint64(4096) * 4096;
/// How many times the caller's size a reduced decode keeps. The JPEG decoder's reduced scales and the whole-factor
/// shrink of huge palette pictures average blocks of pixels, which folds detail just finer than a block into coarse
/// moiré; the squeeze that follows removes it only if it is finer than the final picture can show, which takes this
/// much room.
constexpr int kReductionMargin = 4;

const QList<QByteArray>& acceptedFormats() {
    // The dialog offers BMP, GIF and JPEG; PNG and WebP come by drag and drop or a renamed file. Formats with weak
    // signatures (TGA, WBMP) are left out so that a file that is not a picture is never decoded as noise.
    static const QList<QByteArray> formats{"bmp", "gif", "jpeg", "png", "webp"};
    return formats;
}

QString quoted(const QString& text) {
    return QStringLiteral("“%1”").arg(text);
}

QString displayName(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("(no name)");
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QDir::toNativeSeparators(path) : name;
}

[[noreturn]] void failOpen(const QString& path, const QString& reason) {
    throw PictureError(path, QStringLiteral("Cannot open %1: %2").arg(quoted(displayName(path)), reason));
}

[[noreturn]] void failSave(const QString& path, const QString& reason) {
    throw PictureError(path, QStringLiteral("Cannot save %1: %2").arg(quoted(displayName(path)), reason));
}

/// The smallest m/8 scale at which libjpeg still decodes a picture of `stored` pixels to at least `cover`, as the
/// scaled size to ask Qt's JPEG reader for; an invalid size when only the full size will do.
///
/// Qt derives libjpeg's scale from the requested size as ceil(8 / f), f = min(width / requested width, height /
/// requested height), and afterwards resizes libjpeg's output to the requested size exactly. libjpeg's output is
/// ceil(width · m / 8) wide; asking for floor(width · m / 8) keeps Qt's choice at m (for pictures of 8 pixels and
/// more) and its own resizing to at most one pixel.
QSize jpegDecodeSize(QSize stored, QSize cover) {
    for (int m = 1; m < 8; ++m) {
        const QSize size(int(qint64(stored.width()) * m / 8), int(qint64(stored.height()) * m / 8));
        if (size.width() < cover.width() || size.height() < cover.height() || size.isEmpty())
            continue;
        const double f = std::min(double(stored.width()) / size.width(), double(stored.height()) / size.height());
        if (int(std::ceil(8 / f)) != m)
            continue; // Qt would decode at another scale; the next one is safe
        return size;
    }
    return {};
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

PictureError::PictureError(const QString& path, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_path(path)
    , m_message(message) {}

QImage LoadPicture(const QString& path, QSize coverAtLeast) {
    const QFileInfo info(path);
    if (path.isEmpty())
        failOpen(path, QStringLiteral("no file name was given."));
    if (!info.exists())
        failOpen(path, QStringLiteral("the file does not exist."));
    if (info.isDir())
        failOpen(path, QStringLiteral("it is a folder, not a picture file."));
    if (!info.isFile())
        failOpen(path, QStringLiteral("it is not a picture file but a device or another special file."));
    if (!info.isReadable())
        failOpen(path, QStringLiteral("you do not have permission to read the file."));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failOpen(path, QStringLiteral("the file cannot be read (%1).").arg(file.errorString()));
    if (file.size() == 0)
        failOpen(path, QStringLiteral("the file is empty."));

    // The format comes from the content (a PNG named .jpg opens), and the reader is told it, so that Qt loads that
    // format's plugin only instead of asking every installed plugin whether it can read the file.
    const QByteArray format = detail::formatOf(file);
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    if (!acceptedFormats().contains(format) || !reader.canRead())
        failOpen(path, QStringLiteral("the file is not a picture (BMP, GIF, JPEG or PNG)."));

    // Qt's readers fill a cut-short JPEG, GIF or BMP with grey and report success, so the file's structure is walked
    // first (with a second handle: the reader keeps its own position in `file`).
    auto cutShort = [&] {
        QFile again(path);
        return again.open(QIODevice::ReadOnly) && detail::isCutShort(again, format);
    };
    const QString incomplete = QStringLiteral(
        "the file is incomplete: it ends before the picture does (perhaps an unfinished download or copy).");
    const QString damaged = QStringLiteral("the picture is damaged and cannot be decoded.");

    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        failOpen(path, cutShort() ? incomplete : damaged);
    if (qint64(stored.width()) * stored.height() > kMaxPixels) {
        failOpen(path, QStringLiteral("the picture is too large: its header claims %1 × %2 pixels, more than the %3 "
                                      "million (16384 × 16384) that can be opened.")
                           .arg(stored.width())
                           .arg(stored.height())
                           .arg(kMaxPixels / 1000000));
    }
    if (cutShort())
        failOpen(path, incomplete);

    if (format == "jpeg" && coverAtLeast.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // Qt scales before it applies the EXIF orientation, so a quarter turn swaps what must be covered.
        const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize cover = coverAtLeast * kReductionMargin;
        const QSize decodeSize = jpegDecodeSize(stored, quarterTurn ? cover.transposed() : cover);
        if (decodeSize.isValid())
            reader.setScaledSize(decodeSize);
    }

    QImage image = reader.read();
    if (image.isNull())
        failOpen(path, damaged);
    image.setDevicePixelRatio(1); // Qt gives files named "…@2x…" a ratio of 2; a picture here is plain pixels
    const QImage::Format wanted = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (coverAtLeast.isValid() && image.depth() < 32 && qint64(image.width()) * image.height() > kBigPixels) {
        // A huge palette, grey or one-bit picture would grow fourfold or more as 32-bit pixels; shrink it first by a
        // whole factor that still covers what the caller needs, reading it a band of rows at a time.
        const int factor = std::min(image.width() / std::max(1, coverAtLeast.width() * kReductionMargin),
                                    image.height() / std::max(1, coverAtLeast.height() * kReductionMargin));
        if (factor >= 2) {
            QImage reduced = resampleAreaAverage(image, QSize(image.width() / factor, image.height() / factor));
            if (reduced.isNull())
                failOpen(path, QStringLiteral("there is not enough memory to open the picture."));
            if (wanted == QImage::Format_RGB32)
                reduced.convertTo(wanted);
            return reduced;
        }
    }
    if (image.format() != wanted)
        image.convertTo(wanted);
    if (image.isNull())
        failOpen(path, QStringLiteral("there is not enough memory to open the picture."));
    return image;
}

void SavePicture(const QImage& picture, const QString& path, BitmapDepth depth, const QImage& spriteTemplate) {
    if (path.isEmpty())
        failSave(path, QStringLiteral("no file name was given."));
    // A link to a file keeps working: the file it points to is replaced and the link stays. A link to nothing is
    // replaced itself.
    QString target = path;
    const QFileInfo named(path);
    if (named.isSymbolicLink() && named.exists())
        target = named.canonicalFilePath();
    const QFileInfo info(target);
    if (info.isDir())
        failSave(path, QStringLiteral("a folder of that name is in the way."));
    if (info.exists() && !info.isFile()) {
        // Renaming over a device node would put a bitmap where, say, /dev/null was.
        failSave(path, QStringLiteral("it is not a file but a device or another special file, and only a file can be "
                                      "replaced."));
    }
    const QFileInfo folder(info.absolutePath());
    const QString folderName = quoted(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.exists())
        failSave(path, QStringLiteral("the folder %1 does not exist.").arg(folderName));
    if (!folder.isDir())
        failSave(path, QStringLiteral("%1 is a file, not a folder.").arg(folderName));

    // A read-only file is protected against change, so it is not replaced; the user can lift the protection. Only
    // someone allowed to write it anyway (the administrator) replaces it, and it stays read-only.
    std::optional<unsigned> permissions;
    if (info.exists()) {
        const QFileDevice::Permissions bits = info.permissions();
        if (!info.isWritable()) {
            if (!(bits & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
                failSave(path, QStringLiteral("the file is read-only."));
            failSave(path, QStringLiteral("you do not have permission to change the file."));
        }
        permissions = posixPermissions(bits);
    }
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

    const std::optional<detail::ReplaceFailure> failure = detail::replaceFile(target, bytes, permissions);
    if (!failure)
        return;
    const QString why = failure->systemText;
    if (isDiskFull(failure->code))
        failSave(path, QStringLiteral("the disk is full."));
    switch (failure->step) {
    case detail::ReplaceStep::Create:
        if (!folder.isWritable() || isPermissionDenied(failure->code))
            failSave(path, QStringLiteral("you do not have permission to write in the folder %1.").arg(folderName));
        failSave(path, QStringLiteral("the file cannot be written (%1).").arg(why));
    case detail::ReplaceStep::Write:
    case detail::ReplaceStep::Flush:
    case detail::ReplaceStep::Close:
        failSave(path, QStringLiteral("the file cannot be written (%1).").arg(why));
    case detail::ReplaceStep::Replace:
        failSave(path, QStringLiteral("the old file cannot be replaced (%1).").arg(why));
    }
    failSave(path, QStringLiteral("the file cannot be written (%1).").arg(why));
}

} // namespace tellura
