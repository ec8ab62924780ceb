#pragma once

#include "GameFileError.h"
#include "IffFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <vector>

namespace tellura::game {

/// One frame of an SPR2 sprite, decoded into plain arrays of width × height, row by row from the top.
///
/// Each pixel is either drawn or not (`drawn`, 1 or 0). A pixel that is not drawn has colour 0, depth 255 and alpha
/// 0. A drawn pixel has its colour index into the sprite's palette, its depth (0 nearest, 255 farthest) and its alpha,
/// 0–31 with 31 fully opaque:
/// - pixels of the opaque run (command 1) have their depth and alpha 31;
/// - pixels of the run with alpha (command 2) have their depth and their own alpha (measured: 1–30; 0 is drawn but
///   invisible, and a stored 31 reads as any opaque pixel);
/// - pixels of the colour-only run (command 6, floors) have depth 255 and alpha 31.
/// So "drawn" is `drawn`, "fully opaque" is drawn with alpha 31, and the alpha is `alpha`.
///
/// The see-through index (`transparentIndex`) is the sprite's key colour. Measured: it is the same in every frame of a
/// sprite, its colour is not always yellow, and a few thousand pixels of the game's objects are drawn in it all the
/// same. They are decoded as drawn, as the file has them.
struct SpriteFrame {
    int width = 0;            ///< u16 in the file
    int height = 0;           ///< u16 in the file
    quint32 flags = 0;        ///< 1 colour, 2 depth, 4 alpha; the game's objects have 7, floors 1
    quint16 paletteField = 0; ///< a palette id in the frame header that version 1000 leaves as junk: kept
    quint16 transparentIndex = 0;
    qint16 y = 0; ///< where the frame sits on the object's image at its zoom
    qint16 x = 0;
    std::vector<std::uint8_t> colour;
    std::vector<std::uint8_t> depth;
    std::vector<std::uint8_t> alpha;
    std::vector<std::uint8_t> drawn;
    /// The frame's bytes as read (header, rows and end marker); empty for a frame made by the program. encodeSprite
    /// writes them back unchanged when the pixels did not change.
    QByteArray original;

    static constexpr std::uint8_t kOpaque = 31;
    static constexpr std::uint8_t kFarthest = 255;

    std::size_t index(int px, int py) const { return std::size_t(py) * std::size_t(width) + std::size_t(px); }
    bool isDrawn(int px, int py) const { return drawn[index(px, py)] != 0; }
    bool isOpaque(int px, int py) const { return isDrawn(px, py) && alpha[index(px, py)] == kOpaque; }
    /// A frame of that size with nothing drawn.
    static SpriteFrame blank(int width, int height);
    /// True when both frames draw the same pixels with the same colour, depth and alpha (the values of pixels that
    /// are not drawn do not count, as the file cannot hold them).
    bool samePixels(const SpriteFrame& other) const;
    /// True when the 16-byte headers match (size, flags, palette field, see-through index, position).
    bool sameHeader(const SpriteFrame& other) const;
};

/// An SPR2 chunk (version 1000): u32 version, u32 frame count, u32 palette id, one u32 offset per frame from the
/// start of the contents, then the frames.
///
/// Measured on the game's objects: the first frame starts at 48 × frame count and the bytes between the offset table
/// and it hold junk; floors' sprites have no such gap. Frames follow their offsets, back to back, to the chunk's end.
/// A frame is a 16-byte header (u16 width, u16 height, u32 flags, u16 palette (junk), u16 see-through index, i16 y,
/// i16 x) and u16 row commands (command = value >> 13, count = value & 0x1FFF):
/// - 0: one row; count is the row's length in bytes including this marker (always even). Inside it u16 pixel
///   commands: 1 opaque run of count (depth, colour) pairs; 2 run of count (depth, colour, alpha) triples and a pad
///   byte when count is odd; 3 count pixels not drawn; 6 count colour bytes and a pad byte when count is odd. Pixels
///   past a row's last command are not drawn. The pad byte is 0xB0.
/// - 4: count rows with nothing drawn.
/// - 5: the end of the frame.
/// Frames of 0 × 0 (an end marker alone) are common.
struct Sprite {
    quint16 id = 0; ///< the chunk's id, for messages
    FileLabel file; ///< the file it came from, for messages
    quint32 version = 1000;
    quint32 paletteId = 0; ///< the id of its PALT chunk; several sprites often share one
    std::vector<SpriteFrame> frames;
    /// The bytes between the offset table and the first frame as read (junk); written back while the frame count
    /// stays. With another frame count the frames follow the table directly, as in the floors' sprites.
    QByteArray tableGap;
    /// The chunk's contents as read, written back untouched when nothing changed; empty for a sprite made anew.
    QByteArray original;
};

/// Decodes a sprite chunk and every frame of it. Throws GameFileError naming the file, the chunk and the fault (a
/// frame that runs past the chunk, a row past the frame's height, a run past its width, an unknown command, an alpha
/// above 31, a frame count or size the chunk's bytes cannot hold) when the chunk cannot be used; the file's other
/// chunks stay readable.
///
/// Bounds: every offset, count and size is checked against the chunk before use. A frame's arrays hold width × height
/// pixels, and a short run of bytes can claim a huge frame (a few "skip 8191 rows" commands). So the frames of one
/// chunk may hold together at most kSpritePixelAllowance pixels plus kSpritePixelsPerByte per byte of the chunk: 16
/// times the densest frame of the game's objects (4 pixels a byte), and far beyond any real sprite; at four bytes a
/// pixel that bounds the memory of a chunk's decoded frames to 4 MiB plus 256 bytes per byte of the chunk.
Sprite readSprite(const Chunk& chunk);

inline constexpr quint64 kSpritePixelAllowance = 1u << 20;
inline constexpr quint64 kSpritePixelsPerByte = 64;

/// The game's commands for one frame (header included). Opaque pixels become command 1 runs, pixels with alpha below
/// 31 command 2 runs (padded with 0xB0 when odd), gaps command 3, rows with nothing drawn command 4; a colour-only
/// frame (flags without the depth bit) writes its opaque pixels of depth 255 as command 6 runs. Nothing is written
/// after a row's last drawn pixel, and the rows up to the frame's height are always all covered, as in the game's
/// files. decodeSpriteFrame of the result gives back the same pixels.
///
/// Throws GameFileError (Action::Write; `file`, `chunkId` and `index` name the frame in the message) when the arrays
/// do not have width × height entries, an alpha is above 31, or a row needs more than the 8,191 bytes a row command
/// can hold.
QByteArray encodeSpriteFrame(const SpriteFrame& frame, const FileLabel& file = {}, quint16 chunkId = 0, int index = 0);

/// Decodes one frame from its bytes (header first; bytes after its end marker are ignored), under the same checks and
/// pixel bound as readSprite, with the frame's bytes as the chunk. `file`, `chunkId` and `index` name it in messages.
SpriteFrame decodeSpriteFrame(QByteArrayView bytes, const FileLabel& file = {}, quint16 chunkId = 0, int index = 0);

/// The contents of an SPR2 chunk for `sprite`. A frame whose pixels did not change from its `original` bytes keeps
/// those bytes (with its new header when only the header changed), so the chunk changes only where a frame did; a
/// sprite with nothing changed gives back `original` exactly. The offset table is rebuilt; the gap after it is kept
/// while the frame count is the same.
///
/// No pixel this changes may be drawn in the frame's see-through index (the game would show it as a hole where the
/// picture was meant): callers choose colours without it. Every drawn pixel counts as changed in a new frame, or when
/// the frame's see-through index changed. Throws GameFileError (Action::Write) for such a pixel, or for a frame
/// encodeSpriteFrame refuses.
QByteArray encodeSprite(const Sprite& sprite);

} // namespace tellura::game
