#pragma once

#include "IffFile.h"

#include <cstdint>
#include <vector>

namespace tellura::game {

/// An SPR# chunk, the older sprite kind that the game's walls use (read only). u32 version (502–505), u32 frame count,
/// u32 palette id, one u32 offset per frame; the whole chunk is big-endian when its first two bytes are 0, else
/// little-endian (measured: WallJadeTile.wll, version 504, little-endian). A frame is u32 (0), u16 height, u16 width
/// and byte pairs (command, count): rows 0x00 and 0x10 start the frame, 0x04 one row of `count` bytes including the
/// pair, 0x09 `count` rows with nothing drawn, 0x05 the end. Inside a row: 0x01 `count` pixels not drawn, 0x02 `count`
/// pixels of one colour (colour byte and a pad byte), 0x03 `count` colour bytes, padded to even.
struct WallSprite {
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> colour; ///< width × height, 0 where not drawn
        std::vector<std::uint8_t> drawn;  ///< 1 drawn, 0 not
    };
    quint32 version = 0;
    quint32 paletteId = 0;
    bool bigEndian = false;
    std::vector<Frame> frames;
};

/// Decodes a wall sprite chunk and its frames, under the same checks and pixel bound as readSprite. Throws
/// GameFileError naming the chunk when it cannot be used.
WallSprite readWallSprite(const Chunk& chunk);

} // namespace tellura::game
