/*
 * Finds which object definitions make up a whole object and draws them together on one picture.
 * findWholeObject picks the single IFF file holding the requested id; for a multi-tile object it
 * then gathers every definition sharing that id's master id, keeps the first leader apart and
 * sorts the tiles by sub index. drawWholeObject turns each gathered tile into a TileToDraw, with
 * its anchor and depth offsets taken from worldOf's rotation, and hands them all to drawTiles.
 */
#include "ObjectDrawing.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace tellura {

using namespace game;

namespace {

/// World (x, y) of tile (row, column) in `view`.
QPoint worldOf(int row, int column, int view) {
    // Masking with 3 keeps any view to a quarter turn; for example, tile (1, 0) in view 1 stands
    // at world (0, 1).
    switch (view & 3) {
    case 0:
        return {row, column};
    case 1:
        return {-column, row};
    case 2:
        return {-row, -column};
    default:
        return {column, -row};
    }
}

QString quoted(const QString& name) {
    return QStringLiteral("“%1”").arg(name);
}

} // namespace

// Tile (0, 1) in view 0 is at world (0, 1), so at the large zoom its anchor lies 64 × (0 − 1), 32
// × (0 + 1) = (−64, 32) from tile (0, 0)'s; at the small zoom the steps are 16 and 8, giving (−16,
// 8).
QPoint tileAnchorOffset(int row, int column, int view, int zoom) {
    const QPoint world = worldOf(row, column, view);
    return QPoint((64 >> zoom) * (world.x() - world.y()), (32 >> zoom) * (world.x() + world.y()));
}

// A larger x + y stands nearer the viewer, so the offset falls: tile (1, 1) in view 0 gets −48 × 2
// = −96.
int tileDepthOffset(int row, int column, int view) {
    const QPoint world = worldOf(row, column, view);
    return -kDepthPerTile * (world.x() + world.y());
}

ObjectChoiceError::ObjectChoiceError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message) {}

WholeObject findWholeObject(const ObjectFile& file, quint16 objectId, const QString& fileName) {
    const QString fileShown = quoted(QFileInfo(file.path()).fileName());
    std::vector<std::size_t> holders;
    // With no name asked for, fileFound starts true, so only a named file that matches no part
    // gives the "no file named" error.
    bool fileFound = fileName.isEmpty();
    for (std::size_t p = 0; p < file.parts().size(); ++p) {
        const ObjectFile::Part& part = file.parts()[p];
        if (!fileName.isEmpty() && part.name.compare(fileName, Qt::CaseInsensitive) != 0)
            continue;
        fileFound = true;
        if (part.iff.find(kObjectType, objectId))
            holders.push_back(p);
    }
    if (!fileFound)
        throw ObjectChoiceError(QStringLiteral("%1 has no file named %2.").arg(fileShown, quoted(fileName)));
    if (holders.empty())
        throw ObjectChoiceError(
            fileName.isEmpty()
                ? QStringLiteral("%1 has no object %2.").arg(fileShown).arg(objectId)
                : QStringLiteral("%1 in %2 has no object %3.").arg(quoted(fileName), fileShown).arg(objectId));
    // Without a name to narrow the search, an id held by two or more IFF files is ambiguous, and
    // every holder is named so the user can choose.
    if (holders.size() > 1) {
        QStringList names;
        for (std::size_t p : holders)
            names << quoted(file.parts()[p].name);
        throw ObjectChoiceError(QStringLiteral("%1 has an object %2 in each of %3: choose the file to draw it from.")
                                    .arg(fileShown)
                                    .arg(objectId)
                                    .arg(names.join(QStringLiteral(", "))));
    }

    WholeObject whole;
    whole.part = holders.front();
    const IffFile& iff = file.parts()[whole.part].iff;
    const ObjectDefinition chosen = readObjectDefinition(*iff.find(kObjectType, objectId));
    if (!chosen.isMultiTile()) {
        whole.leader = chosen;
        whole.tiles.push_back(chosen);
        return whole;
    }
    // Only the first leader met is kept; the chosen definition, when it is a tile, is gathered
    // again by this loop because it shares its own master id.
    bool leaderFound = false;
    for (const Chunk* chunk : iff.chunksOfType(kObjectType)) {
        const ObjectDefinition definition = readObjectDefinition(*chunk);
        if (definition.masterId != chosen.masterId)
            continue;
        if (definition.isLeader()) {
            if (!leaderFound)
                whole.leader = definition;
            leaderFound = true;
        } else {
            whole.tiles.push_back(definition);
        }
    }
    if (!leaderFound)
        whole.leader = chosen; // a group without a leader: the chosen tile stands for the whole object
    // The sub index packs row << 8 | column, so sorting by it orders tiles row by row: 0x0002 (row
    // 0, column 2) comes before 0x0100 (row 1, column 0); the stable sort keeps reading order
    // among equal sub indexes.
    std::stable_sort(whole.tiles.begin(), whole.tiles.end(),
                     [](const ObjectDefinition& a, const ObjectDefinition& b) { return a.subIndex < b.subIndex; });
    return whole;
}

Drawing drawWholeObject(SpriteLibrary& sprites, const WholeObject& object, int view, int zoom, int graphic) {
    const ObjectFile& file = sprites.file();
    // groups is sized before the loop and never grows, so the pointers stored in tile.drawGroup
    // stay valid until drawTiles returns.
    std::vector<DrawGroup> groups(object.tiles.size());
    std::vector<TileToDraw> tiles;
    for (std::size_t t = 0; t < object.tiles.size(); ++t) {
        const ObjectDefinition& definition = object.tiles[t];
        TileToDraw tile;
        tile.tile.objectId = definition.id;
        // A one-tile object keeps row and column 0, which gives a zero anchor and depth offset.
        if (object.isMultiTile()) {
            tile.tile.row = definition.tileRow();
            tile.tile.column = definition.tileColumn();
        }
        tile.anchorOffset = tileAnchorOffset(tile.tile.row, tile.tile.column, view, zoom);
        tile.tile.depthOffset = tileDepthOffset(tile.tile.row, tile.tile.column, view);
        tile.hidden = HiddenSprites{definition.dynamicSpriteBase, definition.dynamicSpriteCount};
        // A negative graphic, one past the tile's graphicCount, or an id that would not fit 16
        // bits leaves the tile without a draw group; it is still pushed, so it keeps its place and
        // draws nothing.
        if (graphic >= 0 && graphic < definition.graphicCount && definition.baseGraphic + graphic <= 0xFFFF) {
            const quint16 id = quint16(definition.baseGraphic + graphic);
            // A draw group that findAcross cannot find likewise leaves the tile empty instead of
            // failing.
            if (const Chunk* chunk = file.findAcross(object.part, kDrawGroupType, id)) {
                groups[t] = readDrawGroup(*chunk);
                tile.drawGroup = &groups[t];
                tile.tile.drawGroupId = id;
            }
        }
        tiles.push_back(tile);
    }
    return drawTiles(sprites, tiles, view, zoom);
}

} // namespace tellura
