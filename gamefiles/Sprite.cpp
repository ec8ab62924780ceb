/*
 * Decodes and encodes SPR2 sprite chunks: a 12-byte header (version, frame count, palette id), a
 * table of u32 frame offsets, then frames. Each frame is a 16-byte header followed by rows of
 * 16-bit words whose top three bits select a command and whose low 13 bits give a count.
 * decodeFrameAt expands a frame into per-pixel colour, depth, alpha and drawn arrays and keeps its
 * exact bytes; encodeFrame compresses those arrays back into rows. encodeSprite reuses the kept
 * bytes whenever a frame's pixels are unchanged, and returns the whole chunk as read when nothing
 * in it changed, so an untouched sprite saves byte for byte.
 */
#include "Sprite.h"

#include "Bytes.h"

#include <algorithm>
#include <limits>

namespace tellura::game {

using namespace detail;
using Action = GameFileError::Action;

namespace {

constexpr qsizetype kSpriteHeaderSize = 12;
constexpr qsizetype kFrameHeaderSize = 16;
// Mask for the low 13 bits of a command word, and so the largest run or row length one word can
// hold.
constexpr int kMaxCount = 0x1FFF;
// Written after odd-length colour and alpha runs to keep them an even number of bytes; decoding
// skips it unread.
constexpr char kPadByte = char(0xB0);

// Row commands from a word's top three bits: 0 starts a row whose low 13 bits are its byte length
// including the word, 4 skips that many empty rows, 5 ends the frame.
enum RowCommand { kRow = 0, kEmptyRows = 4, kEnd = 5 };
// Pixel commands inside a row: 1 gives depth and colour per pixel, 2 gives depth, colour and
// alpha, 3 skips pixels, and 6 gives colour only.
enum PixelCommand { kOpaqueRun = 1, kAlphaRun = 2, kGap = 3, kColourRun = 6 };

// Names the chunk and frame in every error and throws with the chosen action.
struct FrameContext {
    const FileLabel& file;
    quint16 chunkId;
    int index;

    [[noreturn]] void refuse(const QString& reason, Action action = Action::Read) const {
        throw GameFileError(
            file, QStringLiteral("sprite chunk SPR2 #%1: frame %2 %3").arg(chunkId).arg(index).arg(reason), action);
    }
};

/// Decodes the frame at `offset` of `data` (the chunk's contents, or the frame's own bytes), taking its pixels from
/// `budget`.
SpriteFrame decodeFrameAt(QByteArrayView data, qsizetype offset, const FrameContext& context, quint64& budget) {
    // budget is shared across a chunk's frames and reduced by each frame's width × height before
    // anything is allocated, so the dimensions in a small chunk cannot make the four arrays huge.
    const qsizetype size = data.size();
    // Written as offset > size - 16 so that a large offset cannot overflow a sum; a frame needs
    // its whole header.
    if (offset > size - kFrameHeaderSize)
        context.refuse(QStringLiteral("starts past the end of the chunk"));
    SpriteFrame frame;
    frame.width = le16(data, offset);
    frame.height = le16(data, offset + 2);
    frame.flags = le32(data, offset + 4);
    frame.paletteField = le16(data, offset + 8);
    frame.transparentIndex = le16(data, offset + 10);
    // y and x are stored unsigned and reinterpreted as signed 16-bit offsets.
    frame.y = qint16(le16(data, offset + 12));
    frame.x = qint16(le16(data, offset + 14));
    const quint64 pixels = quint64(frame.width) * quint64(frame.height);
    if (pixels > budget)
        context.refuse(QStringLiteral("claims %1 × %2 pixels, more than the chunk's %3 bytes can hold")
                           .arg(frame.width)
                           .arg(frame.height)
                           .arg(size));
    budget -= pixels;
    // Every pixel starts undrawn, transparent and at the farthest depth; pixels of a colour run
    // keep that depth.
    frame.colour.assign(pixels, 0);
    frame.depth.assign(pixels, SpriteFrame::kFarthest);
    frame.alpha.assign(pixels, 0);
    frame.drawn.assign(pixels, 0);

    const uchar* bytes = at(data, 0);
    qsizetype p = offset + kFrameHeaderSize;
    int row = 0;
    for (;;) {
        if (p > size - 2)
            context.refuse(QStringLiteral("runs past the end of the chunk"));
        // Example: 0x8002 is command 4 with count 2, two empty rows; 0xA000 is command 5, the end.
        const quint16 marker = le16(data, p);
        const int command = marker >> 13;
        const int count = marker & kMaxCount;
        // The end word counts as part of `original`, so p moves past it.
        if (command == kEnd) {
            p += 2;
            break;
        }
        // Rows skipped here, or never reached before the end, stay undrawn.
        if (command == kEmptyRows) {
            if (count > frame.height - row)
                context.refuse(QStringLiteral("has more rows than its height of %1").arg(frame.height));
            row += count;
            p += 2;
            continue;
        }
        if (command != kRow)
            context.refuse(QStringLiteral("has an unknown row command %1").arg(command));
        if (row >= frame.height)
            context.refuse(QStringLiteral("has more rows than its height of %1").arg(frame.height));
        // The count covers the marker itself, so 2 is an empty row and anything less cannot hold
        // the marker. Example: 0x0010 is a row of 16 bytes, marker included.
        if (count < 2)
            context.refuse(
                QStringLiteral("gives row %1 a length of %2 bytes, too short for its marker").arg(row).arg(count));
        // Keeps rowEnd inside the chunk, so no run inside the row can read past it.
        if (count > size - p)
            context.refuse(QStringLiteral("runs past the end of the chunk"));
        const qsizetype rowEnd = p + count;
        std::size_t base = std::size_t(row) * std::size_t(frame.width);
        int x = 0;
        p += 2;
        // A row may end before the frame's width; the rest of its pixels stay undrawn.
        while (p < rowEnd) {
            if (rowEnd - p < 2)
                context.refuse(QStringLiteral("has a drawing command that runs past the end of row %1").arg(row));
            const quint16 value = le16(data, p);
            const int pixelCommand = value >> 13;
            const int n = value & kMaxCount;
            p += 2;
            // Checked before any write, so the pointers below stay within the row's pixels.
            if (n > frame.width - x)
                context.refuse(QStringLiteral("has a run of %1 pixels at column %2 of row %3, past its width of %4")
                                   .arg(n)
                                   .arg(x)
                                   .arg(row)
                                   .arg(frame.width));
            // The bytes a run occupies after its word; alpha and colour runs with an odd count
            // take one pad byte more. Example: 0xC003 is a colour run of 3 taking 4 bytes, and
            // 0x4003 an alpha run of 3 taking 10.
            qsizetype need = 0;
            switch (pixelCommand) {
            case kOpaqueRun:
                need = 2 * qsizetype(n);
                break;
            case kAlphaRun:
                need = 3 * qsizetype(n) + (n & 1);
                break;
            case kGap:
                break;
            case kColourRun:
                need = qsizetype(n) + (n & 1);
                break;
            default:
                context.refuse(
                    QStringLiteral("has an unknown drawing command %1 in row %2").arg(pixelCommand).arg(row));
            }
            if (need > rowEnd - p)
                context.refuse(QStringLiteral("has a drawing command that runs past the end of row %1").arg(row));
            const uchar* in = bytes + p;
            std::uint8_t* colour = frame.colour.data() + base + std::size_t(x);
            std::uint8_t* depth = frame.depth.data() + base + std::size_t(x);
            std::uint8_t* alpha = frame.alpha.data() + base + std::size_t(x);
            std::uint8_t* drawn = frame.drawn.data() + base + std::size_t(x);
            switch (pixelCommand) {
            case kOpaqueRun:
                for (int i = 0; i < n; ++i) {
                    depth[i] = in[2 * i];
                    colour[i] = in[2 * i + 1];
                    alpha[i] = SpriteFrame::kOpaque;
                    drawn[i] = 1;
                }
                break;
            case kAlphaRun:
                for (int i = 0; i < n; ++i) {
                    // Alpha ranges over 0 to 31, with 31 (kOpaque) opaque; a larger value is
                    // refused rather than stored.
                    if (in[3 * i + 2] > SpriteFrame::kOpaque)
                        context.refuse(QStringLiteral("has a pixel of alpha %1 in row %2, above the 31 alpha can be")
                                           .arg(in[3 * i + 2])
                                           .arg(row));
                    depth[i] = in[3 * i];
                    colour[i] = in[3 * i + 1];
                    alpha[i] = in[3 * i + 2];
                    drawn[i] = 1;
                }
                break;
            case kColourRun:
                for (int i = 0; i < n; ++i) {
                    // Depth stays at kFarthest, which lets encodeFrame write these pixels as a
                    // colour run again.
                    colour[i] = in[i];
                    alpha[i] = SpriteFrame::kOpaque;
                    drawn[i] = 1;
                }
                break;
            default:
                break;
            }
            // need includes any pad byte, so the next word is read after it.
            p += need;
            x += n;
        }
        ++row;
    }
    // The frame's exact bytes from header to end word, which encodeSprite decodes again, compares
    // against and reuses.
    frame.original = data.sliced(offset, p - offset).toByteArray();
    return frame;
}

// Same layout as a frame's first 16 bytes: flags as one little-endian u32, y before x.
void putFrameHeader(QByteArray& out, const SpriteFrame& frame) {
    putLe16(out, quint16(frame.width));
    putLe16(out, quint16(frame.height));
    putLe32(out, frame.flags);
    putLe16(out, frame.paletteField);
    putLe16(out, frame.transparentIndex);
    putLe16(out, quint16(frame.y));
    putLe16(out, quint16(frame.x));
}

/// Refuses a frame that draws a pixel it changes (from `before`, when given) in its see-through index.
void checkSeeThrough(const SpriteFrame& frame, const SpriteFrame* before, const FrameContext& context) {
    // Pixels unchanged from `before` are excused only when the size and the see-through index also
    // match; otherwise every drawn pixel in that index is refused.
    const bool compare = before && before->width == frame.width && before->height == frame.height &&
                         before->transparentIndex == frame.transparentIndex;
    for (int py = 0; py < frame.height; ++py)
        for (int px = 0; px < frame.width; ++px) {
            const std::size_t i = frame.index(px, py);
            if (!frame.drawn[i] || frame.colour[i] != frame.transparentIndex)
                continue;
            if (compare && before->drawn[i] && before->colour[i] == frame.colour[i] &&
                before->depth[i] == frame.depth[i] && before->alpha[i] == frame.alpha[i])
                continue;
            context.refuse(QStringLiteral("would draw pixel (%1, %2) in its see-through colour %3, which the game "
                                          "shows as a hole")
                               .arg(px)
                               .arg(py)
                               .arg(frame.transparentIndex),
                           Action::Write);
        }
}

QByteArray encodeFrame(const SpriteFrame& frame, const FrameContext& context) {
    // Every refusal here is reported as a write error.
    const auto refuse = [&](const QString& reason) { context.refuse(reason, Action::Write); };
    // Width and height must fit the header's u16 fields.
    if (frame.width < 0 || frame.width > 0xFFFF || frame.height < 0 || frame.height > 0xFFFF)
        refuse(QStringLiteral("has a size of %1 × %2, beyond the 65,535 × 65,535 a frame can have")
                   .arg(frame.width)
                   .arg(frame.height));
    const std::size_t pixels = std::size_t(frame.width) * std::size_t(frame.height);
    if (frame.colour.size() != pixels || frame.depth.size() != pixels || frame.alpha.size() != pixels ||
        frame.drawn.size() != pixels)
        refuse(QStringLiteral("has pixel arrays that do not match its size of %1 × %2")
                   .arg(frame.width)
                   .arg(frame.height));
    for (std::size_t i = 0; i < pixels; ++i)
        if (frame.drawn[i] && frame.alpha[i] > SpriteFrame::kOpaque)
            refuse(QStringLiteral("has a pixel of alpha %1 at (%2, %3), above the 31 alpha can be")
                       .arg(frame.alpha[i])
                       .arg(i % std::size_t(frame.width))
                       .arg(i / std::size_t(frame.width)));
    // With flags bit 1 clear, opaque pixels at the farthest depth need no depth byte and go out as
    // colour runs.
    const bool colourOnly = (frame.flags & 2) == 0;
    // Picks a drawn pixel's command: any alpha below 31 needs an alpha run; otherwise a colour run
    // when allowed, else an opaque run.
    const auto kindAt = [&](std::size_t i) {
        if (frame.alpha[i] < SpriteFrame::kOpaque)
            return kAlphaRun;
        return colourOnly && frame.depth[i] == SpriteFrame::kFarthest ? kColourRun : kOpaqueRun;
    };

    // Written through a pointer into a buffer as large as the frame can need (at most a command, three bytes and a pad
    // byte a pixel, a row marker and a command 4 a row): measured, half the time of appending byte by byte.
    QByteArray out(qsizetype(kFrameHeaderSize + 2 + 4 * std::size_t(frame.height) + 6 * pixels), Qt::Uninitialized);
    uchar* const start = reinterpret_cast<uchar*>(out.data());
    uchar* p = start;
    const auto put16 = [&](int value) {
        p[0] = uchar(value & 0xFF);
        p[1] = uchar((value >> 8) & 0xFF);
        p += 2;
    };
    const auto putCommand16 = [&](int command, int count) { put16((command << 13) | count); };
    // The header, with flags split into low and high halves to give the same little-endian u32
    // that putFrameHeader writes.
    put16(frame.width);
    put16(frame.height);
    put16(int(frame.flags & 0xFFFF));
    put16(int(frame.flags >> 16));
    put16(frame.paletteField);
    put16(frame.transparentIndex);
    put16(quint16(frame.y));
    put16(quint16(frame.x));
    // Empty rows are counted and written only when a drawn row or the end follows, as command-4
    // words of at most 8,191 rows each.
    int emptyRows = 0;
    const auto flushEmptyRows = [&] {
        while (emptyRows > 0) {
            const int n = std::min(emptyRows, kMaxCount);
            putCommand16(kEmptyRows, n);
            emptyRows -= n;
        }
    };
    for (int row = 0; row < frame.height; ++row) {
        const std::size_t base = std::size_t(row) * std::size_t(frame.width);
        const std::uint8_t* drawn = frame.drawn.data() + base;
        // Trailing undrawn pixels are dropped; the decoder leaves them undrawn when a row ends
        // early.
        int end = frame.width;
        while (end > 0 && !drawn[end - 1])
            --end;
        if (end == 0) {
            ++emptyRows;
            continue;
        }
        flushEmptyRows();
        uchar* const rowStart = p;
        // Room for the row marker, filled in once the row's length is known.
        p += 2;
        int x = 0;
        while (x < end) {
            int n = 1;
            // Gaps also split at 8,191 pixels, the most one word can count.
            if (!drawn[x]) {
                while (x + n < end && !drawn[x + n] && n < kMaxCount)
                    ++n;
                putCommand16(kGap, n);
                x += n;
                continue;
            }
            const int kind = kindAt(base + std::size_t(x));
            // A run grows while pixels stay drawn and of the same kind, up to 8,191.
            while (x + n < end && drawn[x + n] && n < kMaxCount && kindAt(base + std::size_t(x + n)) == kind)
                ++n;
            putCommand16(kind, n);
            const std::uint8_t* colour = frame.colour.data() + base + std::size_t(x);
            const std::uint8_t* depth = frame.depth.data() + base + std::size_t(x);
            const std::uint8_t* alpha = frame.alpha.data() + base + std::size_t(x);
            for (int i = 0; i < n; ++i) {
                if (kind != kColourRun)
                    *p++ = depth[i];
                *p++ = colour[i];
                if (kind == kAlphaRun)
                    *p++ = alpha[i];
            }
            // Keeps alpha and colour runs even in length, matching the (n & 1) that the decoder
            // skips; opaque runs take two bytes a pixel and are always even. Example: a colour run
            // of 3 writes a word, 3 colours and a pad, 6 bytes.
            if (kind != kOpaqueRun && n % 2 != 0)
                *p++ = uchar(kPadByte);
            x += n;
        }
        // The length includes the two marker bytes, as the decoder's count does.
        const qsizetype length = p - rowStart;
        if (length > kMaxCount)
            refuse(
                QStringLiteral("needs %1 bytes for row %2, more than the 8,191 a row can hold").arg(length).arg(row));
        rowStart[0] = uchar(length & 0xFF); // command 0 in the top three bits
        rowStart[1] = uchar((length >> 8) & 0xFF);
    }
    // Trailing empty rows are written too, so the decoded frame covers its full height in row
    // commands.
    flushEmptyRows();
    // 0xA000, the end word.
    putCommand16(kEnd, 0);
    // Cuts the worst-case buffer down to what was written.
    out.truncate(p - start);
    return out;
}

} // namespace

// Negative sizes give empty arrays, while width and height keep the values given.
SpriteFrame SpriteFrame::blank(int width, int height) {
    SpriteFrame frame;
    frame.width = width;
    frame.height = height;
    const std::size_t pixels = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    frame.colour.assign(pixels, 0);
    frame.depth.assign(pixels, kFarthest);
    frame.alpha.assign(pixels, 0);
    frame.drawn.assign(pixels, 0);
    return frame;
}

// Only drawn pixels are compared; colour, depth and alpha under undrawn pixels are ignored, so two
// frames that differ only there count as the same.
bool SpriteFrame::samePixels(const SpriteFrame& other) const {
    if (width != other.width || height != other.height || drawn.size() != other.drawn.size() ||
        colour.size() != drawn.size() || depth.size() != drawn.size() || alpha.size() != drawn.size() ||
        other.colour.size() != drawn.size() || other.depth.size() != drawn.size() || other.alpha.size() != drawn.size())
        return false;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (bool(drawn[i]) != bool(other.drawn[i]))
            return false;
        if (drawn[i] && (colour[i] != other.colour[i] || depth[i] != other.depth[i] || alpha[i] != other.alpha[i]))
            return false;
    }
    return true;
}

// `original` is not compared.
bool SpriteFrame::sameHeader(const SpriteFrame& other) const {
    return width == other.width && height == other.height && flags == other.flags &&
           paletteField == other.paletteField && transparentIndex == other.transparentIndex && y == other.y &&
           x == other.x;
}

// A standalone frame decoded from offset 0, with a budget taken from its own byte count.
SpriteFrame decodeSpriteFrame(QByteArrayView bytes, const FileLabel& file, quint16 chunkId, int index) {
    quint64 budget = kSpritePixelAllowance + kSpritePixelsPerByte * quint64(bytes.size());
    return decodeFrameAt(bytes, 0, FrameContext{file, chunkId, index}, budget);
}

Sprite readSprite(const Chunk& chunk) {
    const QByteArrayView content = chunk.content();
    const qsizetype size = content.size();
    // Version 1000 is the only one accepted.
    if (size < kSpriteHeaderSize)
        throw chunk.error(QStringLiteral("it is shorter than its 12-byte header"));
    Sprite sprite;
    sprite.id = chunk.id();
    sprite.file = chunk.file();
    sprite.version = le32(content, 0);
    if (sprite.version != 1000)
        throw chunk.error(QStringLiteral("it is of version %1, and only version 1000 is known").arg(sprite.version));
    const quint32 count = le32(content, 4);
    sprite.paletteId = le32(content, 8);
    // Each frame needs four table bytes, so the count is bounded by the bytes after the header
    // before the table is read.
    if (count > quint64((size - kSpriteHeaderSize) / 4))
        throw chunk.error(
            QStringLiteral("it says it has %1 frames, more than its %2 bytes can hold").arg(count).arg(size));
    const qsizetype tableEnd = kSpriteHeaderSize + 4 * qsizetype(count);
    // The smallest offset marks where frame data begins; bytes between the table's end and it are
    // kept as tableGap.
    qsizetype firstFrame = size;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 offset = le32(content, kSpriteHeaderSize + 4 * i);
        // An offset past the chunk's end is refused later by decodeFrameAt.
        if (offset < tableEnd)
            throw chunk.error(QStringLiteral("frame %1 starts inside the offset table").arg(i));
        firstFrame = std::min<qsizetype>(firstFrame, offset);
    }
    // Example: 2 frames give a table ending at 20, and a first offset of 24 keeps 4 gap bytes;
    // with no frames firstFrame is the size, keeping every byte after the header.
    sprite.tableGap =
        content.sliced(tableEnd, std::max<qsizetype>(0, std::min(firstFrame, size) - tableEnd)).toByteArray();
    // One budget for all frames of the chunk, spent as each frame is decoded.
    quint64 budget = kSpritePixelAllowance + kSpritePixelsPerByte * quint64(size);
    sprite.frames.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const quint32 offset = le32(content, kSpriteHeaderSize + 4 * i);
        // Offsets are taken from the table in order; frames may overlap or share bytes, and each
        // one is decoded separately.
        sprite.frames.push_back(decodeFrameAt(content, offset, FrameContext{sprite.file, sprite.id, int(i)}, budget));
    }
    sprite.original = content.toByteArray();
    return sprite;
}

QByteArray encodeSpriteFrame(const SpriteFrame& frame, const FileLabel& file, quint16 chunkId, int index) {
    return encodeFrame(frame, FrameContext{file, chunkId, index});
}

// Builds each frame's bytes, then either returns the chunk as read or lays out a new one.
QByteArray encodeSprite(const Sprite& sprite) {
    const std::size_t count = sprite.frames.size();
    std::vector<QByteArray> frames;
    frames.reserve(count);
    // Stays true only while every frame reuses its original bytes unchanged; a sprite without
    // `original` never takes the as-read path.
    bool framesAsRead = !sprite.original.isEmpty();
    for (std::size_t i = 0; i < count; ++i) {
        const SpriteFrame& frame = sprite.frames[i];
        const FrameContext context{sprite.file, sprite.id, int(i)};
        if (!frame.original.isEmpty()) {
            // The original bytes decoded before; they are the program's own, so no pixel bound applies again.
            quint64 unbounded = std::numeric_limits<quint64>::max();
            const SpriteFrame before = decodeFrameAt(frame.original, 0, context, unbounded);
            // Unchanged pixels, so the row data need not be encoded again.
            if (before.samePixels(frame)) {
                // A new see-through index could turn existing pixels into holes, so those pixels
                // are checked.
                if (before.transparentIndex != frame.transparentIndex)
                    checkSeeThrough(frame, &before, context);
                if (before.sameHeader(frame)) {
                    frames.push_back(frame.original);
                } else {
                    QByteArray bytes;
                    putFrameHeader(bytes, frame);
                    // Only the header is rewritten; the row data after the first 16 bytes is kept.
                    bytes.append(QByteArrayView(frame.original).sliced(kFrameHeaderSize));
                    frames.push_back(std::move(bytes));
                    framesAsRead = false;
                }
                continue;
            }
            // Changed pixels: any pixel newly drawn in the see-through colour is refused before
            // encoding.
            checkSeeThrough(frame, &before, context);
        } else {
            checkSeeThrough(frame, nullptr, context);
        }
        frames.push_back(encodeFrame(frame, context));
        framesAsRead = false;
    }

    // Nothing changed: the chunk as read, whatever its layout.
    const QByteArrayView original(sprite.original);
    // sameCount also needs the original to hold its whole offset table, so the loop below reads
    // within it.
    const bool sameCount = original.size() >= kSpriteHeaderSize && le32(original, 4) == count &&
                           original.size() >= kSpriteHeaderSize + 4 * qsizetype(count);
    if (framesAsRead && sameCount && le32(original, 0) == sprite.version && le32(original, 8) == sprite.paletteId) {
        bool inPlace = true;
        for (std::size_t i = 0; i < count && inPlace; ++i) {
            const quint32 offset = le32(original, kSpriteHeaderSize + 4 * qsizetype(i));
            // Each original offset must still point at bytes that start with the frame's bytes,
            // which holds when every frame is reused as read.
            inPlace = offset <= original.size() && original.sliced(offset).startsWith(frames[i]);
        }
        if (inPlace)
            return sprite.original;
    }

    // The gap is kept only when the frame count is unchanged.
    const QByteArray gap = sameCount ? sprite.tableGap : QByteArray();
    quint64 total = kSpriteHeaderSize + 4 * quint64(count) + quint64(gap.size());
    for (const QByteArray& bytes : frames)
        total += quint64(bytes.size());
    // Leaves room for the chunk header, so the whole chunk's size stays within a u32.
    if (total > std::numeric_limits<quint32>::max() - quint64(Chunk::kHeaderSize))
        throw GameFileError(
            sprite.file, QStringLiteral("sprite chunk SPR2 #%1 would pass the 4 GiB a chunk can hold").arg(sprite.id),
            Action::Write);
    QByteArray out;
    out.reserve(qsizetype(total));
    putLe32(out, sprite.version);
    putLe32(out, quint32(count));
    putLe32(out, sprite.paletteId);
    // Frames follow the table and gap back to back. Example: 2 frames with no gap start at 12 + 8
    // = 20, and the second at 20 plus the first's size.
    quint32 offset = quint32(kSpriteHeaderSize + 4 * count + std::size_t(gap.size()));
    for (const QByteArray& bytes : frames) {
        putLe32(out, offset);
        offset += quint32(bytes.size());
    }
    out.append(gap);
    for (const QByteArray& bytes : frames)
        out.append(bytes);
    return out;
}

} // namespace tellura::game
