#pragma once

#include "IffFile.h"

#include <vector>

namespace tellura::game {

/// A DGRP chunk: what the game draws for one graphic of an object. It has an image for each rotation (direction
/// 0x01, 0x04, 0x10, 0x40) and zoom (1 small, 2 medium, 3 large), and each image lists the sprite frames laid on top
/// of each other, each at a pixel offset and possibly mirrored.
///
/// Layouts, little-endian, after a u16 version:
/// - 20000–20002: u16 image count; per image u16 sprite count, u8 direction, u8 zoom; per sprite u16 type, u16 SPR2 id,
///   u16 frame, u16 flags, i16 x, i16 y, and 4 more bytes in 20001 (skipped).
/// - 20003–20004: u32 image count; per image u32 direction, u32 zoom, u32 sprite count; per sprite u32 SPR2 id,
///   u32 frame, i32 x, i32 y, f32 z, u32 flags, and 8 more bytes in 20004 (skipped).
/// Measured on the game's objects: 225 of 228 draw groups are 20004, the rest 20000 and 20001; every one has 12 images.
/// The frame index usually is rotation + 4 × zoom step (0 = large), but one reference in nine is otherwise: symmetric
/// objects reuse 6 frames mirrored, columns 3 (one per zoom). The draw group decides. Draw groups often name sprites
/// that are not in the file (DormPainting): a drawing skips them.
///
/// Drawing a draw group into a picture is not this library's work; it belongs with the pictures (compositing), which
/// reads the frames with readSprite and places each at its image's offsets.
struct DrawGroup {
    struct SpriteRef {
        quint32 spriteId = 0; ///< the SPR2 chunk's id
        quint32 frame = 0;    ///< the frame's index in that sprite
        qint32 x = 0;         ///< pixel offset at the image's zoom
        qint32 y = 0;
        float z = 0;       ///< 20003 and later; 0 otherwise
        quint32 flags = 0; ///< bit 0: mirrored left to right
        quint16 type = 0;  ///< 20000–20002 only (measured 0xFFFD)
        bool mirrored() const { return (flags & 1) != 0; }
    };
    struct Image {
        quint32 direction = 0; ///< 0x01, 0x04, 0x10 or 0x40
        quint32 zoom = 0;      ///< 1 small, 2 medium, 3 large
        std::vector<SpriteRef> sprites;
    };

    quint16 version = 0;
    std::vector<Image> images;

    /// The image of that direction and zoom, or nullptr.
    const Image* image(quint32 direction, quint32 zoom) const;
};

/// Reads a draw group chunk. Throws GameFileError naming the chunk for an unknown version or a count its bytes cannot
/// hold; the file's other chunks stay readable.
DrawGroup readDrawGroup(const Chunk& chunk);

} // namespace tellura::game
