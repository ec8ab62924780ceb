#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <vector>

namespace tellura::artwork {

class SmoothCanvas;

/// Where a television's screen sits on one of its template sprites: the skew transfer's destination of the screen
/// picture's top-left pixel, and the inclusive box that the television's pixels fill exactly. All of it is the
/// catalogue's: the sprites are drawn to fit the numbers that the program pastes with.
struct SpriteGeometry {
    QString file;     ///< under assets/, e.g. "sprites/expensive-left.bmp"
    QSize screenSize; ///< the default screen image's size
    int destinationX;
    int destinationY;
    QRect box;
};

/// The six template sprites, in the catalogue's order.
const std::vector<SpriteGeometry>& spriteGeometries();

/// The switched-off screen image of a television, named by its file under assets/screens/.
QImage defaultScreen(const QString& name);

/// The template sprite of one tile (136 x 384, everything that is not television pure yellow).
QImage templateSprite(const SpriteGeometry& geometry);

/// A chooser thumbnail: "expensive", "cheap", "moderate" or "wallmount", drawn at `side` x `side` pixels.
QImage thumbnail(const QString& television, int side);

/// The window background: a dark television set with a light-grey screen and a remote control at the right edge.
/// `large` draws the 815 x 565 picture of the two large editors, otherwise the 750 x 475 one.
QImage background(bool large);

/// The program's icon as a complete .ico file: 16 and 32 pixel images in 16 colours, 24 and 48 pixel images in
/// 32 bits with alpha, and a 256 pixel PNG.
QByteArray iconFile();

/// The television of the icon, laid out on a 256-unit square (8 units to a pixel of the 32-pixel icon), drawn onto
/// `canvas` through `toPixels`.
void drawIconTelevision(SmoothCanvas& canvas, const QTransform& toPixels);

/// The picture down the left side of the installer's finish page: 164 x 314 pixels, the size the installer's
/// wizard pages give it (24-bit, as the installer builder takes it).
QImage installerPicture();

/// The icon at `side` x `side` pixels (16, 32, 48, 64, 128 or 256) as a PNG file, for the desktop's icon theme.
QByteArray iconPng(int side);

} // namespace tellura::artwork
