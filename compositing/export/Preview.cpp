// The television as the game draws it: see-through yellow hidden, two-tile sets joined at their seam, and the three
// zooms side by side.

#include "Preview.h"

#include "NativeNames.h"
#include "PictureFiles.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace tellura {

namespace {

// Pixels of the floor around the preview and between neighbouring zooms.
constexpr int kMargin = 12;

/// The sprite hidden wherever the drawn sprite or its base is `key`.
QImage maskedBy(const QImage& drawn, const QImage& base, Colour key) {
    const QImage shown = drawn.convertToFormat(QImage::Format_ARGB32);
    // Without a base the drawn sprite is its own mask, so only its own key pixels are hidden;
    // pixels beyond the base's size are tested against the drawn sprite alone.
    const QImage mask = base.isNull() ? shown : base.convertToFormat(QImage::Format_ARGB32);
    QImage out(shown.size(), QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* template_ = y < mask.height() ? reinterpret_cast<const QRgb*>(mask.constScanLine(y)) : nullptr;
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            const bool hidden =
                fromQRgb(in[x]) == key || (template_ && x < mask.width() && fromQRgb(template_[x]) == key);
            // Hidden pixels become fully transparent 0, and shown ones get their alpha forced to
            // opaque, so any partial alpha in the drawn picture is dropped.
            row[x] = hidden ? 0u : (in[x] | 0xff000000);
        }
    }
    return out;
}

/// The zooms side by side, bottom-aligned, on the neutral floor.
QImage onTheFloor(const std::vector<QImage>& zooms) {
    // The width is one margin plus each zoom and the margin after it: zooms 128, 64 and 32 wide
    // give 12 + 140 + 76 + 44 = 272. Each zoom's bottom sits one margin above the floor's bottom
    // edge.
    int width = kMargin, height = 0;
    for (const QImage& zoom : zooms) {
        width += zoom.width() + kMargin;
        height = std::max(height, zoom.height());
    }
    QImage preview(width, height + 2 * kMargin, QImage::Format_RGB32);
    preview.fill(kPreviewFloor);
    QPainter painter(&preview);
    int x = kMargin;
    for (const QImage& zoom : zooms) {
        painter.drawImage(x, kMargin + height - zoom.height(), zoom);
        x += zoom.width() + kMargin;
    }
    painter.end();
    return preview;
}

} // namespace

QImage maskedSprite(const QImage& drawn, const QImage& base) {
    return maskedBy(drawn, base, kSeeThroughYellow);
}

QImage reduceSprite(const QImage& masked, int factor) {
    const QImage in = masked.convertToFormat(QImage::Format_ARGB32);
    // Integer division drops leftover rows and columns: 130 pixels reduced by 4 give 32.
    QImage out(in.width() / factor, in.height() / factor, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int red = 0, green = 0, blue = 0, shown = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const auto* source = reinterpret_cast<const QRgb*>(in.constScanLine(y * factor + dy));
                for (int dx = 0; dx < factor; ++dx) {
                    const QRgb pixel = source[x * factor + dx];
                    if (qAlpha(pixel) == 0)
                        continue;
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                    ++shown;
                }
            }
            // The average rounds to nearest: shown reds 100 and 101 give (201 + 1) / 2 = 101.
            // Transparent pixels are left out of the sum, and a block with none shown stays
            // transparent.
            row[x] = shown == 0
                         ? 0u
                         : qRgb((red + shown / 2) / shown, (green + shown / 2) / shown, (blue + shown / 2) / shown);
        }
    }
    return out;
}

QPoint rightTileOffset(const EditorConfig& config) {
    const TileConfig* left = config.tile(TileSide::Left);
    const TileConfig* right = config.tile(TileSide::Right);
    // Without both a left and a right tile the offset is (0, 0); a left destination of (100, 50)
    // and a right one of (36, 82) give (64, −32).
    if (!left || !right)
        return {};
    return {left->destinationX - right->destinationX, left->destinationY - right->destinationY};
}

QImage joinTiles(const EditorConfig& config, std::span<const TileSprite> tiles, int factor) {
    // Each tile's top-left corner in the joined picture, before moving everything to non-negative coordinates.
    const QPoint offset = rightTileOffset(config);
    // The large-zoom offset is scaled and rounded: (64, −32) reduced by 2 gives (32, −16). Drawing
    // each tile relative to the bounds' top-left then shifts the whole picture down by 16 so no
    // coordinate is negative.
    const QPoint rightCorner(qRound(double(offset.x()) / factor), qRound(double(offset.y()) / factor));
    QRect bounds;
    std::vector<QPoint> corners;
    for (const TileSprite& tile : tiles) {
        const QPoint corner = tile.side == TileSide::Right ? rightCorner : QPoint();
        corners.push_back(corner);
        bounds |= QRect(corner, tile.drawn.size());
    }
    QImage joined(bounds.size(), QImage::Format_ARGB32);
    joined.fill(Qt::transparent);
    QPainter painter(&joined);
    // The left tile first: the game draws the tiles from back to front, and the right one is nearer the viewer.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        painter.drawImage(corners[i] - bounds.topLeft(), tiles[i].drawn);
    painter.end();
    return joined;
}

QImage previewPicture(const EditorConfig& config, std::span<const TileSprite> tiles) {
    std::vector<TileSprite> ordered(tiles.begin(), tiles.end());
    // A stable sort on "is right" puts left and single tiles first and the right one last, keeping
    // their order otherwise, so joinTiles draws the right tile over the left.
    std::ranges::stable_sort(ordered, {}, [](const TileSprite& t) { return t.side == TileSide::Right; });

    std::vector<QImage> zooms;
    // The large zoom is masked as drawn; each smaller zoom uses the tile's own frame at index zoom
    // − 1 when it has one, and otherwise reduces the masked large sprite.
    for (int zoom = 0; zoom < kZoomCount; ++zoom) {
        std::vector<TileSprite> shown;
        for (const TileSprite& tile : ordered) {
            QImage frame;
            if (zoom == 0)
                frame = maskedSprite(tile.drawn, tile.base);
            else if (const QImage& own = tile.smallerDrawn[std::size_t(zoom - 1)]; !own.isNull())
                frame = maskedSprite(own, tile.smallerBase[std::size_t(zoom - 1)]);
            else
                frame = reduceSprite(maskedSprite(tile.drawn, tile.base), zoomFactor(zoom));
            shown.emplace_back(tile.side, frame);
        }
        zooms.push_back(joinTiles(config, shown, zoomFactor(zoom)));
    }
    return onTheFloor(zooms);
}

QRgb seeThroughColour(const QString& path, int paletteIndex) {
    const QRgb yellow = toQRgb(kSeeThroughYellow);
    const OpenablePath openable(path);
    QFile file(openable.path());
    if (paletteIndex < 0 || paletteIndex > 255 || openable.path().isEmpty() || !file.open(QIODevice::ReadOnly))
        return yellow;
    // The file header (14 bytes), the largest info header (124) and a colour table of 256 entries of 4 bytes.
    const QByteArray head = file.read(14 + 124 + 256 * 4);
    const auto bytes = reinterpret_cast<const uchar*>(head.constData());
    const auto at16 = [&](qsizetype offset) {
        return offset + 2 <= head.size() ? qFromLittleEndian<quint16>(bytes + offset) : 0u;
    };
    const auto at32 = [&](qsizetype offset) {
        return offset + 4 <= head.size() ? qFromLittleEndian<quint32>(bytes + offset) : 0u;
    };
    if (head.size() < 26 || !head.startsWith("BM"))
        return yellow;
    const quint32 infoSize = at32(14);
    // The info header starts at byte 14, and its size tells the layouts apart: the bit count is at
    // 24 in the 12-byte header and at 28 in the others.
    const bool core = infoSize == 12; // the OS/2 header: 16-bit sizes, entries of 3 bytes
    if (!core && infoSize < 40)
        return yellow;
    const unsigned bits = core ? at16(24) : at16(28);
    if (bits == 0 || bits > 8)
        return yellow;
    const quint32 used = core ? 0 : at32(46);
    // The count of used colours is at byte 46; when it is 0 or more than the bit depth allows, the
    // table holds 2^bits entries.
    const quint32 entries = used == 0 || used > (1u << bits) ? (1u << bits) : used;
    const qsizetype entrySize = core ? 3 : 4;
    // The colour table follows the info header: a 40-byte header with index 5 and 4-byte entries
    // puts the entry at 14 + 40 + 20 = 74.
    const qsizetype entry = 14 + qsizetype(infoSize) + paletteIndex * entrySize;
    if (quint32(paletteIndex) >= entries || entry + 3 > head.size())
        return yellow;
    // Entries are stored blue, green, red, hence the reversed byte order.
    return qRgb(bytes[entry + 2], bytes[entry + 1], bytes[entry]);
}

QImage previewFrames(std::span<const PreviewFrame> frames) {
    std::vector<QImage> zooms;
    QImage large;
    // At most three frames are shown. Smaller frames are reduced from the large one after it has
    // been masked with its own see-through colour; without a large frame, a null smaller frame
    // adds nothing either.
    for (std::size_t zoom = 0; zoom < frames.size() && zoom < std::size_t(kZoomCount); ++zoom) {
        const PreviewFrame& frame = frames[zoom];
        if (!frame.drawn.isNull()) {
            zooms.push_back(maskedBy(frame.drawn, frame.base, fromQRgb(frame.seeThrough)));
            if (zoom == 0)
                large = zooms.back();
        } else if (zoom > 0 && !large.isNull()) {
            zooms.push_back(reduceSprite(large, zoomFactor(int(zoom))));
        }
    }
    return onTheFloor(zooms);
}

} // namespace tellura
