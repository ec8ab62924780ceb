/*
 * Decodes an SPR# wall sprite chunk into per-frame colour and drawn arrays. The 12-byte header is
 * read first, and its first two bytes pick the byte order for every later u16 and u32. The frame
 * count is checked against the chunk's size. Each frame is then found through its offset and sized
 * against one pixel budget shared by the whole chunk. Its byte pairs are walked as row commands,
 * and each 0x04 row's inner pixel commands fill the arrays; anything no command reaches stays
 * undrawn with colour 0.
 */
#include "WallSprite.h"

#include "Bytes.h"
#include "Sprite.h"

namespace tellura::game {

using namespace detail;

namespace {

// Version, frame count and palette id, one u32 each.
constexpr qsizetype kHeaderSize = 12;
// A u32, then u16 height and u16 width.
constexpr qsizetype kFrameHeaderSize = 8;

} // namespace

WallSprite readWallSprite(const Chunk& chunk) {
    const QByteArrayView content = chunk.content();
    const qsizetype size = content.size();
    if (size < kHeaderSize)
        throw chunk.error(QStringLiteral("it is shorter than its 12-byte header"));
    WallSprite sprite;
    // A big-endian version of 502–505 is stored as 00 00 01 F6 to 00 00 01 F9, so its first u16 is
    // 0; a little-endian one starts with a non-zero low byte.
    sprite.bigEndian = le16(content, 0) == 0;
    const auto u16 = [&](qsizetype at) { return sprite.bigEndian ? be16(content, at) : le16(content, at); };
    const auto u32 = [&](qsizetype at) { return sprite.bigEndian ? be32(content, at) : le32(content, at); };
    sprite.version = u32(0);
    if (sprite.version < 502 || sprite.version > 505)
        throw chunk.error(
            QStringLiteral("it is of version %1, and only versions 502 to 505 are known").arg(sprite.version));
    const quint32 count = u32(4);
    sprite.paletteId = u32(8);
    // Each frame needs at least its 4-byte offset, so a 28-byte chunk can hold at most (28 − 12) /
    // 4 = 4 frames.
    if (count > quint64((size - kHeaderSize) / 4))
        throw chunk.error(
            QStringLiteral("it says it has %1 frames, more than its %2 bytes can hold").arg(count).arg(size));
    // The budget is shared by all frames, so their total area is bounded: a 1,000-byte chunk
    // allows 1,048,576 + 64,000 pixels in all.
    quint64 budget = kSpritePixelAllowance + kSpritePixelsPerByte * quint64(size);
    sprite.frames.reserve(count);
    for (quint32 index = 0; index < count; ++index) {
        const auto refuse = [&](const QString& reason) {
            throw chunk.error(QStringLiteral("frame %1 %2").arg(index).arg(reason));
        };
        // Offsets count from the start of the contents, and the whole 8-byte frame header must fit
        // before the size is read.
        const qsizetype offset = u32(kHeaderSize + 4 * qsizetype(index));
        if (offset > size - kFrameHeaderSize)
            refuse(QStringLiteral("starts past the end of the chunk"));
        WallSprite::Frame frame;
        frame.height = u16(offset + 4);
        frame.width = u16(offset + 6);
        // Both sides are at most 65,535, so the quint64 product cannot overflow.
        const quint64 pixels = quint64(frame.width) * quint64(frame.height);
        if (pixels > budget)
            refuse(QStringLiteral("claims %1 × %2 pixels, more than the chunk's %3 bytes can hold")
                       .arg(frame.width)
                       .arg(frame.height)
                       .arg(size));
        budget -= pixels;
        frame.colour.assign(pixels, 0);
        frame.drawn.assign(pixels, 0);
        qsizetype p = offset + kFrameHeaderSize;
        int row = 0;
        // Each step reads one (command, count) pair; only 0x05 ends the frame, and rows never
        // reached stay undrawn.
        for (bool end = false; !end;) {
            if (p > size - 2)
                refuse(QStringLiteral("runs past the end of the chunk"));
            const int command = u8(content, p);
            const int n = u8(content, p + 1);
            switch (command) {
            // These markers carry no pixels and leave the row unchanged.
            case 0x00:
            case 0x10:
                p += 2;
                break;
            case 0x05:
                p += 2;
                end = true;
                break;
            case 0x09:
                if (n > frame.height - row)
                    refuse(QStringLiteral("has more rows than its height of %1").arg(frame.height));
                row += n;
                p += 2;
                break;
            // `n` is the whole row's byte length including this pair, so values below 2 cannot
            // hold it.
            case 0x04: {
                if (row >= frame.height)
                    refuse(QStringLiteral("has more rows than its height of %1").arg(frame.height));
                if (n < 2)
                    refuse(
                        QStringLiteral("gives row %1 a length of %2 bytes, too short for its marker").arg(row).arg(n));
                if (n > size - p)
                    refuse(QStringLiteral("runs past the end of the chunk"));
                const qsizetype rowEnd = p + n;
                const std::size_t base = std::size_t(row) * std::size_t(frame.width);
                int x = 0;
                p += 2;
                while (p < rowEnd) {
                    if (rowEnd - p < 2)
                        refuse(QStringLiteral("has a drawing command that runs past the end of row %1").arg(row));
                    const int pixelCommand = u8(content, p);
                    const int run = u8(content, p + 1);
                    p += 2;
                    // A run must fit in the columns still left: at x = 60 of a width of 64, a run
                    // of 5 is refused.
                    if (run > frame.width - x)
                        refuse(QStringLiteral("has a run of %1 pixels at column %2 of row %3, past its width of %4")
                                   .arg(run)
                                   .arg(x)
                                   .arg(row)
                                   .arg(frame.width));
                    // `need` is the number of data bytes after the pixel pair. A 0x01 gap has
                    // none, and a 0x02 run has a colour and a pad byte. A 0x03 run is padded to
                    // even, so a run of 3 needs 4 bytes.
                    qsizetype need = 0;
                    if (pixelCommand == 0x02)
                        need = 2;
                    else if (pixelCommand == 0x03)
                        need = run + (run & 1);
                    else if (pixelCommand != 0x01)
                        refuse(
                            QStringLiteral("has an unknown drawing command %1 in row %2").arg(pixelCommand).arg(row));
                    if (need > rowEnd - p)
                        refuse(QStringLiteral("has a drawing command that runs past the end of row %1").arg(row));
                    // A 0x02 run repeats its single colour byte at p, while a 0x03 run reads one
                    // byte per pixel.
                    for (int i = 0; i < run && pixelCommand != 0x01; ++i) {
                        frame.colour[base + std::size_t(x + i)] = u8(content, pixelCommand == 0x02 ? p : p + i);
                        frame.drawn[base + std::size_t(x + i)] = 1;
                    }
                    p += need;
                    x += run;
                }
                // The checks above keep p within rowEnd, so the loop leaves p exactly at the row's
                // end.
                ++row;
                break;
            }
            default:
                refuse(QStringLiteral("has an unknown row command %1").arg(command));
            }
        }
        sprite.frames.push_back(std::move(frame));
    }
    return sprite;
}

} // namespace tellura::game
