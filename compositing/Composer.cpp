#include "Composer.h"

#include "Composition.h"
#include "PictureFiles.h"
#include "PictureSurface.h"

#include <QImageReader>

#include <optional>
#include <stdexcept>

namespace tellura {

QImage builtInPicture(const QString& resourcePath) {
    // Every built-in picture is a bitmap. Read as BMP by name: left to guess the format, Qt would load every image
    // plugin it has, and the libraries behind them, to ask each, before the first window could show.
    QImageReader reader(resourcePath, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    if (picture.isNull())
        throw PictureError(resourcePath, QStringLiteral("The picture \u201c%1\u201d is missing from this build of "
                                                        "Tellura!: %2.")
                                             .arg(resourcePath, reader.errorString()));
    return picture;
}

QImage builtInPicture(std::string_view resourcePath) {
    return builtInPicture(toQString(resourcePath));
}

QImage rowTemplate(const EditorConfig& config, const SaveTarget& row, const QImage* spriteTemplate) {
    if (spriteTemplate != nullptr)
        return *spriteTemplate;
    const TileConfig* tile = config.tile(row.tile);
    return builtInPicture(tile != nullptr ? tile->templateResource : config.tiles.front().templateResource);
}

QImage composeSprite(const EditorConfig& config, const SaveTarget& row, const QString& picturePath,
                     const QImage* spriteTemplate) {
    if (spriteTemplate != nullptr && spriteTemplate->size() != kSpriteSize)
        throw std::invalid_argument("a template sprite must be 136 x 384 pixels");

    PictureSurface screenImage(builtInPicture(config.screenImageResource));
    if (!picturePath.isEmpty()) {
        const QImage picture = LoadPicture(picturePath, QSize(screenImage.width(), screenImage.height()));
        putPictureInScreenBox(screenImage, picture);
    }

    const auto canvasFor = [&](const TileConfig& tile) {
        if (spriteTemplate != nullptr && tile.side == row.tile)
            return PictureSurface(*spriteTemplate);
        return PictureSurface(builtInPicture(tile.templateResource));
    };
    // Every tile is composed, as "Change Screen" does, even though only the row's canvas is returned.
    PictureSurface leftCanvas = canvasFor(config.tiles.front());
    std::optional<PictureSurface> rightCanvas;
    if (config.isTwoTile())
        rightCanvas = canvasFor(config.tiles.back());
    changeScreen(config, screenImage, leftCanvas, rightCanvas ? &*rightCanvas : nullptr);

    return row.tile == TileSide::Right && rightCanvas ? rightCanvas->Image() : leftCanvas.Image();
}

} // namespace tellura
