#pragma once

#include <QColor>
#include <cstdint>

namespace tellura {

/// A 24-bit RGB colour carried the way the game's tools exchange it: 0x00BBGGRR, red in the low byte,
/// blue in the third byte, top byte zero.
using Colour = std::uint32_t;

constexpr Colour rgbColour(int red, int green, int blue) {
    return Colour(red & 0xff) | (Colour(green & 0xff) << 8) | (Colour(blue & 0xff) << 16);
}
constexpr int redOf(Colour c) {
    return int(c & 0xff);
}
constexpr int greenOf(Colour c) {
    return int((c >> 8) & 0xff);
}
constexpr int blueOf(Colour c) {
    return int((c >> 16) & 0xff);
}

/// Qt keeps pixels as 0xAARRGGBB; these convert between the two layouts (alpha is dropped / made opaque).
constexpr Colour fromQRgb(QRgb p) {
    return rgbColour(qRed(p), qGreen(p), qBlue(p));
}
constexpr QRgb toQRgb(Colour c) {
    return qRgb(redOf(c), greenOf(c), blueOf(c));
}

/// The light grey of the windows' screen: the background picture's screen, every control on it, the chooser
/// thumbnails' ground.
inline constexpr QRgb kLightGrey = qRgb(192, 192, 192);

/// The game's see-through key: every pure-yellow pixel of a sprite is transparent in the game.
inline constexpr Colour kSeeThroughYellow = rgbColour(255, 255, 0);

} // namespace tellura
