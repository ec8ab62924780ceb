#pragma once

#include "Utf8.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <span>
#include <string_view>

namespace tellura {

/// Which edition of the game the user has: the base game, or the game with its Superstar expansion pack (four more
/// channels and the wall-mounted television).
enum class ExpansionMode { Base, Superstar };

/// The televisions, in the order the choosers list them.
enum class TelevisionModel { Expensive, Cheap, Moderate, WallMount };

/// The channels, in their fixed order; the last four exist with Superstar only.
enum class Channel { Action, Horror, Romance, Cartoon, Discovery, Studio, News, Sports };

/// Which floor tile of a television a sprite belongs to. One-tile televisions have the single tile Only.
enum class TileSide { Only, Left, Right };

/// The skew transfer's angle for every tile: the slant of the game's isometric view.
inline constexpr float kSkewAngle = 27.0f;
/// Every template sprite is this size.
inline constexpr QSize kSpriteSize{136, 384};

/// The game's three zooms, numbered as the object tool's export numbers them: 0 large, 1 medium, 2 small. Every
/// coordinate of the medium zoom is half the large one's, and of the small one a quarter.
inline constexpr int kZoomCount = 3;
constexpr int zoomFactor(int zoom) {
    return 1 << zoom;
}
/// The size of a television's sprite at `zoom`: 136 × 384, 68 × 192 or 34 × 96.
constexpr QSize spriteSizeAt(int zoom) {
    return QSize(kSpriteSize.width() / zoomFactor(zoom), kSpriteSize.height() / zoomFactor(zoom));
}
/// "large", "medium" or "small".
QString zoomWord(int zoom);

/// One floor tile of a television: the template sprite it starts from, and where the skew transfer puts the screen
/// image's top-left pixel on it.
struct TileConfig {
    TileSide side;
    std::string_view templateResource; ///< Qt resource path of the 136 x 384 template sprite
    int destinationX;
    int destinationY;
    QRect spriteBounds; ///< the inclusive box the television fills on the template sprite; yellow all around it
};

/// One row of an editor's save table: a channel of one tile, and the file name that the object tool gave its sprite on
/// export.
struct SaveTarget {
    Channel channel;
    TileSide tile;
    std::string_view defaultFileName; ///< e.g. "left-News_large_front_p.bmp"
    std::string_view spriteNote;      ///< e.g. "sprite2218, sprite2219, sprite2220"; "sprite0200 " keeps its blank
};

/// Everything one screen editor window needs to know about its television.
struct EditorConfig {
    std::string_view windowName; ///< "TS_Form3" ... "SS_Form6"
    ExpansionMode edition;
    TelevisionModel model;
    QSize screenSize;                     ///< size of the screen-image box = size of the default screen image
    std::string_view screenImageResource; ///< Qt resource path of the default (switched-off) screen image
    std::span<const TileConfig> tiles;    ///< the left tile before the right one; one entry for one-tile models
    std::span<const SaveTarget> saveTable;

    bool isTwoTile() const { return tiles.size() == 2; }
    /// The tile of that side, or nullptr.
    const TileConfig* tile(TileSide side) const;
    /// The save-table row of that channel and tile, or nullptr.
    const SaveTarget* saveTarget(Channel channel, TileSide side) const;
};

/// All seven editors: TS_Form3, TS_Form4, TS_Form5, SS_Form3, SS_Form4, SS_Form5, SS_Form6.
std::span<const EditorConfig> allEditorConfigs();
/// The televisions of an edition in chooser order (the base game has no Wall Mount).
std::span<const TelevisionModel> modelsFor(ExpansionMode edition);
/// The channels of an edition in their fixed order.
std::span<const Channel> channelsFor(ExpansionMode edition);
/// The editor of that television in that edition, or nullptr when the edition does not have it.
const EditorConfig* findEditorConfig(ExpansionMode edition, TelevisionModel model);
/// The editor with that window name, or nullptr.
const EditorConfig* findEditorConfig(std::string_view windowName);

/// "Television - Expensive", ... as the choosers caption them.
QString modelCaption(TelevisionModel model);
/// Where the object tool lists the television: "tvs - Television - Expensive", ...
QString transmogrifierListing(TelevisionModel model);
/// "Action", "Horror", ... as the channel options caption them.
QString channelCaption(Channel channel);

} // namespace tellura
