// The program's icon: a little television showing a sunny landscape. At 16 and 32 pixels it is drawn pixel by pixel in
// the classic 16-colour palette, which every system shows unchanged; from 24 pixels up the same television is drawn
// smoothly, with see-through edges. iconFile() packs the sizes Windows asks for into one .ico file (the 256-pixel
// image as a PNG, as Windows stores it); iconPng() gives the sizes of the desktop's icon theme.
#include "Artwork.h"
#include "SmoothCanvas.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <array>
#include <cmath>
#include <stdexcept>
#include <tuple>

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

/// The bitmap header of an icon image: its height counts the colour rows and the see-through mask below them.
QByteArray iconImageHeader(int side, int bitsPerPixel, int imageBytes, int colours) {
    QByteArray out;
    appendLe32(out, 40);
    appendLe32(out, quint32(side));
    appendLe32(out, quint32(side * 2));
    appendLe16(out, 1);
    appendLe16(out, quint16(bitsPerPixel));
    appendLe32(out, 0);
    appendLe32(out, quint32(imageBytes));
    appendLe32(out, 0);
    appendLe32(out, 0);
    appendLe32(out, quint32(colours));
    appendLe32(out, 0);
    return out;
}

/// One icon image as the .ico file stores it: a bitmap header with doubled height, the 16-entry colour table, the
/// 4-bit colour rows and the 1-bit see-through mask, both bottom-up and padded to 4 bytes.
template <std::size_t Side>
QByteArray iconImage(const std::array<const char*, Side>& rows) {
    const int side = int(Side);
    const int colourStride = ((side * 4 + 31) / 32) * 4;
    const int maskStride = ((side + 31) / 32) * 4;
    QByteArray out = iconImageHeader(side, 4, (colourStride + maskStride) * side, 16);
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

/// A 32-bit icon image: the bitmap header with doubled height, the BGRA rows and the 1-bit mask, bottom-up.
QByteArray iconImage32(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int side = image.width();
    const int maskStride = ((side + 31) / 32) * 4;
    QByteArray out = iconImageHeader(side, 32, (side * 4 + maskStride) * side, 0);
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) {
            const QRgb p = image.pixel(x, y);
            const char bgra[4] = {char(qBlue(p)), char(qGreen(p)), char(qRed(p)), char(qAlpha(p))};
            out.append(bgra, 4);
        }
    }
    for (int y = side - 1; y >= 0; --y) {
        QByteArray line(maskStride, '\0');
        for (int x = 0; x < side; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
        out.append(line);
    }
    return out;
}

template <std::size_t Side>
QImage pixelArt(const std::array<const char*, Side>& rows) {
    const int side = int(Side);
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const char letter = rows[std::size_t(y)][x];
            image.setPixel(x, y,
                           letter == '.' ? qRgba(0, 0, 0, 0) : kPalette[std::size_t(paletteIndex(letter))].colour);
        }
    }
    return image;
}

QGradientStops stops(std::initializer_list<std::pair<double, QColor>> list) {
    QGradientStops out;
    for (const auto& [at, colour] : list)
        out.append({at, colour});
    return out;
}

/// A bar of `width` from `from` to `to`, for the antennas.
QPainterPath bar(QPointF from, QPointF to, double width) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF n(-d.y() / length * width / 2, d.x() / length * width / 2);
    return polygon({from + n, to + n, to - n, from - n});
}

} // namespace

void drawIconTelevision(SmoothCanvas& canvas, const QTransform& toPixels) {
    auto fill = [&](const QPainterPath& path, const auto& paint) { canvas.fill(path, toPixels, paint); };

    // Antennas on their base.
    const QColor chrome(176, 180, 190);
    fill(bar({128, 56}, {64, 10}, 9), QColor(40, 40, 46));
    fill(bar({128, 56}, {192, 10}, 9), QColor(40, 40, 46));
    fill(bar({128, 56}, {64, 10}, 4.5), chrome);
    fill(bar({128, 56}, {192, 10}, 4.5), chrome);
    fill(ellipse({64, 10}, 9, 9), QColor(40, 40, 46));
    fill(ellipse({192, 10}, 9, 9), QColor(40, 40, 46));
    fill(ellipse({64, 10}, 6, 6), chrome);
    fill(ellipse({192, 10}, 6, 6), chrome);
    fill(roundedRect(QRectF(94, 46, 68, 24), 10), QColor(40, 40, 46));
    fill(roundedRect(QRectF(99, 51, 58, 16), 7),
         linearGradient({0, 51}, {0, 67}, stops({{0, QColor(200, 202, 210)}, {1, QColor(120, 122, 130)}})));

    // Feet, then the cabinet: a dark rim around a silver body, lit from above.
    fill(roundedRect(QRectF(30, 200, 44, 36), 8), QColor(40, 40, 46));
    fill(roundedRect(QRectF(182, 200, 44, 36), 8), QColor(40, 40, 46));
    fill(roundedRect(QRectF(36, 206, 32, 24), 5), QColor(120, 122, 130));
    fill(roundedRect(QRectF(188, 206, 32, 24), 5), QColor(120, 122, 130));
    fill(roundedRect(QRectF(6, 62, 244, 160), 22), QColor(30, 30, 36));
    fill(roundedRect(QRectF(13, 69, 230, 146), 16),
         linearGradient({0, 69}, {0, 215},
                        stops({{0, QColor(250, 250, 252)}, {0.5, QColor(204, 206, 214)}, {1, QColor(140, 142, 152)}})));

    // The screen: dark bezel, then a sky over green hills with the sun and a cloud, behind curved glass.
    const QRectF glass(38, 92, 136, 104);
    fill(roundedRect(glass.adjusted(-9, -9, 9, 9), 18), QColor(30, 30, 36));
    const QPainterPath screen = roundedRect(glass, 12);
    fill(screen, linearGradient({0, glass.top()}, {0, glass.bottom()},
                                stops({{0, QColor(30, 80, 200)}, {0.7, QColor(120, 180, 255)}})));
    fill(ellipse({138, 124}, 24, 24),
         radialGradient({138, 124}, 24, stops({{0, QColor(255, 255, 200, 120)}, {1, QColor(255, 255, 0, 0)}})));
    fill(ellipse({138, 124}, 15, 15),
         radialGradient({134, 120}, 16, stops({{0, QColor(255, 255, 170)}, {1, QColor(255, 210, 0)}})));
    for (auto [x, y, r] : {std::tuple{70.0, 118.0, 11.0}, {84.0, 112.0, 13.0}, {98.0, 119.0, 10.0}})
        fill(ellipse({x, y}, r, r * 0.8), QColor(255, 255, 255));
    QPainterPath farHill;
    farHill.moveTo(glass.left(), 168);
    farHill.cubicTo(90, 140, 130, 138, 180, 160);
    farHill.lineTo(glass.right(), glass.bottom());
    farHill.lineTo(glass.left(), glass.bottom());
    farHill.closeSubpath();
    fill(farHill.intersected(screen), QColor(70, 200, 70));
    QPainterPath nearHill;
    nearHill.moveTo(glass.left(), 184);
    nearHill.cubicTo(80, 170, 110, 150, 180, 158);
    nearHill.lineTo(glass.right(), glass.bottom());
    nearHill.lineTo(glass.left(), glass.bottom());
    nearHill.closeSubpath();
    fill(nearHill.intersected(screen),
         linearGradient({0, 150}, {0, glass.bottom()}, stops({{0, QColor(40, 160, 50)}, {1, QColor(20, 110, 40)}})));
    fill(polygon({{glass.left(), glass.top()}, {glass.left() + 60, glass.top()}, {glass.left(), glass.top() + 50}})
             .intersected(screen),
         QColor(255, 255, 255, 46));

    // The control panel: two knobs and the speaker grille.
    for (double y : {110.0, 148.0}) {
        fill(ellipse({212, y + 2}, 15, 15), QColor(30, 30, 36));
        fill(ellipse({212, y}, 12, 12),
             radialGradient({207, y - 5}, 16, stops({{0, QColor(250, 250, 252)}, {1, QColor(110, 112, 122)}})));
        fill(bar({212, y}, {212, y - 10}, 3.5), QColor(30, 30, 36));
    }
    for (int i = 0; i < 4; ++i)
        fill(roundedRect(QRectF(194, 170 + i * 9, 36, 4.5), 2.2), QColor(60, 62, 70));
}

namespace {

/// The smooth television at `side` pixels, on a see-through background.
QImage smoothIcon(int side) {
    SmoothCanvas canvas(side, side, QColor(0, 0, 0, 0), side < 64 ? 8 : 4);
    drawIconTelevision(canvas, QTransform::fromScale(side / 256.0, side / 256.0));
    return canvas.imageWithAlpha();
}

QImage iconPicture(int side) {
    if (side == 16)
        return pixelArt(kIcon16);
    if (side == 32)
        return pixelArt(kIcon32);
    return smoothIcon(side);
}

QByteArray pngFile(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw std::runtime_error("cannot encode the icon as PNG");
    return buffer.data();
}

} // namespace

QByteArray iconPng(int side) {
    return pngFile(iconPicture(side));
}

QByteArray iconFile() {
    struct Entry {
        int side;
        int colours;
        int bitsPerPixel;
        QByteArray data;
    };
    const std::array entries{
        Entry{16, 16, 4, iconImage(kIcon16)}, Entry{24, 0, 32, iconImage32(smoothIcon(24))},
        Entry{32, 16, 4, iconImage(kIcon32)}, Entry{48, 0, 32, iconImage32(smoothIcon(48))},
        Entry{256, 0, 32, iconPng(256)}, // Windows reads its largest image as a PNG
    };
    QByteArray out;
    appendLe16(out, 0); // reserved
    appendLe16(out, 1); // an icon, not a cursor
    appendLe16(out, int(entries.size()));
    int offset = 6 + int(entries.size()) * 16;
    for (const Entry& entry : entries) {
        out.append(char(entry.side & 0xff)); // 0 stands for 256
        out.append(char(entry.side & 0xff));
        out.append(char(entry.colours));
        out.append(char(0));
        appendLe16(out, 1); // planes
        appendLe16(out, entry.bitsPerPixel);
        appendLe32(out, quint32(entry.data.size()));
        appendLe32(out, quint32(offset));
        offset += int(entry.data.size());
    }
    for (const Entry& entry : entries)
        out.append(entry.data);
    return out;
}

} // namespace tellura::artwork
