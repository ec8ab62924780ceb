#include "Composition.h"

#include "SkewPicBox.h"

namespace tellura {

void pasteOntoTile(const TileConfig& tile, const PictureSurface& screenImage, PictureSurface& canvas) {
    // The tiles are listed left before right, the order in which the editors have always pasted them.
    for (const TileConfig& tile : config.tiles) {
        PictureSurface* canvas = tile.side == TileSide::Right ? rightCanvas : &leftCanvas;
        if (canvas == nullptr)
            continue;
        pasteOntoTile(tile, screenImage, *canvas);
    }
}

} // namespace tellura
