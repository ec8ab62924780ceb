#include "PictureIntegrity.h"

#include <QIODevice>

#include <array>
#include <cstdint>
#include <cstring>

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

// Each walker answers "cut short?". A file that is damaged in another way is answered "no": the decoder then refuses
// it with its own reason.

bool jpegCutShort(ByteReader& in) {
    if (in.get() != 0xff || in.get() != 0xd8)
        return false;
    int pending = -1; // a marker met at the end of entropy-coded data
    for (;;) {
        int marker = pending;
        pending = -1;
        if (marker < 0) {
            if (!in.skipPastFF())
                return true;
            do {
                marker = in.get();
            } while (marker == 0xff); // fill bytes
            if (marker < 0)
                return true;
        }
        if (marker == 0xd9) // end of image
            return false;
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // markers without a length (or stray bytes, which libjpeg skips too)
        const int hi = in.get(), lo = in.get();
        if (lo < 0)
            return true;
        const int length = hi << 8 | lo;
        if (length < 2)
            return false;
        if (!in.skip(length - 2))
            return true;
        if (marker != 0xda) // only a start of scan is followed by entropy-coded data
            continue;
        for (;;) {
            // In entropy-coded data 0xff is followed by 0x00 (a stuffed byte) or a restart marker; anything else
            // ends the scan.
            if (!in.skipPastFF())
                return true;
            int next;
            do {
                next = in.get();
            } while (next == 0xff);
            if (next < 0)
                return true;
            if (next != 0x00 && !(next >= 0xd0 && next <= 0xd7)) {
                pending = next;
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

bool bmpCutShort(ByteReader& in, qint64 fileSize) {
    if (!in.skip(10))
        return true;
    const qint64 offBits = in.le32();
    const qint64 infoSize = in.le32();
    qint64 width = 0, height = 0, bitsPerPixel = 0, compression = 0;
    if (infoSize == 12) { // OS/2 core header
        width = in.le16();
        height = in.le16();
        in.le16();
        bitsPerPixel = in.le16();
    } else if (infoSize >= 40) {
        width = in.le32();
        height = in.le32();
        in.le16();
        bitsPerPixel = in.le16();
        compression = in.le32();
    } else {
        return infoSize < 0;
    }
    if (bitsPerPixel < 0 || compression < 0)
        return true;
    height = std::int32_t(height); // negative for top-down rows
    width = std::int32_t(width);
    const qint64 rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0)
        return false;

    constexpr qint64 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        const qint64 rowBits = width * bitsPerPixel;
        const qint64 stride = (rowBits + 31) / 32 * 4;
        // The last row's padding is sometimes left out by writers; the pixels are all there without it.
        return fileSize < offBits + stride * (rows - 1) + (rowBits + 7) / 8;
    }
    if (compression != kRle8 && compression != kRle4)
        return false;

    const qint64 headerBytes = 14 + (infoSize == 12 ? 12 : 24);
    if (offBits < headerBytes || !in.skip(offBits - headerBytes))
        return true;
    qint64 row = 0;
    for (;;) {
        const int count = in.get(), code = in.get();
        if (code < 0)
            return row < rows; // some writers end with the last end-of-line and no end-of-bitmap
        if (count > 0)
            continue; // a run of one colour
        if (code == 0) {
            ++row;
        } else if (code == 1) {
            return false; // end of bitmap
        } else if (code == 2) {
            in.get();
            const int dy = in.get();
            if (dy < 0)
                return true;
            row += dy;
        } else { // `code` literal pixels, padded to a 16-bit boundary
            const qint64 bytes = compression == kRle8 ? code : (code + 1) / 2;
            if (!in.skip(bytes + (bytes & 1)))
                return true;
        }
    }
}

} // namespace

QByteArray formatOf(QIODevice& device) {
    const QByteArray head = device.peek(12);
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.size() == 12 && head.startsWith("RIFF") && head.endsWith("WEBP"))
        return "webp";
    return {};
}

bool isCutShort(QIODevice& device, const QByteArray& format) {
    if (!device.seek(0))
        return false;
    ByteReader in(device);
    if (format == "jpeg")
        return jpegCutShort(in);
    if (format == "png")
        return pngCutShort(in);
    if (format == "gif")
        return gifCutShort(in);
    if (format == "bmp")
        return bmpCutShort(in, device.size());
    return false;
}

} // namespace tellura::detail
