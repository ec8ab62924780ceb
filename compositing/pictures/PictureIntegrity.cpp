#include "PictureIntegrity.h"

#include <QIODevice>
#include <QtNumeric>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tellura::detail {

namespace {

/// Buffered forward reading of a device, byte by byte or by skips; every read reports the end of the file.
class ByteReader {
public:
    explicit ByteReader(QIODevice& device)
        : m_device(device) {}

    /// The next byte, or -1 at the end of the file.
    int get() {
        if (m_pos == m_end && !refill())
            return -1;
        return m_buffer[m_pos++];
    }

    /// Skips `count` bytes; false when the file ends first.
    bool skip(qint64 count) {
        const qint64 buffered = m_end - m_pos;
        if (count <= buffered) {
            m_pos += std::size_t(count);
            return true;
        }
        count -= buffered;
        m_pos = m_end = 0;
        if (!m_device.isSequential()) {
            const qint64 target = m_device.pos() + count;
            return target <= m_device.size() && m_device.seek(target);
        }
        while (count > 0) {
            if (!refill())
                return false;
            const qint64 step = std::min<qint64>(count, qint64(m_end));
            m_pos = std::size_t(step);
            count -= step;
        }
        return true;
    }

    /// Consumes bytes up to and including the next 0xff; false when the file ends first.
    bool skipPastFF() {
        for (;;) {
            const auto* start = m_buffer.data() + m_pos;
            if (const void* hit = std::memchr(start, 0xff, m_end - m_pos)) {
                m_pos += std::size_t(static_cast<const std::uint8_t*>(hit) - start) + 1;
                return true;
            }
            if (!refill())
                return false;
        }
    }

    /// Where the next byte comes from, counted from the start of the file.
    qint64 pos() const { return m_device.pos() - qint64(m_end - m_pos); }

    /// Skips forward to `offset`; false when that is behind the current position or past the end of the file.
    bool skipTo(qint64 offset) {
        const qint64 here = pos();
        return offset >= here && skip(offset - here);
    }

    /// -1 at the end of the file.
    qint64 le16() {
        const int a = get(), b = get();
        return b < 0 ? -1 : qint64(a | b << 8);
    }
    qint64 le32() {
        const qint64 lo = le16(), hi = le16();
        return hi < 0 ? -1 : lo | hi << 16;
    }
    qint64 be32() {
        qint64 v = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = get();
            if (b < 0)
                return -1;
            v = v << 8 | b;
        }
        return v;
    }

private:
    bool refill() {
        const qint64 n = m_device.read(reinterpret_cast<char*>(m_buffer.data()), qint64(m_buffer.size()));
        m_pos = 0;
        m_end = n > 0 ? std::size_t(n) : 0;
        return m_end > 0;
    }

    QIODevice& m_device;
    std::array<std::uint8_t, 64 * 1024> m_buffer{};
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

/// The fields of a bitmap's file and info headers that say how its pixels are stored; nothing when the file ends
/// inside them or the info header is of no known kind.
std::optional<BmpHeader> readBmpHeader(ByteReader& in) {
    if (!in.skip(10))
        return std::nullopt;
    BmpHeader header;
    header.offBits = in.le32();
    const qint64 infoSize = in.le32();
    if (infoSize < 0)
        return std::nullopt;
    qint64 bitsPerPixel = 0;
    if (infoSize == 12) { // OS/2 core header: unsigned 16-bit sizes
        header.width = in.le16();
        header.height = in.le16();
        in.le16();
        bitsPerPixel = in.le16();
    } else if (infoSize >= 40) {
        const qint64 width = in.le32(), height = in.le32();
        in.le16();
        bitsPerPixel = in.le16();
        header.compression = in.le32();
        if (header.compression < 0)
            return std::nullopt;
        header.width = std::int32_t(std::uint32_t(width)); // signed: a negative height means top-down rows
        header.height = std::int32_t(std::uint32_t(height));
    } // other kinds keep a width of 0: the decoder says what is wrong with them
    if (bitsPerPixel < 0 || header.offBits < 0)
        return std::nullopt;
    header.bitsPerPixel = int(bitsPerPixel);
    return header;
}

// Each walker answers "cut short?". A file that is damaged in another way is answered "no" (Structure::Whole): the
// decoder then refuses it with its own reason.

/// What a JPEG's frame header says about the cost of decoding it.
struct JpegFrame {
    bool progressive = false;
    /// The blocks of 8 × 8 samples the picture holds, summed over its components: each component is stored at its
    /// sampling factors' share of the picture's size and, as libjpeg keeps it, in whole groups of its factors'
    /// blocks. 0 for a header that libjpeg refuses anyway.
    qint64 blocks = 0;
};

JpegFrame readJpegFrame(int marker, const QByteArray& header) {
    JpegFrame frame;
    // SOF2, SOF6, SOF10 and SOF14 are the progressive processes.
    frame.progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
    const auto byte = [&](qsizetype at) { return qint64(quint8(header[at])); };
    if (header.size() < 6 || header.size() != 6 + 3 * byte(5))
        return frame;
    const qint64 height = byte(1) << 8 | byte(2), width = byte(3) << 8 | byte(4);
    const qsizetype components = qsizetype(byte(5));
    qint64 mostAcross = 1, mostDown = 1;
    for (qsizetype i = 0; i < components; ++i) {
        const qint64 across = byte(7 + 3 * i) >> 4, down = byte(7 + 3 * i) & 15;
        if (across < 1 || across > 4 || down < 1 || down > 4)
            return frame;
        mostAcross = std::max(mostAcross, across);
        mostDown = std::max(mostDown, down);
    }
    const auto ceilDiv = [](qint64 a, qint64 b) { return (a + b - 1) / b; };
    for (qsizetype i = 0; i < components; ++i) {
        const qint64 across = byte(7 + 3 * i) >> 4, down = byte(7 + 3 * i) & 15;
        const qint64 columns = ceilDiv(ceilDiv(width * across, 8 * mostAcross), across) * across;
        const qint64 rows = ceilDiv(ceilDiv(height * down, 8 * mostDown), down) * down;
        frame.blocks += columns * rows;
    }
    return frame;
}

/// What decoding a JPEG of `frame` in `scans` scans asks for, against what `codedBytes` bytes of entropy-coded data
/// (the picture's data, without headers, comments and other metadata) may ask.
Structure jpegCost(const JpegFrame& frame, int scans, qint64 codedBytes) {
    // At most 255 components of 2^30 blocks in at most 500 scans: far from overflowing.
    const qint64 blockScans = frame.blocks * scans;
    const qint64 coefficientBytes = frame.progressive || scans > 1 ? frame.blocks * 128 : 0;
    const bool beyondFree = blockScans > kFreeJpegBlockScans || coefficientBytes > kFreeJpegCoefficientBytes;
    if (beyondFree && codedBytes * kJpegBlocksPerByte < frame.blocks)
        return Structure::TooLittleData;
    if (blockScans > kMaxJpegBlockScans)
        return Structure::TooMuchWork;
    return Structure::Whole;
}

Structure jpegStructure(ByteReader& in) {
    if (in.get() != 0xff || in.get() != 0xd8)
        return Structure::Whole;
    int pending = -1; // a marker met at the end of entropy-coded data
    int scans = 0;
    qint64 codedBytes = 0;
    std::optional<JpegFrame> frame;
    for (;;) {
        int marker = pending;
        pending = -1;
        if (marker < 0) {
            if (!in.skipPastFF())
                return Structure::CutShort;
            do {
                marker = in.get();
            } while (marker == 0xff); // fill bytes
            if (marker < 0)
                return Structure::CutShort;
        }
        if (marker == 0xd9) // end of image
            return frame ? jpegCost(*frame, scans, codedBytes) : Structure::Whole;
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // markers without a length (or stray bytes, which libjpeg skips too)
        const int hi = in.get(), lo = in.get();
        if (lo < 0)
            return Structure::CutShort;
        const int length = hi << 8 | lo;
        // A length that does not even cover itself. libjpeg steps over such a marker and decodes on, so this is not
        // the end of the walk: a file could hide any number of scans behind it.
        if (length < 2)
            return Structure::Damaged;
        const bool frameHeader = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frameHeader && !frame) {
            // libjpeg refuses a second frame header, so the first one says what is decoded.
            QByteArray header(length - 2, '\0');
            for (char& each : header) {
                const int b = in.get();
                if (b < 0)
                    return Structure::CutShort;
                each = char(b);
            }
            frame = readJpegFrame(marker, header);
            continue;
        }
        if (!in.skip(length - 2))
            return Structure::CutShort;
        if (marker != 0xda) // only a start of scan is followed by entropy-coded data
            continue;
        // libjpeg re-reads the whole picture for every scan, so a file of thousands of tiny scans keeps it busy for
        // minutes; no encoder writes more than a few dozen.
        if (++scans > kMaxJpegScans)
            return Structure::TooManyScans;
        const qint64 scanStart = in.pos();
        for (;;) {
            // In entropy-coded data 0xff is followed by 0x00 (a stuffed byte) or a restart marker; anything else
            // ends the scan.
            if (!in.skipPastFF())
                return Structure::CutShort;
            int next;
            do {
                next = in.get();
            } while (next == 0xff);
            if (next < 0)
                return Structure::CutShort;
            if (next != 0x00 && !(next >= 0xd0 && next <= 0xd7)) {
                pending = next;
                codedBytes += in.pos() - 2 - scanStart;
                break;
            }
        }
    }
}

bool pngCutShort(ByteReader& in) {
    if (!in.skip(8)) // signature
        return true;
    for (;;) {
        const qint64 length = in.be32();
        const qint64 type = in.be32();
        if (type < 0)
            return true;
        if (length > 0x7fffffff)
            return false;
        if (!in.skip(length + 4)) // data and CRC
            return true;
        if (type == 0x49454e44) // IEND
            return false;
    }
}

bool skipGifSubBlocks(ByteReader& in) {
    for (;;) {
        const int size = in.get();
        if (size < 0)
            return false;
        if (size == 0)
            return true;
        if (!in.skip(size))
            return false;
    }
}

/// Only the first frame is shown, so a GIF counts as whole when its first frame is.
bool gifCutShort(ByteReader& in) {
    if (!in.skip(10)) // signature, version, screen width and height
        return true;
    const int flags = in.get();
    if (!in.skip(2))
        return true;
    if ((flags & 0x80) && !in.skip(3 << ((flags & 7) + 1))) // global colour table
        return true;
    for (;;) {
        switch (in.get()) {
        case -1:
            return true;
        case 0x21: // extension: label, then sub-blocks
            if (in.get() < 0 || !skipGifSubBlocks(in))
                return true;
            break;
        case 0x2c: { // image descriptor
            if (!in.skip(8))
                return true;
            const int imageFlags = in.get();
            if (imageFlags < 0)
                return true;
            if ((imageFlags & 0x80) && !in.skip(3 << ((imageFlags & 7) + 1)))
                return true;
            if (in.get() < 0) // LZW minimum code size
                return true;
            return !skipGifSubBlocks(in);
        }
        default: // trailer or damage: no frame to cut short
            return false;
        }
    }
}

Structure bmpStructure(ByteReader& in, qint64 fileSize) {
    const std::optional<BmpHeader> header = readBmpHeader(in);
    if (!header)
        return Structure::CutShort;
    const qint64 width = header->width, rows = header->height < 0 ? -header->height : header->height;
    if (width <= 0 || rows == 0 || header->bitsPerPixel < 0)
        return Structure::Whole; // the decoder refuses it with its own reason

    if (header->compression == kBmpRgb || header->compression == kBmpBitFields ||
        header->compression == kBmpAlphaBitFields) {
        // Sizes from a header are anything up to 2^32, so every step is checked: a product that does not fit is a
        // damaged header, not a picture.
        qint64 rowBits = 0, pixelBytes = 0, end = 0;
        if (qMulOverflow(width, qint64(header->bitsPerPixel), &rowBits))
            return Structure::Damaged;
        const qint64 stride = (rowBits / 32 + (rowBits % 32 != 0)) * 4;
        // The last row's padding is sometimes left out by writers; the pixels are all there without it.
        if (qMulOverflow(stride, rows - 1, &pixelBytes) ||
            qAddOverflow(pixelBytes, rowBits / 8 + (rowBits % 8 != 0), &pixelBytes) ||
            qAddOverflow(pixelBytes, header->offBits, &end))
            return Structure::Damaged;
        return fileSize < end ? Structure::CutShort : Structure::Whole;
    }
    if (header->compression != kBmpRle8 && header->compression != kBmpRle4)
        return Structure::Whole;

    // The pixel data starts where the file header says, which is not always right after the colour table.
    if (!in.skipTo(header->offBits))
        return Structure::CutShort;
    qint64 row = 0;
    for (;;) {
        const int count = in.get(), code = in.get();
        if (code < 0)
            return row < rows ? Structure::CutShort : Structure::Whole; // some writers end with the last end-of-line
        if (count > 0)
            continue; // a run of one colour
        if (code == 0) {
            ++row;
        } else if (code == 1) {
            return Structure::Whole; // end of bitmap
        } else if (code == 2) {
            in.get();
            const int dy = in.get();
            if (dy < 0)
                return Structure::CutShort;
            row += dy;
        } else { // `code` literal pixels, padded to a 16-bit boundary
            const qint64 bytes = header->compression == kBmpRle8 ? code : (code + 1) / 2;
            if (!in.skip(bytes + (bytes & 1)))
                return Structure::CutShort;
        }
    }
}

} // namespace

QByteArray formatOf(QIODevice& device) {
    std::size_t longest = 0;
    for (const PictureFormat& format : pictureFormats())
        for (std::string_view signature : format.signatures)
            longest = std::max(longest, signature.size());
    const QByteArray head = device.peek(qint64(longest));
    const auto matches = [&](std::string_view signature) {
        if (signature.empty() || std::size_t(head.size()) < signature.size())
            return false;
        for (std::size_t i = 0; i < signature.size(); ++i) {
            if (signature[i] != '?' && head[qsizetype(i)] != signature[i])
                return false;
        }
        return true;
    };
    for (const PictureFormat& format : pictureFormats()) {
        if (std::any_of(format.signatures.begin(), format.signatures.end(), matches))
            return format.qtName;
    }
    return {};
}

std::optional<BmpHeader> readBmpHeader(QIODevice& device) {
    if (!device.seek(0))
        return std::nullopt;
    ByteReader in(device);
    return readBmpHeader(in);
}

Structure checkStructure(QIODevice& device, const QByteArray& format) {
    if (!device.seek(0))
        return Structure::Whole;
    ByteReader in(device);
    if (format == "jpeg")
        return jpegStructure(in);
    if (format == "png")
        return pngCutShort(in) ? Structure::CutShort : Structure::Whole;
    if (format == "gif")
        return gifCutShort(in) ? Structure::CutShort : Structure::Whole;
    if (format == "bmp")
        return bmpStructure(in, device.size());
    return Structure::Whole;
}

} // namespace tellura::detail
