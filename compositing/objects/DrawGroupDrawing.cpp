#include "DrawGroupDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tellura {

using namespace game;

namespace {

/// The most layers a drawing keeps apart (its per-pixel index is 16 bits); a draw group of the game has at most a dozen
/// entries per image.
constexpr std::size_t kMaxLayers = std::numeric_limits<quint16>::max();
/// The largest drawing made: 16 Mi pixels, far beyond any object (the picnic set's nine tiles take 392 × 512) and
/// small enough that a file naming tiles 255 rows apart cannot ask for gigabytes.
constexpr qint64 kMaxDrawingPixels = qint64(1) << 24;
/// The farthest a sprite entry may lie from its tile's anchor and still be drawn: past it, no pixel of its frame can
/// reach a drawing of kMaxDrawingPixels (the game's draw groups stay within a thousand pixels).
constexpr qint32 kFarthestOffset = 1 << 24;

struct PlacedFrame {
    DrawnLayer layer;
    const SpriteFrame* frame = nullptr;
    const Palette* palette = nullptr;
    int depthOffset = 0;
};

/// Lays one pixel of straight colour (r, g, b) and 8-bit alpha `a` at `depth` on the drawing's pixel `i`.
inline void layPixel(uchar* rgba, qint16& depthAt, quint16& layerAt, const Palette::Colour& colour, int a, int depth,
                     quint16 layer) {
    if (layerAt == 0 || depth <= depthAt) {
        // Nearer (or as near, and later): over what is there.
        if (a == 255 || layerAt == 0) {
            rgba[0] = colour.r;
            rgba[1] = colour.g;
            rgba[2] = colour.b;
            rgba[3] = uchar(a);
        } else {
            const double front = a / 255.0, back = rgba[3] / 255.0 * (1 - front);
            const double out = front + back;
            rgba[0] = uchar(std::lround((colour.r * front + rgba[0] * back) / out));
            rgba[1] = uchar(std::lround((colour.g * front + rgba[1] * back) / out));
            rgba[2] = uchar(std::lround((colour.b * front + rgba[2] * back) / out));
            rgba[3] = uchar(std::lround(out * 255));
        }
        depthAt = qint16(depth);
        layerAt = layer;
        return;
    }
    if (rgba[3] == 255)
        return;
    // Farther than a partly transparent pixel: under it.
    const double front = rgba[3] / 255.0, back = a / 255.0 * (1 - front);
    const double out = front + back;
    rgba[0] = uchar(std::lround((rgba[0] * front + colour.r * back) / out));
    rgba[1] = uchar(std::lround((rgba[1] * front + colour.g * back) / out));
    rgba[2] = uchar(std::lround((rgba[2] * front + colour.b * back) / out));
    rgba[3] = uchar(std::lround(out * 255));
}

void drawFrame(Drawing& drawing, const PlacedFrame& placed, quint16 layer) {
    const SpriteFrame& frame = *placed.frame;
    const QRect& rect = placed.layer.rect;
    const QRect visible = rect.intersected(QRect(QPoint(0, 0), drawing.size()));
    if (visible.isEmpty())
        return;
    const int width = drawing.picture.width();
    const bool mirrored = placed.layer.mirrored;
    const int transparent = frame.transparentIndex;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int fy = y - rect.top();
        uchar* line = drawing.picture.scanLine(y);
        for (int x = visible.left(); x <= visible.right(); ++x) {
            const int fx = mirrored ? rect.right() - x : x - rect.left();
            const std::size_t i = frame.index(fx, fy);
            if (!frame.drawn[i] || frame.colour[i] == transparent || frame.alpha[i] == 0)
                continue;
            const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
            layPixel(line + 4 * x, drawing.depth[at], drawing.layerAt[at], placed.palette->colours[frame.colour[i]],
                     alphaByte(frame.alpha[i]), frame.depth[i] + placed.depthOffset, layer);
        }
    }
}

} // namespace

PixelSource Drawing::sourceAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return {};
    const quint16 index = layerAt[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)];
    if (index == 0)
        return {};
    const DrawnLayer& layer = layers[index - 1];
    const int fx = layer.mirrored ? layer.rect.right() - x : x - layer.rect.left();
    return PixelSource{layer.tile, layer.entry, layer.spriteId, layer.frame, QPoint(fx, y - layer.rect.top())};
}

Drawing drawDrawGroup(SpriteLibrary& sprites, const DrawGroup& group, int view, int zoom, HiddenSprites hidden) {
    TileToDraw tile;
    tile.drawGroup = &group;
    tile.hidden = hidden;
    return drawTiles(sprites, {tile}, view, zoom);
}

Drawing drawTiles(SpriteLibrary& sprites, const std::vector<TileToDraw>& tiles, int view, int zoom) {
    Drawing drawing;
    drawing.zoom = zoom;
    const QSize canvasSize = tileCanvasSize(zoom);
    const QPoint anchor = tileAnchor(zoom);

    // Where everything lies, with the first tile's anchor at (0, 0).
    QRect bounds;
    std::vector<PlacedFrame> placed;
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const TileToDraw& tile = tiles[t];
        DrawnTile drawn = tile.tile;
        drawn.canvas = tile.anchorOffset - anchor;
        bounds = bounds.united(QRect(drawn.canvas, canvasSize));
        drawing.tiles.push_back(drawn);
        const DrawGroup::Image* image =
            tile.drawGroup ? tile.drawGroup->image(drawGroupDirection(view), drawGroupZoom(zoom)) : nullptr;
        if (!image)
            continue;
        for (std::size_t e = 0; e < image->sprites.size() && placed.size() < kMaxLayers; ++e) {
            const DrawGroup::SpriteRef& entry = image->sprites[e];
            if (tile.hidden.hides(entry.spriteId) || entry.x < -kFarthestOffset || entry.x > kFarthestOffset ||
                entry.y < -kFarthestOffset || entry.y > kFarthestOffset)
                continue;
            const Sprite* sprite = sprites.sprite(entry.spriteId);
            if (!sprite || entry.frame >= sprite->frames.size())
                continue;
            const SpriteFrame& frame = sprite->frames[entry.frame];
            if (frame.width == 0 || frame.height == 0)
                continue;
            PlacedFrame frameAt;
            frameAt.layer =
                DrawnLayer{int(t),
                           int(e),
                           entry.spriteId,
                           entry.frame,
                           entry.mirrored(),
                           QRect(tile.anchorOffset.x() + entry.x, tile.anchorOffset.y() + entry.y - frame.height,
                                 frame.width, frame.height)};
            frameAt.frame = &frame;
            frameAt.palette = &sprites.paletteOf(*sprite);
            frameAt.depthOffset = tile.tile.depthOffset;
            placed.push_back(frameAt);
        }
    }
    if (qint64(bounds.width()) * bounds.height() > kMaxDrawingPixels)
        throw GameFileError(sprites.file().parts().at(sprites.part()).iff.file(),
                            QStringLiteral("its tiles lie too far apart to be drawn"));

    // Farther tiles first, so that a partly transparent pixel of a nearer one lies over what is behind it.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlacedFrame& a, const PlacedFrame& b) { return a.depthOffset > b.depthOffset; });

    // Everything moved so that the drawing starts at (0, 0); frames outside every canvas are cut off.
    const QPoint shift = -bounds.topLeft();
    for (DrawnTile& tile : drawing.tiles)
        tile.canvas += shift;
    drawing.picture = QImage(bounds.size(), QImage::Format_RGBA8888);
    drawing.picture.fill(Qt::transparent);
    const std::size_t pixels = std::size_t(bounds.width()) * std::size_t(bounds.height());
    // kNoDepth is two equal bytes so that a memset lays it: filling the 16-bit values one by one made drawing the
    // picnic set's every draw group take 50 % longer (tellura_bench_objectdrawing, draw/ and whole/).
    drawing.depth.resize(pixels);
    std::memset(drawing.depth.data(), 0x7F, pixels * sizeof(qint16));
    drawing.layerAt.assign(pixels, 0);
    drawing.layers.reserve(placed.size());
    for (PlacedFrame& frame : placed) {
        frame.layer.rect.translate(shift);
        drawing.layers.push_back(frame.layer);
        drawFrame(drawing, frame, quint16(drawing.layers.size()));
    }
    return drawing;
}

} // namespace tellura
