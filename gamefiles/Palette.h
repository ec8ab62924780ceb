#pragma once

#include "IffFile.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace tellura::game {

/// A PALT chunk: u32 version, u32 count, u32 0, u32 0, then count RGB triples. Measured: version 1, 256 colours and
/// 784 bytes in every palette of the game's files. Several sprites often share one palette (29 of 48 object files),
/// so a sprite that needs other colours gets a palette of its own: a new PALT under an unused id
/// (IffFile::unusedId), named by the sprite's paletteId.
struct Palette {
    struct Colour {
        std::uint8_t r = 0, g = 0, b = 0;
        bool operator==(const Colour&) const = default;
    };

    quint32 version = 1;
    /// The count as stored; colours past it are black.
    quint32 count = 256;
    quint32 reserved1 = 0;
    quint32 reserved2 = 0;
    std::array<Colour, 256> colours{};
};

/// Reads a palette chunk. Throws GameFileError naming the chunk when it is shorter than its header, holds more than
/// 256 colours or fewer bytes than its count needs.
Palette readPalette(const Chunk& chunk);

/// The contents of a PALT chunk for `palette`: its header and `count` colours (784 bytes for 256).
QByteArray encodePalette(const Palette& palette);

} // namespace tellura::game
