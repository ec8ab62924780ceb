#include "Composition.h"

#include "SkewPicBox.h"

namespace tellura {

void putPictureInScreenBox(PictureSurface& screenImage, const QImage& picture) {
    if (picture.isNull() || screenImage.isNull())
        return;
    if (picture.hasAlphaChannel()) {
        // Only the box's size is filled, however large the picture.
        QImage background(screenImage.width(), screenImage.height(), QImage::Format_RGB32);
        background.fill(kScreenBoxBackground);
        screenImage.PaintPicture(background, 0, 0, screenImage.ScaleWidth(), screenImage.ScaleHeight());
    }
    screenImage.PaintPicture(picture, 0, 0, screenImage.ScaleWidth(), screenImage.ScaleHeight());
}

void changeScreen(const EditorConfig& config, const PictureSurface& screenImage, PictureSurface& leftCanvas,
                  PictureSurface* rightCanvas) {
    // The spans come from the box itself, so that the transfer never reads past it; the box is made from the
    // default screen image, whose size is the catalogue's. The tiles are listed left before right, the order in which
    // the editors have always pasted them.
    const int widthSpan = screenImage.width() - 1;
    const int heightSpan = screenImage.height() - 1;
    for (const TileConfig& tile : config.tiles) {
        PictureSurface* canvas = tile.side == TileSide::Right ? rightCanvas : &leftCanvas;
        if (canvas == nullptr)
            continue;
        SkewPicBox(screenImage, *canvas, kSkewAngle, 0, 0, widthSpan, heightSpan, tile.destinationX, tile.destinationY);
    }
}

} // namespace tellura
