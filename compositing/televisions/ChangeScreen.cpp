#include "ChangeScreen.h"

#include "Face.h"
#include "Resample.h"
#include "SkewPicBox.h"

#include <algorithm>
#include <cmath>

namespace tellura {

namespace {

/// Source-over of a premultiplied pixel onto an opaque colour, as PaintPicture composes.
QRgb over(QRgb top, QRgb below) {
    const int alpha = qAlpha(top);
    if (alpha == 255)
        return top;
    const int rest = 255 - alpha;
    const auto mix = [rest](int t, int b) { return t + (b * rest + 127) / 255; };
    return qRgb(mix(qRed(top), qRed(below)), mix(qGreen(top), qGreen(below)), mix(qBlue(top), qBlue(below)));
}

/// The box's pixels for a picture cut or fitted to it: the bands, and the picture resampled once into its part of
/// the box over the box's background.
QImage framedPicture(const QImage& picture, QSize box, const FramingChoice& choice) {
    const Placement placed = pixelPlacement(picture.size(), box, choice);
    QImage framed(box, QImage::Format_RGB32);
    framed.fill(kScreenBand);
    const QRect inner = placed.inner.toRect() & framed.rect();
    const QImage part = resample(picture, placed.cut, inner.size());
    if (part.isNull())
        return framed;
    for (int row = 0; row < part.height(); ++row) {
        const auto* source = reinterpret_cast<const QRgb*>(part.constScanLine(row));
        auto* target = reinterpret_cast<QRgb*>(framed.scanLine(inner.top() + row)) + inner.left();
        for (int column = 0; column < part.width(); ++column)
            target[column] = over(source[column], kScreenBoxBackground);
    }
    return framed;
}

} // namespace

void pasteOntoTile(const TileConfig& tile, const PictureSurface& screenImage, PictureSurface& canvas) {
    // The spans come from the box itself, so that the transfer never reads past it; the box is made from the
    // default screen image, whose size is the catalogue's.
    SkewPicBox(screenImage, canvas, kSkewAngle, 0, 0, screenImage.width() - 1, screenImage.height() - 1,
               tile.destinationX, tile.destinationY);
}

void putPictureInScreenBox(PictureSurface& screenImage, const QImage& picture) {
    if (picture.isNull() || screenImage.isNull())
        return;
    if (picture.hasAlphaChannel()) {
        // Only the box's size is filled, however large the picture.
        QImage background(screenImage.width(), screenImage.height(), QImage::Format_RGB32);
        background.fill(kScreenBoxBackground);
        screenImage.PaintPicture(background, 0, 0, screenImage.ScaleWidth(), screenImage.ScaleHeight());
    }
    screenImage.PaintPicture(picture, 0, 0, screenImage.ScaleWidth(), screenImage.ScaleHeight());
}

void frameIntoScreenBox(PictureSurface& screenImage, const QImage& picture, const FramingChoice& choice) {
    if (choice.mode == Framing::Squeeze) {
        putPictureInScreenBox(screenImage, picture);
        return;
    }
    if (picture.isNull() || screenImage.isNull())
        return;
    // A picture exactly the box's size is copied pixel for pixel.
    screenImage.PaintPicture(framedPicture(picture, QSize(screenImage.width(), screenImage.height()), choice), 0, 0,
                             screenImage.ScaleWidth(), screenImage.ScaleHeight());
}

QSize decodeSizeFor(QSize screenSize, const FramingChoice& choice) {
    if (choice.mode != Framing::Fill || !(choice.zoom > 1))
        return screenSize;
    int steps = 4;
    while (steps < choice.zoom && steps < 64)
        steps *= 4;
    return screenSize * steps;
}

void changeScreen(const EditorConfig& config, const PictureSurface& screenImage, PictureSurface& leftCanvas,
                  PictureSurface* rightCanvas) {
    // The tiles are listed left before right, the order in which the editors have always pasted them.
    for (const TileConfig& tile : config.tiles) {
        PictureSurface* canvas = tile.side == TileSide::Right ? rightCanvas : &leftCanvas;
        if (canvas == nullptr)
            continue;
        pasteOntoTile(tile, screenImage, *canvas);
    }
}

ScreenPaste::ScreenPaste(const PictureSurface& screenImage, const PreparedPicture& picture, const FramingChoice& choice)
    : m_screenImage(screenImage)
    , m_picture(picture.isNull() ? PreparedPicture(screenImage.basePicture()) : picture) {
    const QSize box(screenImage.width(), screenImage.height());
    m_placement = pixelPlacement(m_picture.size(), box, picture.isNull() ? FramingChoice() : choice);
}

void ScreenPaste::onto(const TileConfig& tile, PictureSurface& sprite, int zoom) const {
    if (zoom == 0) {
        pasteOntoTile(tile, m_screenImage, sprite);
        return;
    }
    const Face face = screenFace(tile, QSize(m_screenImage.width(), m_screenImage.height()));
    paintFace(sprite, face.scaled(1.0 / zoomFactor(zoom)), m_picture, m_placement, kScreenBoxBackground, kScreenBand);
}

} // namespace tellura
