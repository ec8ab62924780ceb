#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <span>
#include <stdexcept>
#include <vector>

namespace tellura {

/// Raised by LoadPicture and SavePicture. what() and message() carry a sentence a user understands that names
/// the file and the reason, e.g. "Cannot open “cat.jpg”: the file is not a picture (BMP, GIF, JPEG, PNG or WebP)."
class PictureError : public std::runtime_error {
public:
    PictureError(const QString& path, const QString& message);
    const QString& path() const { return m_path; }
    const QString& message() const { return m_message; }

private:
    QString m_path;
    QString m_message;
};

/// Decodes a BMP (also RLE-compressed), GIF (first frame), JPEG (EXIF orientation applied), PNG or, where this Qt
/// build reads it, WebP file, choosing the decoder by content, not by name (see openablePictureNames). The result is in
/// QImage::Format_ARGB32_Premultiplied, or Format_RGB32 when the file has no transparency.
///
/// `coverAtLeast`, when valid, lets the decoder produce a smaller picture (a JPEG is then decoded directly at a reduced
/// DCT scale) as long as it still has a few times that size in both directions, room enough for the squeeze the
/// caller is about to make to remove the moiré of the decoder's reduction; it is never smaller than `coverAtLeast`.
/// An invalid size decodes at full size.
///
/// `path` is a user's file path (see userFilePath). A bitmap's pixels that its run-length codes skip get the colour
/// table's first entry; a 32-bit bitmap whose alpha bytes are all 0 opens opaque.
///
/// Throws PictureError for a file that is missing, unreadable, empty, truncated, not a picture, a folder, whose
/// header claims more pixels than a real picture has, or when memory runs out. A JPEG whose header and scans ask for
/// far more decoding time or memory than a real photo of its size and file size does is refused before it is decoded.
/// Never allocates without bound.
QImage LoadPicture(const QString& path, QSize coverAtLeast = QSize());

/// The program's own pictures (":/…" resources) are opened with builtInPicture (BuiltInPictures.h); LoadPicture and the
/// other functions here take a user's path, which is always a file path: a name starting with ':' is a file in the
/// current folder. This turns such a path into one that Qt reads as a file (the others are returned unchanged).
QString userFilePath(const QString& path);

/// The size of the picture in a file as its header gives it (shown upright), without decoding it; an invalid size
/// when the file cannot be read or is not a picture that LoadPicture opens.
QSize PictureSize(const QString& path);

/// Raised by LoadSprite for a picture that is not of the sprite's size.
class SpriteSizeError : public PictureError {
public:
    SpriteSizeError(const QString& path, QSize found, QSize expected);
    QSize found() const { return m_found; }
    QSize expected() const { return m_expected; }

private:
    QSize m_found;
    QSize m_expected;
};

/// Opens a television sprite of size `expected` (136 × 384 at the large zoom, 68 × 192 and 34 × 96 at the medium
/// and small ones), e.g. one exported by the object tool. A file whose header gives another size raises
/// SpriteSizeError before anything is decoded, however large it claims to be; other failures raise PictureError as
/// LoadPicture.
QImage LoadSprite(const QString& path, QSize expected);

/// The file-name patterns ("*.bmp", "*.jpg", …) of every kind of picture LoadPicture opens with the image formats
/// this Qt build can read: a build without a WebP reader offers no "*.webp".
QStringList openablePicturePatterns();

/// The kinds of picture LoadPicture opens with the image formats this Qt build can read, as users know them, for a
/// sentence: "BMP, GIF, JPEG, PNG or WebP" (without WebP where the build has no reader for it).
QString openablePictureNames();

/// How a message names a file: its name without the folder, in curly quotes, e.g. “cat.jpg”.
QString quotedFileName(const QString& path);

/// How SavePicture writes the bitmap.
enum class BitmapDepth {
    /// 8 bits per pixel with a full 256-entry colour table, entry 0 pure yellow: what the object tool writes and
    /// reads. Exact when the picture has at most 255 colours besides pure yellow; reduced by libimagequant otherwise
    /// (pure yellow stays exact and no other pixel becomes pure yellow).
    Indexed8,
    /// Uncompressed 24 bits per pixel, always exact.
    Rgb24,
};

/// Encodes `picture` as an uncompressed Windows bitmap (BITMAPINFOHEADER, BI_RGB, bottom-up rows padded to 4 bytes).
///
/// `spriteTemplate`, when not null and of the picture's size, is the sprite the picture was painted on. When the
/// 8-bit table must be reduced, the template's colours get places of their own in it (all of them when there are at
/// most 64 besides pure yellow, otherwise the 64 that cover most of the pixels the paste left alone), so that every
/// pixel with such a colour keeps it exactly: the drawn television stays as it was outside the screen.
QByteArray encodeBitmap(const QImage& picture, BitmapDepth depth = BitmapDepth::Indexed8,
                        const QImage& spriteTemplate = QImage());

/// One frame of a sprite to encode: the picture, and the sprite it was painted on (see encodeBitmap).
struct BitmapFrame {
    QImage picture;
    QImage spriteTemplate;
};

/// 8-bit bitmaps of the frames of one sprite, its zooms, the largest first: the first exactly as encodeBitmap writes
/// it; each other in the same colour table when every colour its template shows where the paste left it alone has an
/// entry there (those pixels stay exact, the others take the nearest entry that is not yellow), and on its own as
/// encodeBitmap writes it otherwise. The game gives a sprite's frames one palette; and the table is chosen once,
/// where choosing it for each small frame again cost as much as for the large one.
std::vector<QByteArray> encodeSpriteFrames(std::span<const BitmapFrame> frames);

/// Writes `picture` to `path` as a Windows bitmap (see encodeBitmap), replacing a file of that name atomically: the
/// whole file is written to a temporary file in the same folder, put on the disk, and renamed over the target only
/// when every step has succeeded. A replaced file keeps its permission bits; a symbolic link to a file stays a link
/// and the file it points to is replaced.
///
/// Throws PictureError when the path cannot be written, when it names a folder, a device or another special file,
/// or a read-only file (unless the user may write it all the same, as the administrator may); then any file already
/// at `path` is unchanged and no temporary file is left behind.
void SavePicture(const QImage& picture, const QString& path, BitmapDepth depth = BitmapDepth::Indexed8,
                 const QImage& spriteTemplate = QImage());

} // namespace tellura
