#pragma once

#include "Catalogue.h"
#include "Colour.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <array>
#include <span>
#include <utility>

namespace tellura {

/// The neutral floor the preview stands the television on.
inline constexpr QRgb kPreviewFloor = 0xff808080;

/// One tile's canvas as the preview needs it: what is drawn on it, and the template it was drawn on (whose yellow
/// decides what the game hides, however far a pasted picture spilled over it).
struct TileSprite {
    TileSprite(TileSide tileSide = TileSide::Only, QImage drawnSprite = {}, QImage baseSprite = {})
        : side(tileSide)
        , drawn(std::move(drawnSprite))
        , base(std::move(baseSprite)) {}

    TileSide side;
    QImage drawn;
    QImage base;
    /// The medium and small frames as they will be written, each drawn on the frame the object tool exported (and
    /// that frame); where one is null, the preview shows the large sprite reduced, as the object tool makes the
    /// smaller zooms on import when only the large one is exported.
    std::array<QImage, 2> smallerDrawn;
    std::array<QImage, 2> smallerBase;
};

/// The sprite as the game shows it (Format_ARGB32): transparent wherever the template or the drawn sprite is the
/// see-through yellow.
QImage maskedSprite(const QImage& drawn, const QImage& base);

/// A masked sprite reduced by `factor` (2 or 4) as the object tool makes the smaller zooms: each pixel is the average
/// of the shown pixels of its factor × factor block, and transparent when none of them is shown.
QImage reduceSprite(const QImage& masked, int factor);

/// Where the right tile's sprite stands relative to the left one's when the two are joined at the seam: the same
/// screen pixel lands on both, so the offset is the difference of the tiles' destinations.
QPoint rightTileOffset(const EditorConfig& config);

/// The tiles of one zoom joined as the game draws them (Format_ARGB32, transparent where nothing is shown); `tiles`
/// are already masked and reduced by `factor`.
QImage joinTiles(const EditorConfig& config, std::span<const TileSprite> tiles, int factor);

/// The whole preview: the television in the large, medium and small zooms, side by side and bottom-aligned on the
/// neutral floor (Format_RGB32). `tiles` holds one entry per tile of the television; each smaller zoom shows a tile's
/// own frame of that zoom where it has one.
QImage previewPicture(const EditorConfig& config, std::span<const TileSprite> tiles);

/// The see-through colour of an exported frame: entry `paletteIndex` (the description's "transparentpixel") of the
/// colour table of the bitmap at `path`, read from its header; pure yellow, the game's key, when the file cannot be
/// read, is not a bitmap with a colour table (8 bits or fewer), or has no such entry.
QRgb seeThroughColour(const QString& path, int paletteIndex);

/// One frame of a sprite for previewFrames: what is drawn on it, the frame it was drawn on (whose see-through pixels
/// the game hides, however far the picture spilled over them), and the see-through colour.
struct PreviewFrame {
    QImage drawn;
    QImage base = QImage();
    QRgb seeThrough = toQRgb(kSeeThroughYellow);
};

/// A sprite's frames as the game shows them, side by side and bottom-aligned on the neutral floor (Format_RGB32), as
/// previewPicture shows a television: frames[0] is the large zoom, frames[1] the medium and frames[2] the small one;
/// each is hidden where it or its base has its see-through colour. A smaller frame whose `drawn` is null (the export
/// has only the large one) shows the large one reduced, as the object tool makes the smaller zooms on import; a null
/// large frame shows nothing in its place. Frames beyond the third are left out.
QImage previewFrames(std::span<const PreviewFrame> frames);

} // namespace tellura
