#pragma once

#include "IffFile.h"

#include <QByteArrayView>
#include <QString>

namespace tellura::game {

/// The fields of an OBJD chunk this program uses. The chunk is a u32 version and then u16 fields; measured on the
/// game's objects (all of version 138, 216 bytes):
/// - offset 6, the base graphic: the id of the object's first draw group; offset 8, how many graphics it has (draw
///   groups base, base + 1, …);
/// - offset 20, the multi-tile master id: 0 for an object of one tile, otherwise the id shared by the group's tiles;
/// - offset 22, the tile's sub index: 0xFFFF for the group's leader, otherwise (row << 8) | column. The picnic set's
///   leader has no graphic and its nine tiles are rows 0–2 × columns 0–2, one OBJD and one draw group each (their draw
///   groups are in the .spf beside the .iff). The dart board's leader has a graphic of its own (101, also the target's
///   second one) and its four tiles are one row, columns 0–3;
/// - offset 28, the GUID (u32): two objects with one GUID cannot both load, so a copy needs a new one;
/// - offsets 128 and 130, the first of the tile's dynamic sprites and how many there are: sprites its draw groups
///   name that the game shows only while the object says so (the dart board's target: SPR2 300–309, the darts stuck
///   in it). 0 and 0 in every other object, and read as 0 from a chunk too short to hold them.
/// The object's name is the chunk's label.
struct ObjectDefinition {
    quint16 id = 0;
    QString name;
    quint32 version = 0;
    quint16 baseGraphic = 0;
    quint16 graphicCount = 0;
    quint16 masterId = 0;
    quint16 subIndex = 0;
    quint32 guid = 0;
    quint16 dynamicSpriteBase = 0;
    quint16 dynamicSpriteCount = 0;

    static constexpr quint16 kLeader = 0xFFFF;
    bool isMultiTile() const { return masterId != 0; }
    bool isLeader() const { return subIndex == kLeader; }
    /// The tile's row and column in a multi-tile group (not for the leader).
    int tileRow() const { return subIndex >> 8; }
    int tileColumn() const { return subIndex & 0xFF; }
};

/// Reads an object chunk. Throws GameFileError naming the chunk when it is shorter than the 32 bytes holding these
/// fields.
ObjectDefinition readObjectDefinition(const Chunk& chunk);

/// The bitmap file inside a BMP_ chunk (the catalogue picture of objects that have no thumbnail sprite), as it would
/// be on disk: a view into the chunk. Measured: 8342 bytes for the catalogue picture, and the bitmap's file-size field
/// is 0, so a reader must go by its other fields.
inline QByteArrayView bitmapBytes(const Chunk& chunk) {
    return chunk.content();
}

} // namespace tellura::game
