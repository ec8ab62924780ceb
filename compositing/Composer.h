#pragma once

#include "Catalogue.h"

#include <QImage>
#include <QString>

namespace tellura {

/// The finished sprite of one save-table row, made exactly as the screen editor makes it: the default screen image
/// becomes the screen-image box, the picture at `picturePath` (none when empty: the switched-off screen stays) is
/// painted over the whole box, "Change Screen" transfers the box onto every tile's canvas, and the canvas of the
/// row's tile is returned (Format_RGB32, kSpriteSize).
///
/// `spriteTemplate`, when given, replaces the built-in template of the row's tile (the sprite the user exported
/// with the object tool); it must be kSpriteSize, otherwise std::invalid_argument is thrown.
///
/// Throws PictureError when the picture cannot be read.
QImage composeSprite(const EditorConfig& config, const SaveTarget& row, const QString& picturePath = {},
                     const QImage* spriteTemplate = nullptr);

/// The template that composeSprite paints the row's sprite on: `spriteTemplate` when given, otherwise the built-in
/// template of the row's tile. SavePicture takes it so that the drawn television keeps its colours exactly.
QImage rowTemplate(const EditorConfig& config, const SaveTarget& row, const QImage* spriteTemplate = nullptr);

/// A bitmap built into the program (a template sprite, a default screen image, a thumbnail, a window background), by
/// its resource path. Every built-in picture is opened here, read as BMP without loading any image plugin; one that
/// is missing, which only a broken build can cause, throws PictureError naming it.
QImage builtInPicture(const QString& resourcePath);
QImage builtInPicture(std::string_view resourcePath);

} // namespace tellura
