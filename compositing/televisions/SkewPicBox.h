#pragma once

#include "PictureSurface.h"

#include <cstdint>

namespace tellura {

/// How many rows higher each further column lands: tan(SkewAngle), with the angle turned into radians as the game's
/// tools did (the decimal 3.14159, rounded to single precision) and the tangent taken in double precision. At 27
/// degrees it is 0.5095249, where the exact angle would give 0.5095254.
double skewSlope(float SkewAngle);

/// The row handed to PSet for source pixel (x, y): y - x * slope + rowOffset, worked in double precision and rounded to
/// single precision, as the game's tools did; PSet then takes the nearest pixel.
float skewRow(double x, double y, double slope, double rowOffset);

/// Copies the source rectangle (SourceX, SourceY) .. (SourceX + SourceWidth, SourceY + SourceHeight), both ends
/// included (the widths are spans, not counts), onto `Destination`, shearing it on the way: source column X lands in
/// column X + (DestinationX - SourceX), and source row Y of it at row (Y - X * tan(SkewAngle)) + (DestinationY -
/// SourceY), so each further column is tan(SkewAngle) rows higher. Nothing is cleared; only the pixels of the
/// sheared parallelogram are written; pixels falling outside the destination are dropped.
///
/// The arithmetic follows the game tools' original routine to the bit: the angle uses the decimal 3.14159, the
/// radians are rounded to single precision, the slope is taken in double precision, and each row is computed in
/// double precision and handed to PSet in single precision (which then rounds to the nearest pixel).
void SkewPicBox(const PictureSurface& Source, PictureSurface& Destination, float SkewAngle, std::int32_t SourceX,
                std::int32_t SourceY, std::int32_t SourceWidth, std::int32_t SourceHeight, std::int32_t DestinationX,
                std::int32_t DestinationY);

} // namespace tellura
