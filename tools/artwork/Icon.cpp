// The program's icon: a little television showing a sunny landscape, as a 16-colour .ico file with a 16 x 16 and a
// 32 x 32 image. The images are drawn pixel by pixel in the classic 16-colour palette, which every system shows
// unchanged.
#include "Artwork.h"

#include <QtEndian>
#include <array>
#include <stdexcept>

namespace tellura::artwork {

namespace {

/// The classic 16-colour palette and the letter each colour has in the drawings below; '.' is see-through.
struct PaletteEntry {
    char letter;
    QRgb colour;
};
constexpr std::array<PaletteEntry, 16> kPalette{{
    {'K', qRgb(0, 0, 0)},
    {'m', qRgb(128, 0, 0)},
    {'g', qRgb(0, 128, 0)},
    {'o', qRgb(128, 128, 0)},
    {'n', qRgb(0, 0, 128)},
    {'p', qRgb(128, 0, 128)},
    {'t', qRgb(0, 128, 128)},
    {'s', qRgb(192, 192, 192)},
    {'G', qRgb(128, 128, 128)},
    {'r', qRgb(255, 0, 0)},
    {'l', qRgb(0, 255, 0)},
    {'y', qRgb(255, 255, 0)},
    {'b', qRgb(0, 0, 255)},
    {'f', qRgb(255, 0, 255)},
    {'a', qRgb(0, 255, 255)},
    {'w', qRgb(255, 255, 255)},
}};

// clang-format off
constexpr std::array<const char*, 16> kIcon16{
    "...s........s...",
    "....K......K....",
    ".....K....K.....",
    "......KKKK......",
    "KKKKKKKKKKKKKKKK",
    "KwwwwwwwwwwwwwwK",
    "KwKKKKKKKKKKssGK",
    "KwKbbbbbyybKKKGK",
    "KwKbwwbbbybKssGK",
    "KwKbbbbllllKKKGK",
    "KwKlbblggggKssGK",
    "KwKgllgggggKGGGK",
    "KwKKKKKKKKKKssGK",
    "KsGGGGGGGGGGGGGK",
    "KKKKKKKKKKKKKKKK",
    "..KKK......KKK..",
};

constexpr std::array<const char*, 32> kIcon32{
    ".......sG..............sG.......",
    ".......GG..............GG.......",
    ".........K............K.........",
    "..........K..........K..........",
    "...........KK......KK...........",
    ".............K....K.............",
    "............KKKKKKKK............",
    "............KGGGGGGK............",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.",
    ".KwwwwwwwwwwwwwwwwwwwwwwwwwwwwK.",
    ".KwGGGGGGGGGGGGGGGGGGGGssssssGK.",
    ".KwGKKKKKKKKKKKKKKKKKKKssssssGK.",
    ".KwGKbbbbbbbbbbbbbbbbbKssKKssGK.",
    ".KwGKbbbbwwbbbbbyyybbbKsKwGKsGK.",
    ".KwGKbbwwwwwwbbyyyyybbKsKGGKsGK.",
    ".KwGKbbbbbbbbbbyyyyybbKssKKssGK.",
    ".KwGKbbbbbbbbbbyyyyybbKssssssGK.",
    ".KwGKbbbbbbbbbbbyyybbbKssKKssGK.",
    ".KwGKbbbbbbbbblllllbbbKsKwGKsGK.",
    ".KwGKbbbbbbbblggggglbbKsKGGKsGK.",
    ".KwGKbbbbbbblgggggggllKssKKssGK.",
    ".KwGKlbbbbllggggggggggKssssssGK.",
    ".KwGKgllllggggggggggggKsGGGGsGK.",
    ".KwGKgggggggggggggggggKssssssGK.",
    ".KwGKgggggggggggggggggKsGGGGsGK.",
    ".KwGKKKKKKKKKKKKKKKKKKKssssssGK.",
    ".KsGGGGGGGGGGGGGGGGGGGGGGGGGGGK.",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.",
    "....KGGGK..............KGGGK....",
    "....KKKKK..............KKKKK....",
    "................................",
    "................................",
};
// clang-format on

int paletteIndex(char letter) {
    for (std::size_t i = 0; i < kPalette.size(); ++i)
        if (kPalette[i].letter == letter)
            return int(i);
    throw std::invalid_argument("unknown colour letter in the icon");
}

void appendLe16(QByteArray& out, int value) {
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(bytes, 2);
}

void appendLe32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

/// One icon image as the .ico file stores it: a bitmap header with doubled height, the 16-entry colour table, the
/// 4-bit colour rows and the 1-bit see-through mask, both bottom-up and padded to 4 bytes.
template <std::size_t Side>
QByteArray iconImage(const std::array<const char*, Side>& rows) {
    const int side = int(Side);
    const int colourStride = ((side * 4 + 31) / 32) * 4;
    const int maskStride = ((side + 31) / 32) * 4;
    QByteArray out;
    appendLe32(out, 40);
    appendLe32(out, quint32(side));
    appendLe32(out, quint32(side * 2));
    appendLe16(out, 1);
    appendLe16(out, 4);
    appendLe32(out, 0);
    appendLe32(out, quint32((colourStride + maskStride) * side));
    appendLe32(out, 0);
    appendLe32(out, 0);
    appendLe32(out, 16);
    appendLe32(out, 0);
    for (const PaletteEntry& entry : kPalette) {
        const char bgra[4] = {char(qBlue(entry.colour)), char(qGreen(entry.colour)), char(qRed(entry.colour)), 0};
        out.append(bgra, 4);
    }
    for (int y = side - 1; y >= 0; --y) {
        QByteArray line(colourStride, '\0');
        for (int x = 0; x < side; ++x) {
            const char letter = rows[std::size_t(y)][x];
            const int index = letter == '.' ? 0 : paletteIndex(letter);
            line[x / 2] = char(line[x / 2] | (x % 2 == 0 ? index << 4 : index));
        }
        out.append(line);
    }
    for (int y = side - 1; y >= 0; --y) {
        QByteArray line(maskStride, '\0');
        for (int x = 0; x < side; ++x)
            if (rows[std::size_t(y)][x] == '.')
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
        out.append(line);
    }
    return out;
}

} // namespace

QByteArray iconFile() {
    const QByteArray small = iconImage(kIcon16);
    const QByteArray large = iconImage(kIcon32);
    QByteArray out;
    appendLe16(out, 0); // reserved
    appendLe16(out, 1); // an icon, not a cursor
    appendLe16(out, 2);
    int offset = 6 + 2 * 16;
    auto appendEntry = [&](int side, const QByteArray& image) {
        out.append(char(side));
        out.append(char(side));
        out.append(char(16)); // colours
        out.append(char(0));
        appendLe16(out, 1); // planes
        appendLe16(out, 4); // bits per pixel
        appendLe32(out, quint32(image.size()));
        appendLe32(out, quint32(offset));
        offset += int(image.size());
    };
    appendEntry(16, small);
    appendEntry(32, large);
    out.append(small);
    out.append(large);
    return out;
}

} // namespace tellura::artwork
