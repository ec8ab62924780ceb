#pragma once

#include "Catalogue.h"
#include "PictureSurface.h"

#include <QImage>

namespace tellura {

/// The screen-image box's own background colour, which the see-through parts of a picture show.
inline constexpr QRgb kScreenBoxBackground = qRgb(224, 224, 224);

/// Puts `picture` into the screen-image box, squeezed to the whole box (as "Open Image" does). Its see-through parts
/// show the box's background, never the picture that was there before.
void putPictureInScreenBox(PictureSurface& screenImage, const QImage& picture);

/// "Change Screen": transfers the screen-image box onto each tile's canvas with the catalogue's parameters, the left
/// (or only) tile first. `rightCanvas` is used only by two-tile televisions and must then be non-null.
void changeScreen(const EditorConfig& config, const PictureSurface& screenImage, PictureSurface& leftCanvas,
                  PictureSurface* rightCanvas);

/// "Change Screen" for one tile only: transfers the screen-image box onto `canvas`, the canvas of `tile`.
void pasteOntoTile(const TileConfig& tile, const PictureSurface& screenImage, PictureSurface& canvas);

} // namespace tellura
