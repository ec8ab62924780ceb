/*
 * Reads a window size's television background from the program's built-in pictures.
 */
#include "FormSize.h"

#include "BuiltInPictures.h"

namespace tellura {

QImage formBackground(FormSize size) {
    // Any size but Large gets the normal picture.
    return builtInPicture(size == FormSize::Large ? QStringLiteral(":/assets/backgrounds/large.bmp")
                                                  : QStringLiteral(":/assets/backgrounds/normal.bmp"));
}

} // namespace tellura
