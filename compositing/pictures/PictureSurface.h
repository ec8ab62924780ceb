#pragma once

#include "Colour.h"

#include <QImage>

namespace tellura {

/// A fixed-size pixel grid that shows a base picture and keeps whatever is drawn on it until it is cleared.
///
/// The size is taken from the base picture and never changes. The drawn layer starts as a copy of the base picture;
/// every drawing operation writes to it; it is what is shown and saved. It always holds true colour
/// (QImage::Format_RGB32), even when the base picture is an 8-bit palette sprite.
///
/// Coordinates: PSet takes pixel coordinates (origin at the top-left pixel, x right, y down). PaintPicture takes
/// coordinates in the surface's user scale, whose full width and height are ScaleWidth() and ScaleHeight(); by
/// default the user scale is the pixel scale.
///
/// Rounding of fractional PSet coordinates: a coordinate v selects pixel floor(v + 0.5), i.e. the nearest pixel,
/// halves rounding up. The skew transfer hands on fractional rows, so this rule decides its staircase edge.
class PictureSurface {
public:
    PictureSurface() = default;
    explicit PictureSurface(const QImage& basePicture);

    int width() const { return m_drawn.width(); }
    int height() const { return m_drawn.height(); }
    bool isNull() const { return m_drawn.isNull(); }

    /// The user scale covering the whole drawable area.
    double ScaleWidth() const { return m_scaleWidth; }
    double ScaleHeight() const { return m_scaleHeight; }
    void setUserScale(double scaleWidth, double scaleHeight);

    /// The colour of the drawn layer at pixel (x, y), as 0x00BBGGRR. Outside the surface returns 0xFFFFFFFF
    /// (CLR_INVALID); the program only reads inside.
    Colour GetPixel(int x, int y) const;

    /// Sets one pixel of the drawn layer. A point outside the surface changes nothing and raises nothing.
    void PSet(float x, float y, Colour colour);

    /// Discards everything drawn: the drawn layer becomes the base picture again.
    void Cls();

    /// Draws the whole `picture` into the rectangle (x, y, width, height), given in the user scale, stretched or
    /// squeezed with resample() (a Lanczos filter: no moiré); aspect ratio is not kept. A picture exactly the
    /// rectangle's pixel size is copied pixel for pixel. Transparent pixels let what the surface already shows through.
    void PaintPicture(const QImage& picture, double x, double y, double width, double height);

    /// The drawn layer, for showing and saving.
    const QImage& Image() const { return m_drawn; }
    const QImage& basePicture() const { return m_base; }

    /// Replaces the base picture (used when the user paints on a sprite of their own) and clears the drawn layer to
    /// it. The new picture must have this surface's size; returns false and changes nothing otherwise.
    bool replaceBasePicture(const QImage& basePicture);

private:
    QImage m_base;
    QImage m_drawn;
    double m_scaleWidth = 0;
    double m_scaleHeight = 0;
};

} // namespace tellura
