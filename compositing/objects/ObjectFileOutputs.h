#pragma once

#include "ObjectDrawing.h"

#include <QJsonDocument>
#include <QString>
#include <array>

namespace tellura {

/// What an object file holds, as JSON:
///
///     {"file": "NoPetSign.far", "iffFiles": [{"name": "NoPetSign.iff",
///       "objects": [{"id": 16807, "label": "Download - No Pets Sign", "guid": "0xBBA46C20"}],
///       "sprites": [{"id": 128, "label": "pet sign graphic", "palette": 0,
///                    "frames": [{"width": 34, "height": 110, "x": 51, "y": 240, "transparent": 15, "flags": 7}, …]}],
///       "drawGroups": [{"id": 128, "label": "pet draw group"}]}]}
///
/// IFF files in the order of the object file's parts, chunks in file order, frames in frame order. The GUID is written
/// as hexadecimal text, as the game's tools show it; a tile of a multi-tile object also has "tile": {"row", "column"},
/// its leader "leader": true. Every object definition, sprite and draw group is read, so that a damaged one refuses
/// the whole file: throws game::GameFileError naming the file, the chunk and the reason.
QJsonDocument objectFileListing(const game::ObjectFile& file);

/// Writes every frame of every SPR2 sprite of `file` as PNG: `folder/<IFF file name>/<sprite id>/<frame index>.png`
/// (Format_RGBA8888 as frameColours gives it: the palette's colour, alpha 255 for fully opaque pixels and
/// round(alpha × 255 / 31) for the others, 0 where nothing is drawn) and beside it `<frame index>-depth.png` (8-bit
/// grey, frameDepth). 0 × 0 frames write nothing, and a sprite of such frames alone no folder.
///
/// All or nothing: every sprite and its palette is read and every picture encoded before the first file is written,
/// so a damaged sprite or a missing palette throws game::GameFileError with nothing written; a file that cannot be
/// written throws PictureError naming it, after removing what this call wrote. Files already in `folder` under the same
/// names are replaced.
void writeSpriteFrames(const game::ObjectFile& file, const QString& folder);

/// The whole object that `objectId` belongs to (findWholeObject) drawn in one view at every zoom, and what lies where.
struct ObjectViewDrawing {
    QString fileName; ///< the object file's name, for the description
    WholeObject object;
    QString iffName; ///< the IFF file holding the object's definitions
    int view = 0;
    std::array<Drawing, 3> zooms; ///< large, medium, small
    /// The description written beside the pictures:
    ///
    ///     {"file": "PicnicUmbrellas.far", "iffFile": "PicnicUmbrella1.iff", "object": 16811, "name": "…",
    ///      "view": 0, "zooms": [{"zoom": "large", "picture": "0-large.png", "width": 392, "height": 512,
    ///        "tiles": [{"object": 16814, "name": "…", "row": 0, "column": 0, "drawGroup": 120,
    ///                   "canvas": {"x": 128, "y": 0, "width": 136, "height": 384},
    ///                   "sprites": [{"sprite": 102, "frame": 0, "mirrored": false,
    ///                                "x": 198, "y": 315, "width": 123, "height": 65}, …]}, …]}, …]}
    ///
    /// "object" is the whole object's id (the leader's for a multi-tile object); each tile's "canvas" is where its
    /// 136 × 384 canvas (68 × 192, 34 × 96) lies in the drawing, and each sprite where its frame lies. A tile without a
    /// draw group has "drawGroup": null and no sprites.
    QJsonDocument description() const;
    /// The folder name the pictures go in: the whole object's id.
    QString folderName() const { return QString::number(object.leader.id); }
    /// The picture's file name at `zoom`: "<view>-large.png", "<view>-medium.png", "<view>-small.png".
    QString pictureName(int zoom) const;
    /// The description's file name: "<view>.json".
    QString descriptionName() const;
};

/// Draws the whole object of `objectId` (a tile's or the leader's id, as objectFileListing gives it) in `view` (0–3)
/// at the three zooms. `iffName` picks the IFF file of an archive (see findWholeObject). Throws ObjectChoiceError for
/// a view outside 0–3 or an object the file does not have, and game::GameFileError when a chunk it needs cannot be
/// read.
ObjectViewDrawing drawObjectView(const game::ObjectFile& file, quint16 objectId, int view, const QString& iffName = {});

/// Writes the drawing into `folder/<folderName>/`: the three pictures (RGBA PNG, alpha 0 where nothing is drawn) and
/// the description, all or nothing (every file is encoded first; a file that cannot be written throws PictureError
/// naming it, after removing what this call wrote).
void saveObjectView(const ObjectViewDrawing& drawing, const QString& folder);

} // namespace tellura
