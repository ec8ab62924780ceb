#pragma once

// A television's finished sprite without any window, made exactly as the screen editors make it: for the composer,
// and for the tests that prove the two write the same bytes.

#include "Catalogue.h"
#include "ChangeScreen.h"
#include "Framing.h"

#include <QImage>
#include <QString>
#include <optional>

namespace tellura {

/// "Open Image" and "Change Screen" done once, for every sprite made from one picture: the default screen image
/// becomes the screen-image box, the picture is framed into it, and each sprite gets the paste.
class SpriteComposer {
public:
    /// Reads the picture at `picturePath`, decoded for the screen box (decodeSizeFor) and framed into it as `framing`
    /// says; with no path the switched-off screen stays. Throws PictureError when the picture cannot be read.
    explicit SpriteComposer(const EditorConfig& config, const QString& picturePath = {},
                            const FramingChoice& framing = {});

    /// The sprite of save row `row` at `zoom` (0 large, 1 medium, 2 small), Format_RGB32: the paste on
    /// `spriteTemplate`, the sprite the user exported of that row and zoom, or at the large zoom on the built-in
    /// template of the row's tile when none is given. A template of another size than spriteSizeAt(zoom), or none at a
    /// smaller zoom, throws std::invalid_argument.
    QImage compose(const SaveTarget& row, const QImage* spriteTemplate = nullptr, int zoom = 0) const;

private:
    const EditorConfig& m_config;
    std::optional<ScreenPaste> m_paste;
};

/// The finished large sprite of one save-table row: SpriteComposer(config, picturePath, framing).compose(row,
/// spriteTemplate). Throws PictureError when the picture cannot be read.
QImage composeSprite(const EditorConfig& config, const SaveTarget& row, const QString& picturePath = {},
                     const QImage* spriteTemplate = nullptr, const FramingChoice& framing = {});

/// The template that composeSprite paints the row's sprite on: `spriteTemplate` when given, otherwise the built-in
/// template of the row's tile. SavePicture takes it so that the drawn television keeps its colours exactly.
QImage rowTemplate(const EditorConfig& config, const SaveTarget& row, const QImage* spriteTemplate = nullptr);

} // namespace tellura
