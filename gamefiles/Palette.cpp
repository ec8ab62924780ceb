/*
 * Converts between a PALT chunk's bytes and Palette: a 16-byte header of four u32 values, then
 * three bytes per colour.
 */
#include "Palette.h"

#include "Bytes.h"

#include <algorithm>

namespace tellura::game {

using namespace detail;

namespace {
constexpr qsizetype kPaletteHeaderSize = 16;
}

Palette readPalette(const Chunk& chunk) {
    const QByteArrayView content = chunk.content();
    if (content.size() < kPaletteHeaderSize)
        throw chunk.error(QStringLiteral("it is shorter than its 16-byte header"));
    Palette palette;
    palette.version = le32(content, 0);
    palette.count = le32(content, 4);
    palette.reserved1 = le32(content, 8);
    palette.reserved2 = le32(content, 12);
    // colours holds 256 entries, so a larger count could not be stored.
    if (palette.count > palette.colours.size())
        throw chunk.error(
            QStringLiteral("it says it has %1 colours, more than the 256 a sprite can use").arg(palette.count));
    // The earlier size check keeps the left side non-negative; bytes beyond the count are ignored.
    if (content.size() - kPaletteHeaderSize < 3 * qsizetype(palette.count))
        throw chunk.error(QStringLiteral("it says it has %1 colours, but holds only %2")
                              .arg(palette.count)
                              .arg((content.size() - kPaletteHeaderSize) / 3));
    // Entries past count stay black from the array's zero initialisation.
    for (quint32 i = 0; i < palette.count; ++i) {
        const qsizetype at = kPaletteHeaderSize + 3 * qsizetype(i);
        palette.colours[i] = {u8(content, at), u8(content, at + 1), u8(content, at + 2)};
    }
    return palette;
}

QByteArray encodePalette(const Palette& palette) {
    // Clamped so the loop cannot index past the array, and the header stores the clamped count to
    // match. Example: 256 gives 16 + 768 = 784 bytes.
    const quint32 count = std::min<quint32>(palette.count, quint32(palette.colours.size()));
    QByteArray out;
    out.reserve(kPaletteHeaderSize + 3 * qsizetype(count));
    putLe32(out, palette.version);
    putLe32(out, count);
    putLe32(out, palette.reserved1);
    putLe32(out, palette.reserved2);
    for (quint32 i = 0; i < count; ++i) {
        out.append(char(palette.colours[i].r));
        out.append(char(palette.colours[i].g));
        out.append(char(palette.colours[i].b));
    }
    return out;
}

} // namespace tellura::game
