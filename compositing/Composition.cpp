#include "Composition.h"

#include "SkewPicBox.h"

namespace tellura {

void pasteOntoTile(const TileConfig& tile, const PictureSurface& screenImage, PictureSurface& canvas) {
    // The spans come from the box itself, so that the transfer never reads past it; the box is made from the
    // default screen image, whose size is the catalogue's.
    SkewPicBox(screenImage, canvas, kSkewAngle, 0, 0, screenImage.width() - 1, screenImage.height() - 1,
               tile.destinationX, tile.destinationY);
}

void changeScreen(const EditorConfig& config, const PictureSurface& screenImage, PictureSurface& leftCanvas,
                  PictureSurface* rightCanvas) {
    // The tiles are listed left before right, the order in which the editors have always pasted them.
    for (const TileConfig& tile : config.tiles) {
        PictureSurface* canvas = tile.side == TileSide::Right ? rightCanvas : &leftCanvas;
        if (canvas == nullptr)
            continue;
        pasteOntoTile(tile, screenImage, *canvas);
    }
}

} // namespace tellura
