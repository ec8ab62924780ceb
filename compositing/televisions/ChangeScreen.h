#pragma once

// What the screen editors do to a television's screen: put a picture into the screen-image box, framed as the user
// chose, and "Change Screen", which pastes the box onto each tile's canvas.

#include "Catalogue.h"
#include "FaceSampler.h"
#include "Framing.h"
#include "PictureSurface.h"

#include <QImage>

namespace tellura {

/// The screen-image box's own background colour, which the see-through parts of a picture show.
inline constexpr QRgb kScreenBoxBackground = qRgb(224, 224, 224);
/// The colour of the bands beside a picture that is fitted to a screen of another shape: a television shows black.
inline constexpr QRgb kScreenBand = qRgb(0, 0, 0);

/// Puts `picture` into the screen-image box, squeezed to the whole box (as "Open Image" does). Its see-through parts
/// show the box's background, never the picture that was there before.
void putPictureInScreenBox(PictureSurface& screenImage, const QImage& picture);

/// Puts `picture` into the screen-image box framed as `choice` says, in one resampling of the picture (see Framing.h):
/// squeezed as putPictureInScreenBox does, cut to the box's shape (fill), or whole with black bands (fit). Its
/// see-through parts show the box's background.
void frameIntoScreenBox(PictureSurface& screenImage, const QImage& picture, const FramingChoice& choice);

/// The size to decode a picture for a screen box of `screenSize` framed as `choice` (LoadPicture's coverAtLeast): the
/// box's size, and for a cut zoomed in, so many times the box that the cut still has the detail the box shows. The
/// zooms are taken in steps (up to 4, 16, 64), so that zooming in a little does not decode the picture again.
QSize decodeSizeFor(QSize screenSize, const FramingChoice& choice);

/// "Change Screen": transfers the screen-image box onto each tile's canvas with the catalogue's parameters, the left
/// (or only) tile first. `rightCanvas` is used only by two-tile televisions and must then be non-null.
void changeScreen(const EditorConfig& config, const PictureSurface& screenImage, PictureSurface& leftCanvas,
                  PictureSurface* rightCanvas);

/// "Change Screen" for one tile only: transfers the screen-image box onto `canvas`, the canvas of `tile`.
void pasteOntoTile(const TileConfig& tile, const PictureSurface& screenImage, PictureSurface& canvas);

/// What "Change Screen" pasted: the screen-image box as it was then, and the picture it was framed from. The large
/// zoom gets the box, sheared by the catalogue's exact transfer; the medium and small zooms, which the object tool
/// exports when asked for all zooms, get the picture itself, framed alike, painted straight into the screen's face
/// halved or quartered (a reduction of the large sprite would blur the picture twice).
class ScreenPaste {
public:
    /// `picture` is what the box was framed from with `choice`; a null picture means the box still shows its default
    /// screen image, which then stands for the picture, squeezed.
    ScreenPaste(const PictureSurface& screenImage, const PreparedPicture& picture, const FramingChoice& choice);

    /// The screen-image box as it was pasted.
    const PictureSurface& screenImage() const { return m_screenImage; }

    /// Pastes onto `sprite`, the frame of `tile` at `zoom` (0 large, 1 medium, 2 small): at the large zoom as
    /// pasteOntoTile does; at the others only the pixels whose centres lie in the screen's face (screenFace, scaled)
    /// change.
    void onto(const TileConfig& tile, PictureSurface& sprite, int zoom) const;

private:
    PictureSurface m_screenImage;
    PreparedPicture m_picture;
    Placement m_placement;
};

} // namespace tellura
