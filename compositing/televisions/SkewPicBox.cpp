#include "SkewPicBox.h"

#include <cmath>

namespace tellura {

double skewSlope(float SkewAngle) {
    // The game's tools used the decimal 3.14159, formed the radians in double precision and kept them in a single;
    // sprites made by them and by us must shear alike, so these rounding points stay exactly where they were.
    const float radians = float(3.14159 / 180.0 * double(SkewAngle));
    return std::tan(double(radians));
}

float skewRow(double x, double y, double slope, double rowOffset) {
    return float((y - x * slope) + rowOffset);
}

void SkewPicBox(const PictureSurface& Source, PictureSurface& Destination, float SkewAngle, std::int32_t SourceX,
                std::int32_t SourceY, std::int32_t SourceWidth, std::int32_t SourceHeight, std::int32_t DestinationX,
                std::int32_t DestinationY) {
    const double slope = skewSlope(SkewAngle);

    // The sums are widened so that no argument can overflow them; with every realistic argument they are the
    // 32-bit sums of the original routine.
    const std::int64_t xOffset = std::int64_t(DestinationX) - SourceX;
    const std::int64_t yOffset = std::int64_t(DestinationY) - SourceY;
    const std::int64_t lastX = std::int64_t(SourceX) + SourceWidth;
    const std::int64_t lastY = std::int64_t(SourceY) + SourceHeight;

    // Column by column, as the original; no destination pixel is written twice, so the order does not show.
    for (std::int64_t x = SourceX; x <= lastX; ++x) {
        const float column = float(x + xOffset);
        for (std::int64_t y = SourceY; y <= lastY; ++y) {
            const Colour colour = Source.GetPixel(int(x), int(y));
            const float row = skewRow(double(x), double(y), slope, double(yOffset));
            Destination.PSet(column, row, colour);
        }
    }
}

} // namespace tellura
