// The television as the game draws it: see-through yellow hidden, two-tile sets joined at their seam, and the three
// zooms side by side.

#include "Preview.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace tellura {

namespace {

// Gap in pixels left of, between and right of the zoom pictures, and above and below the tallest
// one.
constexpr int kMargin = 12;

// A pixel counts as see-through only when its colour equals kSeeThroughYellow under that type's
// comparison.
bool isSeeThrough(QRgb pixel) {
    return fromQRgb(pixel) == kSeeThroughYellow;
}

} // namespace

// A pixel is hidden when it is see-through in `drawn` or at the same place in `base`. Where `base`
// is smaller, or null, only `drawn` decides. The result has the size of `drawn`.
QImage maskedSprite(const QImage& drawn, const QImage& base) {
    const QImage shown = drawn.convertToFormat(QImage::Format_ARGB32);
    const QImage mask = base.isNull() ? shown : base.convertToFormat(QImage::Format_ARGB32);
    QImage out(shown.size(), QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* template_ = y < mask.height() ? reinterpret_cast<const QRgb*>(mask.constScanLine(y)) : nullptr;
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            const bool hidden = isSeeThrough(in[x]) || (template_ && x < mask.width() && isSeeThrough(template_[x]));
            // Hidden pixels become fully transparent; shown ones are forced opaque, so any alpha
            // in `drawn` is dropped.
            row[x] = hidden ? 0u : (in[x] | 0xff000000);
        }
    }
    return out;
}

// Each output pixel is the rounded mean of the shown pixels in its factor × factor block, or
// transparent when none is shown. The size divides down, so leftover edge rows and columns are
// dropped. Example, factor 2, with reds 10 and 15 shown and two hidden: (25 + 1) / 2 = 13.
QImage reduceSprite(const QImage& masked, int factor) {
    const QImage in = masked.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.width() / factor, in.height() / factor, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int red = 0, green = 0, blue = 0, shown = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const auto* source = reinterpret_cast<const QRgb*>(in.constScanLine(y * factor + dy));
                for (int dx = 0; dx < factor; ++dx) {
                    const QRgb pixel = source[x * factor + dx];
                    // Hidden pixels are left out of the mean, so the yellow never tints a sprite's
                    // edge.
                    if (qAlpha(pixel) == 0)
                        continue;
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                    ++shown;
                }
            }
            row[x] = shown == 0
                         ? 0u
                         : qRgb((red + shown / 2) / shown, (green + shown / 2) / shown, (blue + shown / 2) / shown);
        }
    }
    return out;
}

// Where the right tile's corner sits relative to the left one's, in full-size pixels. For example,
// left at (40, 10) and right at (8, 26) gives (32, -16). If either tile is missing, the result is
// (0, 0).
QPoint rightTileOffset(const EditorConfig& config) {
    const TileConfig* left = config.tile(TileSide::Left);
    const TileConfig* right = config.tile(TileSide::Right);
    if (!left || !right)
        return {};
    return {left->destinationX - right->destinationX, left->destinationY - right->destinationY};
}

QImage joinTiles(const EditorConfig& config, std::span<const TileSprite> tiles, int factor) {
    // Each tile's top-left corner in the joined picture, before moving everything to non-negative coordinates.
    const QPoint offset = rightTileOffset(config);
    // The full-size offset shrinks with the zoom: (32, -16) at factor 2 becomes (16, -8).
    const QPoint rightCorner(qRound(double(offset.x()) / factor), qRound(double(offset.y()) / factor));
    QRect bounds;
    std::vector<QPoint> corners;
    for (const TileSprite& tile : tiles) {
        const QPoint corner = tile.side == TileSide::Right ? rightCorner : QPoint();
        corners.push_back(corner);
        // The union also holds negative corners. Subtracting its top-left below moves them into
        // the picture: with a right corner at y = -8, the left tile is drawn at y = 8.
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
    // The key is false for the left tile and true for the right, so left tiles come first. The
    // stable sort keeps the order among tiles of the same side.
    std::ranges::stable_sort(ordered, {}, [](const TileSprite& t) { return t.side == TileSide::Right; });

    std::vector<QImage> zooms;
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

    // Widths 64 and 32 give 12 + 64 + 12 + 32 + 12 = 132.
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
        // Bottom-aligns each zoom: with a tallest height of 100, a 50-high zoom starts at y = 12 +
        // 50 = 62.
        painter.drawImage(x, kMargin + height - zoom.height(), zoom);
        x += zoom.width() + kMargin;
    }
    painter.end();
    return preview;
}

} // namespace tellura
