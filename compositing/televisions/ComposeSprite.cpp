/*
 * Builds television sprites without a window. The constructor loads the default screen image,
 * frames the chosen picture into it once and keeps the result as a ScreenPaste. compose then
 * paints that paste onto a template sprite for each save row and zoom. composeSprite and
 * rowTemplate are one-shot helpers over the same steps.
 */
#include "ComposeSprite.h"

#include "BuiltInPictures.h"
#include "PictureFiles.h"
#include "PictureSurface.h"

#include <stdexcept>

namespace tellura {

SpriteComposer::SpriteComposer(const EditorConfig& config, const QString& picturePath, const FramingChoice& framing)
    : m_config(config) {
    PictureSurface screenImage(builtInPicture(config.screenImageResource));
    // With no path, the null PreparedPicture makes ScreenPaste stand the default screen image in
    // for the picture, squeezed.
    if (picturePath.isEmpty()) {
        m_paste.emplace(screenImage, PreparedPicture(), framing);
        return;
    }
    // For a fill zoomed 2, decodeSizeFor returns four times the box's width and height, so the cut
    // keeps its detail.
    const QImage picture = LoadPicture(picturePath, decodeSizeFor(config.screenSize, framing));
    frameIntoScreenBox(screenImage, picture, framing);
    m_paste.emplace(screenImage, PreparedPicture(picture), framing);
}

QImage SpriteComposer::compose(const SaveTarget& row, const QImage* spriteTemplate, int zoom) const {
    if (spriteTemplate != nullptr && spriteTemplate->size() != spriteSizeAt(zoom))
        throw std::invalid_argument("a template sprite must be of its zoom's size");
    if (spriteTemplate == nullptr && zoom != 0)
        throw std::invalid_argument("the smaller zooms are painted on the sprites the user exported");
    const TileConfig* tile = m_config.tile(row.tile);
    // A row whose tile the config lacks falls back to the first tile, matching rowTemplate.
    if (tile == nullptr)
        tile = &m_config.tiles.front();
    PictureSurface canvas(spriteTemplate != nullptr ? *spriteTemplate : builtInPicture(tile->templateResource));
    m_paste->onto(*tile, canvas, zoom);
    return canvas.Image();
}

QImage composeSprite(const EditorConfig& config, const SaveTarget& row, const QString& picturePath,
                     const QImage* spriteTemplate, const FramingChoice& framing) {
    // The composer is temporary, so each call reloads and reframes the picture.
    return SpriteComposer(config, picturePath, framing).compose(row, spriteTemplate);
}

QImage rowTemplate(const EditorConfig& config, const SaveTarget& row, const QImage* spriteTemplate) {
    if (spriteTemplate != nullptr)
        return *spriteTemplate;
    const TileConfig* tile = config.tile(row.tile);
    return builtInPicture(tile != nullptr ? tile->templateResource : config.tiles.front().templateResource);
}

} // namespace tellura
