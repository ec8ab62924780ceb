// Opening and saving picture files: the checks and messages around Qt's image readers and our bitmap encoder.

#include "PictureFiles.h"

#include "FileReplace.h"
#include "NativeNames.h"
#include "PictureIntegrity.h"
#include "Resample.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QPluginLoader>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif
#ifdef Q_OS_LINUX
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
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
/// A decoded photo of at least this many pixels (and at most kBigPixels, so that a damaged file that claims a huge
/// size takes no memory before its decoding fails) gets its memory in one piece beforehand (prefaultedImage).
constexpr qint64 kPrefaultPixels = 256 * 256;

const QList<QByteArray>& acceptedFormats() {
    // The open dialog offers those of them that this Qt build reads (openablePicturePatterns). Formats with weak
    // signatures (TGA, WBMP) are left out so that a file that is not a picture is never decoded as noise.
    static const QList<QByteArray> formats{"bmp", "gif", "jpeg", "png", "webp"};
    return formats;
}

// The names each accepted format goes by, in the order the open dialog lists them.
struct FormatPatterns {
    const char* format;
    std::initializer_list<const char*> patterns;
};
const FormatPatterns kFormatPatterns[] = {
    {"bmp", {"*.bmp", "*.dib"}}, {"gif", {"*.gif"}},   {"jpeg", {"*.jpg", "*.jpeg", "*.jpe", "*.jfif"}},
    {"png", {"*.png"}},          {"webp", {"*.webp"}},
};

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

/// How Qt's JPEG reader is to decode a picture: at m/8 of its stored size.
struct JpegScale {
    int eighths = 8;
    QSize requested; ///< the scaled size to ask the reader for; invalid for the full size
};

/// The smallest m/8 scale at which libjpeg still decodes a picture of `stored` pixels to at least `cover`; the full
/// size when no smaller one will do.
///
/// Qt derives libjpeg's scale from the requested size as ceil(8 / f), f = min(width / requested width, height /
/// requested height), and afterwards resizes libjpeg's output to the requested size exactly. libjpeg's output is
/// ceil(width · m / 8) wide; asking for floor(width · m / 8) keeps Qt's choice at m (for pictures of 8 pixels and
/// more) and its own resizing to at most one pixel.
JpegScale jpegScale(QSize stored, QSize cover) {
    for (int m = 1; m < 8; ++m) {
        const QSize size(int(qint64(stored.width()) * m / 8), int(qint64(stored.height()) * m / 8));
        if (size.width() < cover.width() || size.height() < cover.height() || size.isEmpty())
            continue;
        const double f = std::min(double(stored.width()) / size.width(), double(stored.height()) / size.height());
        if (int(std::ceil(8 / f)) != m)
            continue; // Qt would decode at another scale; the next one is safe
        return {m, size};
    }
    return {};
}

/// The size libjpeg decodes a picture of `stored` pixels to at `scale`, before Qt's own resizing.
QSize jpegOutputSize(QSize stored, const JpegScale& scale) {
    const auto eighths = [&](int length) { return int((qint64(length) * scale.eighths + 7) / 8); };
    return {eighths(stored.width()), eighths(stored.height())};
}

/// A picture of `size` and `format` whose memory is already in place, for a decoder to fill.
///
/// The first write to each fresh page of memory is a trip into the kernel, which costs over ten microseconds on the
/// virtual machines that many users run; a photo decoded at an eighth of its size still fills hundreds of pages,
/// and that was a good part of the time it took to put a photo on a television. Asking the kernel for all of them in
/// one call costs a fraction of that. The memory comes from malloc, so that once the picture is freed the pages can
/// serve the allocations that follow. Elsewhere, on kernels before 5.14, or when the system will not, the pages are
/// taken as they are written, as for any picture.
QImage prefaultedImage(QSize size, QImage::Format format) {
#ifdef Q_OS_LINUX
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype stride = (qsizetype(size.width()) * depth + 31) / 32 * 4; // QImage's own row alignment
    const qsizetype page = ::sysconf(_SC_PAGESIZE);
    // Whole pages, so that the range handed to the kernel is all ours.
    const qsizetype bytes = (stride * size.height() + page - 1) / page * page;
    void* pixels = nullptr;
    if (!size.isEmpty() && page > 0 && ::posix_memalign(&pixels, std::size_t(page), std::size_t(bytes)) == 0) {
        ::madvise(pixels, std::size_t(bytes), MADV_POPULATE_WRITE);
        QImage image(static_cast<uchar*>(pixels), size.width(), size.height(), stride, format, std::free, pixels);
        if (!image.isNull())
            return image;
        std::free(pixels);
    }
#endif
    return QImage(size, format);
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

namespace {

/// The picture's size as its header gives it (`size`, from a reader of `format`), before anything is decoded. Qt
/// reports a top-down bitmap's height as negative (as the header stores it); the picture is as high as its absolute
/// value.
QSize storedSize(QSize size, const QByteArray& format) {
    if (format == "bmp" && size.height() < 0 && size.height() > std::numeric_limits<int>::min())
        size.setHeight(-size.height());
    return size;
}

/// Qt's JPEG plugin, loaded by its file name from where Qt looks for plugins; none when it is not found there (a
/// static Qt, a debug build's differently named plugin), and then QImageReader finds it as usual.
///
/// Asked for a JPEG, QImageReader first reads the description of every image plugin installed, ten files or more,
/// which took longer than anything else the composer does besides decoding the photo and starting Qt.
QImageIOPlugin* jpegPlugin() {
    static QImageIOPlugin* const plugin = []() -> QImageIOPlugin* {
#if defined(Q_OS_WIN)
        const QString name = QStringLiteral("qjpeg.dll");
#elif defined(Q_OS_MACOS)
        const QString name = QStringLiteral("libqjpeg.dylib");
#else
        const QString name = QStringLiteral("libqjpeg.so");
#endif
        for (const QString& folder : QCoreApplication::libraryPaths()) {
            const QString path = folder + QStringLiteral("/imageformats/") + name;
            if (!QFileInfo(path).isFile())
                continue;
            QPluginLoader loader(path);
            QObject* instance = loader.instance();
            if (auto* jpeg = qobject_cast<QImageIOPlugin*>(instance)) {
                // Where Qt keeps the plugins it loads itself.
                if (QCoreApplication::instance() != nullptr && instance->parent() == nullptr)
                    instance->moveToThread(QCoreApplication::instance()->thread());
                return jpeg;
            }
        }
        return nullptr;
    }();
    return plugin;
}

/// What LoadPicture asks of an image reader: a QImageReader, or for a JPEG the handler of Qt's JPEG plugin itself
/// (jpegPlugin), asked the same things in the same way as QImageReader asks it.
class PictureReader {
public:
    PictureReader(QIODevice* device, const QByteArray& format)
        : m_reader(device, format) {
        m_reader.setAutoDetectImageFormat(false);
        m_reader.setAutoTransform(true);
        if (format == "jpeg" && jpegPlugin() != nullptr &&
            (jpegPlugin()->capabilities(device, format) & QImageIOPlugin::CanRead))
            m_handler.reset(jpegPlugin()->create(device, format));
    }

    bool canRead() { return m_handler ? m_handler->canRead() : m_reader.canRead(); }
    QSize size() { return m_handler ? m_handler->option(QImageIOHandler::Size).toSize() : m_reader.size(); }
    QImageIOHandler::Transformations transformation() {
        if (!m_handler)
            return m_reader.transformation();
        return QImageIOHandler::Transformations(m_handler->option(QImageIOHandler::ImageTransformation).toInt());
    }
    QImage::Format imageFormat() {
        return m_handler ? QImage::Format(m_handler->option(QImageIOHandler::ImageFormat).toInt())
                         : m_reader.imageFormat();
    }
    bool supportsScaledSize() {
        return m_handler ? m_handler->supportsOption(QImageIOHandler::ScaledSize)
                         : m_reader.supportsOption(QImageIOHandler::ScaledSize);
    }
    void setScaledSize(QSize size) {
        if (m_handler)
            m_handler->setOption(QImageIOHandler::ScaledSize, size);
        else
            m_reader.setScaledSize(size);
    }

    /// Decodes into `image`, turned upright as the file's EXIF orientation says.
    bool read(QImage* image) {
        if (!m_handler)
            return m_reader.read(image);
        const QImageIOHandler::Transformations turn = transformation();
        m_handler->setOption(QImageIOHandler::Quality, -1); // the reader's default, which the handler takes as 75
        if (!m_handler->read(image))
            return false;
        // As QImageReader turns it: mirrored first, then turned a quarter.
        if (turn == QImageIOHandler::TransformationRotate270) {
            *image = image->transformed(QTransform().rotate(270));
        } else {
            if (turn & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip))
                *image = image->mirrored(turn & QImageIOHandler::TransformationMirror,
                                         turn & QImageIOHandler::TransformationFlip);
            if (turn & QImageIOHandler::TransformationRotate90)
                *image = image->transformed(QTransform().rotate(90));
        }
        return true;
    }

private:
    QImageReader m_reader;
    std::unique_ptr<QImageIOHandler> m_handler;
};

/// True when every pixel of an ARGB32 picture has alpha 0.
bool allTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [](QRgb p) { return qAlpha(p) != 0; }))
            return false;
    }
    return true;
}

/// Shrinks an 8-bit palette picture to `size` (no larger than the picture): each output pixel is the mean of the
/// block of source pixels it covers, block edges rounded down to whole pixels. Each source pixel is read once and
/// looked up in the colour table, which is far quicker than the general resampler for the hundreds of millions of
/// pixels that a tiny run-length bitmap can claim. The result is premultiplied ARGB.
QImage shrinkIndexed8(const QImage& image, QSize size) {
    std::array<QRgb, 256> colours;
    colours.fill(qRgb(0, 0, 0)); // indices beyond the table show black, as Qt shows them
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i)
        colours[std::size_t(i)] = qPremultiply(table[i]);

    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    const int width = image.width(), height = image.height();
    std::vector<int> columnOf(static_cast<std::size_t>(width));
    std::vector<quint64> columnCount(std::size_t(size.width()), 0);
    for (int x = 0; x < width; ++x) {
        columnOf[std::size_t(x)] = int(qint64(x) * size.width() / width);
        ++columnCount[std::size_t(columnOf[std::size_t(x)])];
    }
    std::vector<quint64> sums(std::size_t(size.width()) * 4);
    int y = 0;
    for (int j = 0; j < size.height(); ++j) {
        const int blockStart = y, blockEnd = int((qint64(j) + 1) * height / size.height());
        std::fill(sums.begin(), sums.end(), 0);
        for (; y < blockEnd; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                const QRgb c = colours[line[x]];
                quint64* sum = sums.data() + std::size_t(columnOf[std::size_t(x)]) * 4;
                sum[0] += qAlpha(c);
                sum[1] += qRed(c);
                sum[2] += qGreen(c);
                sum[3] += qBlue(c);
            }
        }
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < size.width(); ++i) {
            const quint64 n = columnCount[std::size_t(i)] * quint64(blockEnd - blockStart);
            const quint64* sum = sums.data() + std::size_t(i) * 4;
            auto mean = [n](quint64 total) { return int((total + n / 2) / n); };
            target[i] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
        }
    }
    return out;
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

    // The format comes from the content (a PNG named .jpg opens), and the reader is told it, so that Qt loads that
    // format's plugin only instead of asking every installed plugin whether it can read the file.
    const QByteArray format = detail::formatOf(file);
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    PictureReader reader(&file, format);
    if (!acceptedFormats().contains(format) || !reader.canRead())
        failOpen(path, QStringLiteral("the file is not a picture (BMP, GIF, JPEG or PNG)."));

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
    }

    QImage image;
    if (format == "jpeg") {
        JpegScale scale;
        if (coverAtLeast.isValid() && reader.supportsScaledSize()) {
            // Qt scales before it applies the EXIF orientation, so a quarter turn swaps what must be covered.
            const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
            const QSize cover = coverAtLeast * kReductionMargin;
            scale = jpegScale(stored, quarterTurn ? cover.transposed() : cover);
            if (scale.requested.isValid())
                reader.setScaledSize(scale.requested);
        }
        // Qt's JPEG reader decodes into the picture it is given when that has the size and format it decodes to
        // (grey or 32-bit); a photo's worth of pixels is worth having in place beforehand.
        const QSize decoded = jpegOutputSize(stored, scale);
        const QImage::Format decodedFormat = reader.imageFormat();
        const qint64 decodedPixels = qint64(decoded.width()) * decoded.height();
        if (decodedPixels >= kPrefaultPixels && decodedPixels <= kBigPixels &&
            (decodedFormat == QImage::Format_RGB32 || decodedFormat == QImage::Format_Grayscale8))
            image = prefaultedImage(decoded, decodedFormat);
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

/// The path Qt opens for a user's path. A name whose bytes are not UTF-8 cannot be given to Qt as a string; on Linux
/// the file is opened by its bytes and reached through /proc/self/fd while this object lives.
class OpenablePath {
public:
    explicit OpenablePath(const QString& path)
        : m_path(userFilePath(path)) {
#ifdef Q_OS_LINUX
        if (!hasNativeBytes(path))
            return;
        // Non-blocking, so that a named pipe given for a picture does not hang here; LoadPicture refuses it below.
        m_fd = ::open(nativeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        m_error = m_fd < 0 ? errno : 0;
        m_path = m_fd < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(m_fd);
#endif
    }
    ~OpenablePath() {
#ifdef Q_OS_LINUX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    OpenablePath(const OpenablePath&) = delete;
    OpenablePath& operator=(const OpenablePath&) = delete;

    /// Empty when the file could not be opened by its bytes.
    const QString& path() const {
        return m_path;
    }

    /// Raises the reason why the file could not be opened by its bytes, if it could not.
    void failIfUnopened(const QString& shownPath) const {
        if (!m_path.isEmpty())
            return;
#ifdef Q_OS_LINUX
        if (m_error == ENOENT || m_error == ENOTDIR)
            failOpen(shownPath, QStringLiteral("the file does not exist."));
        if (m_error == EACCES || m_error == EPERM)
            failOpen(shownPath, QStringLiteral("you do not have permission to read the file."));
        failOpen(shownPath,
                 QStringLiteral("the file cannot be read (%1).").arg(QString::fromLocal8Bit(std::strerror(m_error))));
#else
        Q_UNUSED(shownPath); // elsewhere every path is opened by its name, so it is never left empty
#endif
    }

private:
    QString m_path;
#ifdef Q_OS_LINUX
    int m_fd = -1;
    int m_error = 0;
#endif
};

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

QString userFilePath(const QString& path) {
    // Qt reads a name that starts with ':' as one of the program's built-in resources; a user's name is a file.
    return path.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + path : path;
}

QImage LoadPicture(const QString& path, QSize coverAtLeast) {
    return withMemoryMessage(path, [&] {
        if (path.isEmpty())
            failOpen(path, QStringLiteral("no file name was given."));
        const OpenablePath file(path);
        file.failIfUnopened(path);
        return loadPicture(file.path(), path, coverAtLeast);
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
    if (!acceptedFormats().contains(format))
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
    : PictureError(path, QStringLiteral("Cannot open %1: it is %2 × %3 pixels, but a television sprite is %4 × %5 "
                                        "pixels.")
                             .arg(quoted(displayName(path)))
                             .arg(found.width())
                             .arg(found.height())
                             .arg(expected.width())
                             .arg(expected.height()))
    , m_found(found) {}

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

QStringList openablePicturePatterns() {
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList patterns;
    for (const FormatPatterns& each : kFormatPatterns) {
        if (!acceptedFormats().contains(each.format) || !readable.contains(each.format))
            continue;
        for (const char* pattern : each.patterns)
            patterns << QLatin1String(pattern);
    }
    return patterns;
}

} // namespace tellura
