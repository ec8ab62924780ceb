#pragma once

#include "Catalogue.h"
#include "PictureSurface.h"

namespace tellura {

/// "Change Screen": transfers the screen-image box onto each tile's canvas with the catalogue's parameters, the left
/// (or only) tile first. `rightCanvas` is used only by two-tile televisions and must then be non-null.
void changeScreen(const EditorConfig& config, const PictureSurface& screenImage, PictureSurface& leftCanvas,
                  PictureSurface* rightCanvas);

/// "Change Screen" for one tile only: transfers the screen-image box onto `canvas`, the canvas of `tile`.
void pasteOntoTile(const TileConfig& tile, const PictureSurface& screenImage, PictureSurface& canvas);

} // namespace tellura
