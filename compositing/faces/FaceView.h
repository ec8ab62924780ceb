#pragma once

// The frames of one view of one sprite, read from where they lie, with a picture composed on a face into every one of
// them and written back all or nothing: what the window for any object and the composer both do with a sprite.

#include "Colour.h"
#include "Face.h"
#include "FaceSampler.h"
#include "Framing.h"
#include "PictureFiles.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace tellura {

struct DescribedSprite;
struct ExportDescription;

/// The largest frame read, in pixels each way. The game's sprite frames are a few hundred pixels at most; a bitmap far
/// larger is not one of them, and is refused before it is decoded.
inline constexpr int kLargestFaceFrame = 4096;

/// One frame of a view: one zoom, as the game draws it.
struct FaceFrame {
    /// 0 large, 1 medium, 2 small.
    int zoom = 0;
    /// The file the frame is written to, absolute; empty when its source names a file that is not there.
    QString path;
    /// The frame's name as its source gives it: the description's file name, or the file's own.
    QString name;
    /// The folder under whose `tellura-originals/` the file's original is kept (see originalCopyPath).
    QString originalsRoot;
    /// The pixels as the game has them (Format_RGB32), read from the kept original when Tellura! replaced the file
    /// before, so that a picture is never composed on top of one Tellura! wrote; null when they could not be read.
    QImage base;
    /// Where the frame's top-left pixel lies on its zoom's canvas (the game's own files keep each frame cropped). An
    /// exported bitmap is the whole canvas, at (0, 0).
    QPoint offset;
    /// Which pixels of `base` the game draws, Format_Grayscale8, non-zero where it draws one; null when it draws every
    /// pixel that is not the see-through colour, as for an exported bitmap.
    QImage drawn;
    /// The colour table's index that the game shows see-through, and its colour in `base`.
    int seeThroughIndex = 0;
    QRgb seeThrough = toQRgb(kSeeThroughYellow);
    /// Why the frame could not be read, a sentence naming the file; empty when it was.
    QString problem;

    bool isRead() const { return problem.isEmpty() && !base.isNull(); }
};

/// Where the frames of a view come from and where they go back to. A source reads its frames afresh each time it is
/// asked, and writes them all or nothing.
class FaceSource {
public:
    virtual ~FaceSource() = default;

    /// The frames as they are now, the large first (several of one zoom in the source's order); each read, or with
    /// the reason it cannot be.
    virtual std::vector<FaceFrame> read() const = 0;

    /// Writes `painted[i]` as `frames[i]`, every one or none. The frames are bitmap files here: each is replaced
    /// keeping its original once under its `originalsRoot` (replaceSpritesKeepingOriginals), in its own colour table.
    /// Throws PictureError naming the file and the reason; then no file is changed.
    virtual void write(std::span<const FaceFrame> frames, std::span<const QImage> painted, BitmapDepth depth) const;
};

/// The frames of one view of one sprite as the game has them, large first, and the picture composed on a face into
/// each: the large frame to show while the face is placed, every frame to save.
///
/// A view opens from a sprite of an export folder's description (every zoom the description lists for it), from a
/// single sprite bitmap (a large frame on its own), or from any other FaceSource. The face is given in pixels of the
/// large zoom's canvas; each smaller zoom takes it halved or quartered, and each frame takes it where its own pixels
/// lie on the canvas.
class FaceView {
public:
    /// No view.
    FaceView() = default;
    /// The frames of `source`, read now.
    explicit FaceView(std::shared_ptr<const FaceSource> source);

    /// View `rotation` (the description's "rot") of sprite `sprite` of `description`, which lies in the export folder
    /// `root`: the colour file of every frame of that view, each file once. A file the description names that the
    /// folder lacks is a frame with a problem. Each original is kept under `root`.
    static FaceView described(const QString& root, const ExportDescription& description, std::size_t sprite,
                              int rotation);
    /// The sprite bitmap at `path`, a large frame on its own, read from its kept original when there is one; its
    /// original is kept under keptOriginalsRoot(path).
    static FaceView spriteFile(const QString& path);

    bool isNull() const { return m_source == nullptr; }
    const std::vector<FaceFrame>& frames() const { return m_frames; }
    /// The first large frame that was read; null when there is none.
    const FaceFrame* large() const;
    /// The large frame's size; invalid when there is none.
    QSize largeSize() const;
    /// Why the view cannot be saved, a sentence naming the file: the first frame that could not be read, or the large
    /// frame missing. Empty when every frame was read.
    QString problem() const;

    /// The same view, read again from where it lies.
    FaceView reread() const;

    /// `frame` with `picture` framed as `framing` on `face` (in pixels of the large zoom's canvas); the frame as it is
    /// without a picture.
    static QImage painted(const FaceFrame& frame, const Face& face, const PreparedPicture& picture,
                          const FramingChoice& framing);

    /// Composes the picture into every frame as read and writes them all, or none (see FaceSource::write); returns the
    /// files written, in the frames' order. Throws PictureError naming the file and the reason: problem() when there
    /// is one, or a file that cannot be replaced.
    QStringList save(const Face& face, const PreparedPicture& picture, const FramingChoice& framing,
                     BitmapDepth depth = BitmapDepth::Indexed8) const;

private:
    std::shared_ptr<const FaceSource> m_source;
    std::vector<FaceFrame> m_frames;
};

/// Which views (the description's "rot", 0 to 3) of `sprite` have a large colour frame: the views a face can be placed
/// on, its corners being pixels of the large zoom.
std::array<bool, 4> viewsWithLargeFrame(const DescribedSprite& sprite);

/// The folder under whose `tellura-originals/` the original of the sprite bitmap at `path` is kept, so that a file
/// Tellura! painted is never kept as an original:
///
/// - the nearest folder above the file (its own included) that already keeps its original, wherever Tellura! kept it
///   (at the top of its export folder, or beside it after a save through the save dialog);
/// - otherwise the export folder the file lies in: the nearest folder above it that has a `tellura-originals/`
///   folder or holds a description naming the file;
/// - otherwise the file's own folder.
///
/// When none keeps its original, the file is taken to be the sprite as it was exported: it is what is kept before
/// Tellura! first replaces it.
QString keptOriginalsRoot(const QString& path);

} // namespace tellura
