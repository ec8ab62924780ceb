// Opening picture files: the kinds of file that open, the limits that keep a crafted file from taking the machine,
// and the messages that say why a file does not open.

#include "PictureFiles.h"

#include "NativeNames.h"
#include "PictureIntegrity.h"
#include "Resample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace tellura {

namespace detail {

std::span<const PictureFormat> pictureFormats() {
    static constexpr PictureFormat formats[] = {
        {"BMP", "bmp", {"*.bmp", "*.dib"}, {"BM"}},
        {"GIF", "gif", {"*.gif"}, {"GIF87a", "GIF89a"}},
        {"JPEG", "jpeg", {"*.jpg", "*.jpeg", "*.jpe", "*.jfif"}, {"\xff\xd8\xff"}},
        {"PNG", "png", {"*.png"}, {"\x89PNG\r\n\x1a\n"}},
        {"WebP", "webp", {"*.webp"}, {"RIFF????WEBP"}},
    };
    return formats;
}

} // namespace detail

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

/// The formats of pictureFormats() that this Qt build has a reader for.
std::vector<const detail::PictureFormat*> readableFormats() {
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    std::vector<const detail::PictureFormat*> formats;
    for (const detail::PictureFormat& format : detail::pictureFormats()) {
        if (readable.contains(format.qtName))
            formats.push_back(&format);
    }
    return formats;
}

bool isAccepted(const QByteArray& format) {
    const auto formats = detail::pictureFormats();
    return !format.isEmpty() && std::any_of(formats.begin(), formats.end(),
                                            [&](const detail::PictureFormat& each) { return format == each.qtName; });
}

[[noreturn]] void failOpen(const QString& path, const QString& reason) {
    throw PictureError(path, QStringLiteral("Cannot open %1: %2").arg(quotedFileName(path), reason));
}

/// Qt's limit on the memory of one decoded picture, which holds for the whole process: set once, before the first
/// reader is made.
void limitImageAllocations() {
    static const bool limited = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMb);
        return true;
    }();
    Q_UNUSED(limited);
}

/// The smallest size of the form floor(stored · m / 8), m = 1 … 7, that still covers `cover`, and at which Qt has
/// libjpeg decode at m/8 of the stored size (its scaled DCT, which is where decoding a photo for a small screen saves
/// its time); an invalid size when no smaller one will do.
///
/// Qt derives libjpeg's scale from the requested size as ceil(8 / f), f = min(width / requested width, height /
/// requested height), and afterwards resizes libjpeg's output to the requested size exactly. libjpeg's output is
/// ceil(width · m / 8) wide; asking for floor(width · m / 8) keeps Qt's choice at m (for pictures of 8 pixels and
/// more) and its own resizing to at most one pixel.
QSize jpegScale(QSize stored, QSize cover) {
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

/// The picture's size as its header gives it (`size`, from a reader of `format`), before anything is decoded. Qt
/// reports a top-down bitmap's height as negative (as the header stores it); the picture is as high as its absolute
/// value.
QSize storedSize(QSize size, const QByteArray& format) {
    if (format == "bmp" && size.height() < 0 && size.height() > std::numeric_limits<int>::min())
        size.setHeight(-size.height());
    return size;
}

/// True when every pixel of an ARGB32 picture has alpha 0.
bool allTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [](QRgb p) { return qAlpha(p) != 0; }))
            return false;
    }
    return true;
}

/// An 8-bit picture of index 0 everywhere. Its memory comes zeroed from the system and is only really taken where
/// pixels are written, so a run-length bitmap of a few codes that claims millions of pixels costs little to decode
/// and to read.
QImage zeroedIndexed8(QSize size) {
    const qsizetype stride = (qsizetype(size.width()) + 3) / 4 * 4;
    void* pixels = std::calloc(std::size_t(stride) * std::size_t(size.height()), 1);
    if (pixels == nullptr)
        return {};
    QImage image(static_cast<uchar*>(pixels), size.width(), size.height(), stride, QImage::Format_Indexed8, std::free,
                 pixels);
    if (image.isNull())
        std::free(pixels);
    return image;
}

/// Decodes the file at `filePath` (a file or, for the program's own pictures, a resource); messages name `shownPath`.
QImage loadPicture(const QString& filePath, const QString& shownPath, QSize coverAtLeast) {
    const QString& path = shownPath;
    const QFileInfo info(filePath);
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

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        failOpen(path, QStringLiteral("the file cannot be read (%1).").arg(file.errorString()));
    if (file.size() == 0)
        failOpen(path, QStringLiteral("the file is empty."));

    // The format comes from the content (a PNG named .jpg opens), and the reader is told it, so that it uses that
    // format's reader only instead of asking every installed one whether it can read the file.
    const QByteArray format = detail::formatOf(file);
    limitImageAllocations();
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    if (!isAccepted(format) || !reader.canRead())
        failOpen(path, QStringLiteral("the file is not a picture (%1).").arg(openablePictureNames()));

    // Qt's readers fill a cut-short JPEG, GIF or BMP with grey and report success, so the file's structure is walked
    // first (with a second handle: the reader keeps its own position in `file`).
    auto structure = [&] {
        QFile again(filePath);
        return again.open(QIODevice::ReadOnly) ? detail::checkStructure(again, format) : detail::Structure::Whole;
    };
    const QString incomplete = QStringLiteral(
        "the file is incomplete: it ends before the picture does (perhaps an unfinished download or copy).");
    const QString damaged = QStringLiteral("the picture is damaged and cannot be decoded.");

    const QSize stored = storedSize(reader.size(), format);
    if (!stored.isValid() || stored.isEmpty())
        failOpen(path, structure() == detail::Structure::CutShort ? incomplete : damaged);
    if (qint64(stored.width()) * stored.height() > kMaxPixels) {
        failOpen(path, QStringLiteral("the picture is too large: its header claims %1 × %2 pixels, more than the %3 "
                                      "million (16384 × 16384) that can be opened.")
                           .arg(stored.width())
                           .arg(stored.height())
                           .arg(kMaxPixels / 1000000));
    }
    switch (structure()) {
    case detail::Structure::Whole:
        break;
    case detail::Structure::CutShort:
        failOpen(path, incomplete);
    case detail::Structure::Damaged:
        failOpen(path, damaged);
    case detail::Structure::TooManyScans:
        failOpen(path, QStringLiteral("the picture is stored in more than %1 scans, far more than any camera or "
                                      "program writes, and cannot be opened.")
                           .arg(detail::kMaxJpegScans));
    case detail::Structure::TooMuchWork:
        failOpen(path, QStringLiteral("the picture is stored in so many scans for its %1 × %2 pixels that decoding it "
                                      "would take far longer than for any photo of that size; no camera or program "
                                      "writes that, and it cannot be opened.")
                           .arg(stored.width())
                           .arg(stored.height()));
    case detail::Structure::TooLittleData:
        failOpen(path, QStringLiteral("the file is far too small for the %1 × %2 picture its header describes, yet "
                                      "decoding it would take a long time and much memory; it is damaged.")
                           .arg(stored.width())
                           .arg(stored.height()));
    }

    QImage image;
    if (format == "jpeg" && coverAtLeast.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // Qt scales before it applies the EXIF orientation, so a quarter turn swaps what must be covered.
        const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize cover = coverAtLeast * kReductionMargin;
        const QSize scaled = jpegScale(stored, quarterTurn ? cover.transposed() : cover);
        if (scaled.isValid())
            reader.setScaledSize(scaled);
    }
    if (format == "bmp") {
        // Qt's run-length decoder leaves the pixels that end-of-line, delta and end-of-bitmap codes skip as it found
        // them, and decodes into a picture of the right size and format when it is given one. Handing it one filled
        // with index 0 shows skipped pixels in the colour table's first entry, as other viewers do, and the same on
        // every run.
        QFile again(filePath);
        const std::optional<detail::BmpHeader> header =
            again.open(QIODevice::ReadOnly) ? detail::readBmpHeader(again) : std::nullopt;
        if (header && (header->compression == detail::kBmpRle8 || header->compression == detail::kBmpRle4) &&
            header->bitsPerPixel <= 8) {
            image = zeroedIndexed8(stored);
            if (image.isNull())
                failOpen(path, QStringLiteral("there is not enough memory to open the picture."));
        }
    }
    if (!reader.read(&image) || image.isNull())
        failOpen(path, damaged);
    image.setDevicePixelRatio(1); // Qt gives files named "…@2x…" a ratio of 2; a picture here is plain pixels
    if (format == "bmp" && image.hasAlphaChannel()) {
        // A 32-bit bitmap whose alpha bytes are all 0 was written by a program that does not use them (the bytes are
        // just padding to it); browsers and viewers show such a picture opaque, and so do we.
        image.convertTo(QImage::Format_ARGB32);
        if (allTransparent(image)) {
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                std::transform(line, line + image.width(), line, [](QRgb p) { return p | 0xff000000u; });
            }
            image.reinterpretAsFormat(QImage::Format_RGB32);
        }
    }
    const QImage::Format wanted = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (coverAtLeast.isValid() && image.depth() < 32 && qint64(image.width()) * image.height() > kBigPixels) {
        // A huge palette, grey or one-bit picture would grow fourfold or more as 32-bit pixels; shrink it first, in
        // each direction by a whole factor that still covers what the caller needs with room to spare, reading it a
        // band of rows at a time. Each direction on its own: a picture 32 pixels wide and millions high shrinks only
        // in height.
        const int across = std::max(1, image.width() / std::max(1, coverAtLeast.width() * kReductionMargin));
        const int down = std::max(1, image.height() / std::max(1, coverAtLeast.height() * kReductionMargin));
        if (across * qint64(down) >= 2) {
            const QSize reducedSize(image.width() / across, image.height() / down);
            QImage reduced = image.format() == QImage::Format_Indexed8 ? shrinkIndexed8(image, reducedSize)
                                                                       : resampleAreaAverage(image, reducedSize);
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

/// Opens `path` by its bytes when it needs that, raising the reason when it cannot be opened.
QString openedPath(const OpenablePath& file, const QString& path) {
    if (!file.path().isEmpty())
        return file.path();
    const int code = file.error();
#ifdef Q_OS_UNIX
    if (code == ENOENT || code == ENOTDIR)
        failOpen(path, QStringLiteral("the file does not exist."));
    if (code == EACCES || code == EPERM)
        failOpen(path, QStringLiteral("you do not have permission to read the file."));
#endif
    failOpen(path, QStringLiteral("the file cannot be read (%1).").arg(QString::fromLocal8Bit(std::strerror(code))));
}

/// Runs `load`, turning a failure to get memory anywhere in decoding or shrinking into the usual message.
template <typename Load>
auto withMemoryMessage(const QString& path, Load load) {
    try {
        return load();
    } catch (const std::bad_alloc&) {
        failOpen(path, QStringLiteral("there is not enough memory to open the picture."));
    }
}

} // namespace

PictureError::PictureError(const QString& path, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_path(path)
    , m_message(message) {}

QString quotedFileName(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("“(no name)”");
    const QString name = QFileInfo(path).fileName();
    return QStringLiteral("“%1”").arg(name.isEmpty() ? QDir::toNativeSeparators(path) : name);
}

QString userFilePath(const QString& path) {
    // Qt reads a name that starts with ':' as one of the program's built-in resources; a user's name is a file.
    return path.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + path : path;
}

QImage LoadPicture(const QString& path, QSize coverAtLeast) {
    return withMemoryMessage(path, [&] {
        if (path.isEmpty())
            failOpen(path, QStringLiteral("no file name was given."));
        const OpenablePath file(path);
        return loadPicture(openedPath(file, path), path, coverAtLeast);
    });
}

QSize PictureSize(const QString& path) {
    const OpenablePath openable(path);
    if (openable.path().isEmpty() || !QFileInfo(openable.path()).isFile())
        return {};
    QFile file(openable.path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The format from the first bytes, as LoadPicture takes it: asking Qt to decide it from the content would load
    // every image plugin to ask each.
    const QByteArray format = detail::formatOf(file);
    if (!isAccepted(format))
        return {};
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = storedSize(reader.size(), format);
    if (!size.isValid())
        return {};
    // The reader reports the size as stored; a quarter turn from the EXIF orientation swaps it.
    return reader.transformation() & QImageIOHandler::TransformationRotate90 ? size.transposed() : size;
}

SpriteSizeError::SpriteSizeError(const QString& path, QSize found, QSize expected)
    : PictureError(path, QStringLiteral("Cannot open %1: it is %2 × %3 pixels, but a television sprite at this zoom is "
                                        "%4 × %5 pixels.")
                             .arg(quotedFileName(path))
                             .arg(found.width())
                             .arg(found.height())
                             .arg(expected.width())
                             .arg(expected.height()))
    , m_found(found)
    , m_expected(expected) {}

QImage LoadSprite(const QString& path, QSize expected) {
    // A sprite is small; a file whose header claims another size is refused before it is decoded, however large it
    // claims to be. A header that cannot be read is left to LoadPicture, which says what is wrong with the file.
    const QSize found = PictureSize(path);
    if (found.isValid() && found != expected)
        throw SpriteSizeError(path, found, expected);
    QImage sprite = LoadPicture(path);
    if (sprite.size() != expected)
        throw SpriteSizeError(path, sprite.size(), expected);
    return sprite;
}

QStringList openablePicturePatterns() {
    QStringList patterns;
    for (const detail::PictureFormat* format : readableFormats()) {
        for (const char* pattern : format->patterns) {
            if (pattern != nullptr)
                patterns << QLatin1String(pattern);
        }
    }
    return patterns;
}

QString openablePictureNames() {
    QStringList names;
    for (const detail::PictureFormat* format : readableFormats())
        names << QLatin1String(format->userName);
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

} // namespace tellura
