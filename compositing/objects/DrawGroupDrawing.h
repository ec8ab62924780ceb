#pragma once

#include "DrawGroup.h"
#include "SpriteLibrary.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

namespace tellura {

// How the game draws a draw group, measured on its objects.
//
// A draw group image is drawn on a tile's canvas: 136 × 384 at the large zoom, 68 × 192 at the medium and 34 × 96
// at the small one, whose anchor (the tile's centre on the floor) is at (68, 348), (34, 174) and (17, 87). A sprite
// entry's frame of width w and height h lies with its top-left corner at (anchor x + entry x, anchor y − h + entry y).
// That is the frame's own x, y (its place on the canvas, as the object tool exports it): in the draw groups the
// game's objects use as their graphics (1,500 entries that are not mirrored) the two always agree, and no frame
// reaches outside its canvas. Only draw groups no object uses as a graphic differ (the stereo's 1100–3114, the
// computer's 109 and 110 of version 20000, the dart board's pc1–pc3).
//
// A mirrored entry (flag bit 0) draws the frame flipped left to right, still with its top-left corner at the entry's
// own x, y: the draw group holds the mirrored place. In all 60 mirrored entries of the objects' graphics (NoPetSign,
// whose 6 frames serve its other two views mirrored, the stereo, the end table) the mirrored entry's x is −x − w − 1
// of the frame's own place: frame column i lands where column (canvas width − 2 − i) of the unmirrored frame would.
//
// Depth: a frame pixel's depth (0 nearest, 255 farthest) decides which pixel shows; a pixel is covered only by a
// nearer one, and between equal depths the later entry wins: the stereo's "broken" graphic lays its "wires" sprite on
// the stereo's own depths (3,301 pixels of equal depth at the large zoom), the computer its screen overlay partly on
// the screen's (up to 106 pixels). The draw group's other numbers (z, and the two version 20004 adds) place a sprite
// in the world for the game's own sorting and are 0 but for the picnic umbrella's pieces and the dart board's darts:
// the umbrella's four pieces join each other and the blanket under them with the entry's x, y alone, so the drawing
// does not use them. Pixels in the sprite's see-through index, and pixels of alpha 0, are never drawn.
//
// Alpha: a pixel with alpha a (0–31) is laid over what is below it with the weight alphaByte(a) / 255 (a / 31); a
// pixel farther than a partly transparent one already there is laid under it, so that the nearer one shows over it as
// it would over the floor.
//
// The picture is straight (not premultiplied) RGBA, as it is written to PNG: a partly transparent edge keeps its
// palette colour exactly.

/// The game's four rotations of an object as its draw groups number them: view 0 to 3 is direction 0x01, 0x04, 0x10,
/// 0x40. The object tool exports the same views as rot 0 to 3.
inline constexpr int kViewCount = 4;
constexpr quint32 drawGroupDirection(int view) {
    return 1u << (2 * view);
}
/// The draw group's zoom for the object tool's zoom numbers (0 large, 1 medium, 2 small): 3, 2 and 1.
constexpr quint32 drawGroupZoom(int zoom) {
    return quint32(3 - zoom);
}
/// A tile's canvas at `zoom` (0 large, 1 medium, 2 small): 136 × 384, 68 × 192, 34 × 96.
constexpr QSize tileCanvasSize(int zoom) {
    return QSize(136 >> zoom, 384 >> zoom);
}
/// Where the tile's centre on the floor lies on its canvas: (68, 348), (34, 174), (17, 87).
constexpr QPoint tileAnchor(int zoom) {
    return QPoint(68 >> zoom, 348 >> zoom);
}

/// One sprite entry's frame as it lies in a drawing.
struct DrawnLayer {
    int tile = 0;         ///< the tile it belongs to, an index into Drawing::tiles
    int entry = 0;        ///< its index among the sprite entries of the tile's draw group image
    quint32 spriteId = 0; ///< the SPR2 chunk's id
    quint32 frame = 0;    ///< the frame's index in that sprite
    bool mirrored = false;
    QRect rect; ///< where the frame lies in the drawing
};

/// One tile of a drawing: which draw group it drew, and where its canvas lies.
struct DrawnTile {
    quint16 objectId = 0;    ///< its object definition's id; 0 for a draw group drawn on its own
    quint16 drawGroupId = 0; ///< the draw group drawn on it
    int row = 0;             ///< its place in a multi-tile object (0, 0 for an object of one tile)
    int column = 0;
    QPoint canvas;       ///< the top-left corner of its canvas (tileCanvasSize) in the drawing
    int depthOffset = 0; ///< added to its frames' depths
};

/// Where a pixel of a drawing came from: which tile, which sprite entry of its draw group image, and which pixel of
/// which frame (x counted in the frame as stored, before any mirroring). `entry` is −1 where nothing is drawn.
struct PixelSource {
    int tile = -1;
    int entry = -1;
    quint32 spriteId = 0;
    quint32 frame = 0;
    QPoint pixel;
    bool isNothing() const { return entry < 0; }
};

/// The picture of a draw group image, or of a whole object, as the game shows it, with where every pixel came from.
struct Drawing {
    /// The depth where nothing is drawn: beyond any real one (frames' depths are 0–255, moved by at most 48 a tile).
    static constexpr qint16 kNoDepth = 0x7F7F;

    int zoom = 0;
    /// Format_RGBA8888 with straight (not premultiplied) alpha: the colour the game shows and how much of it, alpha 0
    /// where nothing is drawn.
    QImage picture;
    /// Per pixel, row by row: the depth of the nearest pixel drawn there (frame depth plus its tile's depthOffset),
    /// kNoDepth where nothing is drawn.
    std::vector<qint16> depth;
    /// Per pixel: 0 where nothing is drawn, else 1 + the index in `layers` of the nearest pixel drawn there.
    std::vector<quint16> layerAt;
    std::vector<DrawnLayer> layers;
    std::vector<DrawnTile> tiles;

    QSize size() const { return picture.size(); }
    /// Where pixel (x, y) came from; nothing for a pixel outside the drawing or where nothing is drawn.
    PixelSource sourceAt(int x, int y) const;
};

/// What to leave out of a drawing: the sprites whose ids lie in [first, first + count). The whole object leaves out
/// each tile's dynamic sprites (ObjectDefinition::dynamicSpriteBase), which the game shows only when the object says.
struct HiddenSprites {
    quint32 first = 0;
    quint32 count = 0;
    bool hides(quint32 spriteId) const { return spriteId >= first && spriteId - first < count; }
};

/// One tile for drawTiles: its draw group, where its anchor lies relative to the first tile's (in pixels of the
/// zoom), and what it leaves out.
struct TileToDraw {
    DrawnTile tile; ///< objectId, drawGroupId, row, column and depthOffset; canvas is filled in
    const game::DrawGroup* drawGroup = nullptr;
    QPoint anchorOffset;
    HiddenSprites hidden;
};

/// Draws the image of `view` (0–3) and `zoom` (0 large, 1 medium, 2 small) of one draw group on a tile's canvas: the
/// drawing is the canvas (tileCanvasSize), and what of a frame lies outside it is cut off. Entries naming a sprite
/// that is not in the file, a frame past the sprite's last or a hidden sprite, and entries millions of pixels from the
/// anchor, are skipped; a draw group without that image gives an empty canvas. Throws game::GameFileError when a sprite
/// it needs cannot be read.
Drawing drawDrawGroup(SpriteLibrary& sprites, const game::DrawGroup& group, int view, int zoom,
                      HiddenSprites hidden = {});

/// Draws several tiles together: each tile's image of `view` and `zoom`, its canvas placed so that its anchor lies at
/// `anchorOffset` from the first tile's, its frames' depths moved by its depthOffset. The drawing is the smallest
/// rectangle holding every tile's canvas; what of a frame lies outside it is cut off. Farther tiles (larger
/// depthOffset) are drawn first. At most 65,535 frames are drawn (a draw group of the game has a dozen entries an
/// image); throws game::GameFileError, as drawDrawGroup does, and also when the tiles lie so far apart that the
/// drawing would pass 16 Mi pixels.
Drawing drawTiles(SpriteLibrary& sprites, const std::vector<TileToDraw>& tiles, int view, int zoom);

} // namespace tellura
