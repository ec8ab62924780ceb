#pragma once

// Sprites as the object tool exports them, for the tests that need one on disk.

#include "Catalogue.h"
#include "SkewPicBox.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <cmath>

namespace tellura::testing {

// An 8-bit, RLE-compressed, bottom-up bitmap, as the object tool exports its sprites. Palette entry 0 is the
// see-through yellow.
inline QByteArray rle8Bitmap(const QImage& indexed) {
    QByteArray pixels;
    for (int y = indexed.height() - 1; y >= 0; --y) {
        const uchar* row = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width();) {
            int run = 1;
            while (x + run < indexed.width() && run < 255 && row[x + run] == row[x])
                ++run;
            pixels.append(char(run)).append(char(row[x]));
            x += run;
        }
        pixels.append('\0').append('\0'); // end of line
    }
    pixels.append('\0').append('\1'); // end of bitmap

    QByteArray file;
    const auto put16 = [&file](int v) { file.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    const auto put32 = [&](int v) {
        put16(v & 0xffff);
        put16((v >> 16) & 0xffff);
    };
    const int offset = 14 + 40 + 256 * 4;
    file.append("BM");
    put32(offset + int(pixels.size()));
    put32(0);
    put32(offset);
    put32(40);
    put32(indexed.width());
    put32(indexed.height());
    put16(1);
    put16(8);
    put32(1); // BI_RLE8
    put32(int(pixels.size()));
    put32(2835);
    put32(2835);
    put32(256);
    put32(0);
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        file.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    return file + pixels;
}

// A sprite of the user's own: yellow all over, with a dark-blue television whose screen is green.
inline QImage ownSprite(QSize size = kSpriteSize) {
    QImage sprite(size, QImage::Format_Indexed8);
    sprite.setColorTable({qRgb(255, 255, 0), qRgb(0, 0, 128), qRgb(0, 160, 0)});
    sprite.fill(0);
    for (int y = 100; y < 340 && y < size.height(); ++y) {
        for (int x = 10; x < 126; ++x)
            sprite.setPixel(x, y, y > 140 && y < 300 && x > 20 && x < 116 ? 2 : 1);
    }
    return sprite;
}

// Where SkewPicBox puts source pixel (x, y) of the screen image on a canvas: column dx + x, row dy + y - x tan 27°,
// to the nearest row.
inline QPoint landing(const TileConfig& tile, int x, int y) {
    const double slope = skewSlope(kSkewAngle);
    return {tile.destinationX + x, int(std::floor(double(float(y - x * slope + tile.destinationY)) + 0.5))};
}

} // namespace tellura::testing
