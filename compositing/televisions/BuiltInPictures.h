#pragma once

#include <QImage>
#include <QString>
#include <string_view>

namespace tellura {

/// A picture built into the program (a template sprite, a default screen image, a thumbnail, a window background, the
/// icon's images), by its resource path. Every built-in picture is opened here, read as the BMP or PNG its name says
/// without loading any image plugin; one that is missing, which only a broken build can cause, throws PictureError
/// naming it.
QImage builtInPicture(const QString& resourcePath);
QImage builtInPicture(std::string_view resourcePath);

} // namespace tellura
