#pragma once

#include "DrawGroupDrawing.h"
#include "ObjectDefinition.h"

#include <QString>
#include <stdexcept>
#include <vector>

namespace tellura {

// How the game places the tiles of a multi-tile object, measured on its objects.
//
// A multi-tile object is one object definition per tile, all with the same multi-tile master id, and a leader
// (sub index 0xFFFF). Every other definition is a tile at (row, column) = (sub index >> 8, sub index & 0xFF) and draws
// its own draw group (base graphic + the object's graphic, usually 0); a tile with no graphic (the dart board's two
// reserved tiles) draws nothing but still takes its place. The leader is not put in the world: it never draws in
// the whole object, whatever graphic it has (the dart board's leader has the target's board alone, "Dartboard
// Catalog", for the catalogue).
//
// Tile (row, column) stands on the floor at world (row, column) turned with the view: view 0 as it is, each next view
// a quarter turn further, so (row, column) becomes (−column, row), (−row, −column), (column, −row). World (x, y) is
// on the screen at (64 (x − y), 32 (x + y)) pixels from world (0, 0) at the large zoom, half that at the medium and a
// quarter at the small one: each tile's anchor (tileAnchor) lands there. Checked on the picnic set (a beach blanket
// and umbrella on 3 × 3 tiles, named "Top Corner" at (0, 0), "Right Corner" at (2, 0), "Left Corner" at (0, 2),
// "Bottom Corner" at (2, 2)): in view 0 its corners stand where their names say, and the blanket's pattern and the
// umbrella's four pieces join across the tiles in every view and zoom; and on the dart board (one row of four), whose
// throw line lies on the floor two tiles out from the target's wall, parallel to it.
//
// Depth: a tile's frames are drawn with their depths moved by the tile's depthOffset, kDepthPerTile less for every
// tile it stands nearer than tile (0, 0) (its anchor 32 pixels lower at the large zoom) and more for every tile
// farther, at every zoom. Measured on the picnic set's blanket, a flat cloth over all nine tiles: its depth falls by
// 1.52 for each pixel down the screen, 48.6 a tile; with 48 a tile the depths of neighbouring tiles meet at their
// seams (a mean mismatch of 0.6 across 2,182 seam pixels in the four views, against 1.1 with 47 and 1.0 with 49, and
// the same on the second blanket), and without it the front tiles' blanket covers the umbrella.

/// How much a tile's depths grow for each tile it stands farther back.
inline constexpr int kDepthPerTile = 48;

/// Where tile (row, column) of a multi-tile object has its anchor at `view` and `zoom`, relative to tile (0, 0)'s.
QPoint tileAnchorOffset(int row, int column, int view, int zoom);
/// What tile (row, column) adds to its frames' depths at `view`.
int tileDepthOffset(int row, int column, int view);

/// An object of an IFF file as the game puts it in the world: the tiles it draws.
struct WholeObject {
    std::size_t part = 0;                      ///< the IFF file holding its definitions (ObjectFile::parts)
    game::ObjectDefinition leader;             ///< the object itself for one tile; the leader of a multi-tile object
    std::vector<game::ObjectDefinition> tiles; ///< row by row, column by column; the object itself for one tile
    bool isMultiTile() const { return leader.isMultiTile(); }
};

/// What the user asked for that the file does not have: no object of that id, an id in several IFF files of an
/// archive, a view outside 0–3. message() is a sentence for the user naming the file.
class ObjectChoiceError : public std::runtime_error {
public:
    explicit ObjectChoiceError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

/// The object that object definition `objectId` belongs to: for a tile or the leader of a multi-tile object, the
/// whole multi-tile object (every definition of the same IFF file with its master id); otherwise the object itself.
/// `fileName` names the IFF file to look in (compared without regard to case); empty, the one file that has such a
/// definition. Throws ObjectChoiceError when no IFF file (or not `fileName`) has it, or several do and `fileName` is
/// empty, and game::GameFileError when a definition cannot be read.
WholeObject findWholeObject(const game::ObjectFile& file, quint16 objectId, const QString& fileName = {});

/// The whole object drawn as the game shows it in `view` and `zoom`: every tile's draw group (its base graphic +
/// `graphic`; none for a tile with fewer graphics) at its tile's place, each tile's dynamic sprites left out.
/// `sprites` is the library of the object's IFF file (object.part). A draw group that is not in the file draws
/// nothing. Throws game::GameFileError when a draw group or sprite it needs cannot be read.
Drawing drawWholeObject(SpriteLibrary& sprites, const WholeObject& object, int view, int zoom, int graphic = 0);

} // namespace tellura
