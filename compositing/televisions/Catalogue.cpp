/*
 * Holds the fixed catalogue of television editors as compile-time tables: seven editor rows, each
 * tying a window name, an edition and a model to a screen size, a default screen image, a tile
 * table and a save table, plus the models and channels each edition offers. The lookups are linear
 * searches over these constexpr arrays and return a pointer to the matching row, or nullptr when
 * nothing matches. The span functions hand out views of the same static arrays rather than copies.
 * The caption functions turn enum values into display text, with a fallback for values outside
 * their named cases. Nothing here changes after start-up.
 */
#include "Catalogue.h"

#include <algorithm>

namespace tellura {

namespace {

// Every value below is matched by something outside this program: the file names are the ones the object tool gives
// the sprites on export, the sprite numbers are the exported object's, and the geometry puts the picture on the
// screen drawn in the shipped template sprites. They are written out in full so that each can be read off and checked
// against the game; nothing here is derived at run time. The bounds of each television on its template sprite are
// those of our own drawings: the artwork generator draws them there, and the screen positions were measured
// against them.

// clang-format off

constexpr std::array kExpensiveTiles{
    //         side             template sprite                          DestinationX  DestinationY  television's bounds on the sprite
    TileConfig{TileSide::Left,  ":/assets/sprites/expensive-left.bmp",   37,           251,  QRect{QPoint{34, 227}, QPoint{85, 320}}},
    TileConfig{TileSide::Right, ":/assets/sprites/expensive-right.bmp",  -28,          284,  QRect{QPoint{19, 235}, QPoint{71, 327}}},
};
// QRect built from two corner points counts both corners as inside, so the Cheap television's
// bounds from (65, 266) to (91, 299) are 27 pixels wide and 34 high. Single-tile models use
// TileSide::Only, and EditorConfig::tile must be asked for that side to find their one tile.
constexpr std::array kCheapTiles{
    TileConfig{TileSide::Only,  ":/assets/sprites/cheap.bmp",            69,           281,  QRect{QPoint{65, 266}, QPoint{91, 299}}},
};
// Traced the same way, the Moderate bounds from (46, 249) to (106, 329) are 61 by 81 pixels,
// against a screen size of 44 by 41 in its editor row.
constexpr std::array kModerateTiles{
    TileConfig{TileSide::Only,  ":/assets/sprites/moderate.bmp",         57,           280,  QRect{QPoint{46, 249}, QPoint{106, 329}}},
};
// Only the SS_Form6 row uses these tiles, so Left and Right are the sides a Wall Mount save is
// looked up by.
constexpr std::array kWallMountTiles{
    TileConfig{TileSide::Left,  ":/assets/sprites/wallmount-left.bmp",   28,           143,  QRect{QPoint{28, 119}, QPoint{77, 209}}},
    TileConfig{TileSide::Right, ":/assets/sprites/wallmount-right.bmp",  -36,          175,  QRect{QPoint{13, 126}, QPoint{62, 216}}},
};

// The base game's names carry "-screen"; the Superstar pack's do not, and spell News and Sports with a capital.
// "sprite0200 " and "sprite1200 " keep the trailing blank that the editors have always shown.

constexpr std::array kBaseCheapSaves{
    //         channel             tile             default file name                           sprite note
    SaveTarget{Channel::Action,    TileSide::Only,  "action-screen_large_front_p.bmp",          "sprite0200 "},
    SaveTarget{Channel::Horror,    TileSide::Only,  "horror-screen_large_front_p.bmp",          "sprite0201"},
    SaveTarget{Channel::Romance,   TileSide::Only,  "romance-screen_large_front_p.bmp",         "sprite0202"},
    SaveTarget{Channel::Cartoon,   TileSide::Only,  "cartoon-screen_large_front_p.bmp",         "sprite0203"},
};
// These rows carry exactly the same default file names as kBaseCheapSaves, and only the sprite
// notes differ. So the editor row, not the file name, tells a Cheap save from a Moderate one.
constexpr std::array kBaseModerateSaves{
    SaveTarget{Channel::Action,    TileSide::Only,  "action-screen_large_front_p.bmp",          "sprite1200 "},
    SaveTarget{Channel::Horror,    TileSide::Only,  "horror-screen_large_front_p.bmp",          "sprite1201"},
    SaveTarget{Channel::Romance,   TileSide::Only,  "romance-screen_large_front_p.bmp",         "sprite1202"},
    SaveTarget{Channel::Cartoon,   TileSide::Only,  "cartoon-screen_large_front_p.bmp",         "sprite1203"},
};
// Four channels on each of two sides make eight rows, and each channel and side pair occurs once.
// saveTarget therefore finds at most one row, for example (Horror, Right) giving
// "right-horror-screen_large_front_p.bmp".
constexpr std::array kBaseExpensiveSaves{
    SaveTarget{Channel::Action,    TileSide::Left,  "left-action-screen_large_front_p.bmp",     "sprite2201"},
    SaveTarget{Channel::Horror,    TileSide::Left,  "left-horror-screen_large_front_p.bmp",     "sprite2202"},
    SaveTarget{Channel::Romance,   TileSide::Left,  "left-romance-screen_large_front_p.bmp",    "sprite2203"},
    SaveTarget{Channel::Cartoon,   TileSide::Left,  "left-cartoon-screen_large_front_p.bmp",    "sprite2204"},
    SaveTarget{Channel::Action,    TileSide::Right, "right-action-screen_large_front_p.bmp",    "sprite2401"},
    SaveTarget{Channel::Horror,    TileSide::Right, "right-horror-screen_large_front_p.bmp",    "sprite2402"},
    SaveTarget{Channel::Romance,   TileSide::Right, "right-romance-screen_large_front_p.bmp",   "sprite2403"},
    SaveTarget{Channel::Cartoon,   TileSide::Right, "right-cartoon-screen_large_front_p.bmp",   "sprite2404"},
};

// In the Superstar pack every channel covers three consecutive sprites of the exported object.
constexpr std::array kSuperstarCheapSaves{
    SaveTarget{Channel::Action,    TileSide::Only,  "action_large_front_p.bmp",                 "sprite0200, sprite0201, sprite0202"},
    SaveTarget{Channel::Horror,    TileSide::Only,  "horror_large_front_p.bmp",                 "sprite0203, sprite0204, sprite0205"},
    SaveTarget{Channel::Romance,   TileSide::Only,  "romance_large_front_p.bmp",                "sprite0206, sprite0207, sprite0208"},
    SaveTarget{Channel::Cartoon,   TileSide::Only,  "cartoon_large_front_p.bmp",                "sprite0209, sprite0210, sprite0211"},
    SaveTarget{Channel::Discovery, TileSide::Only,  "discovery_large_front_p.bmp",              "sprite0212, sprite0213, sprite0214"},
    SaveTarget{Channel::Studio,    TileSide::Only,  "studio_large_front_p.bmp",                 "sprite0215, sprite0216, sprite0217"},
    SaveTarget{Channel::News,      TileSide::Only,  "News_large_front_p.bmp",                   "sprite0218, sprite0219, sprite0220"},
    SaveTarget{Channel::Sports,    TileSide::Only,  "Sports_large_front_p.bmp",                 "sprite0221, sprite0222, sprite0223"},
};
// The file names repeat those of kSuperstarCheapSaves; only the sprite notes move, numbered from
// 1200 instead of 0200.
constexpr std::array kSuperstarModerateSaves{
    SaveTarget{Channel::Action,    TileSide::Only,  "action_large_front_p.bmp",                 "sprite1200, sprite1201, sprite1202"},
    SaveTarget{Channel::Horror,    TileSide::Only,  "horror_large_front_p.bmp",                 "sprite1203, sprite1204, sprite1205"},
    SaveTarget{Channel::Romance,   TileSide::Only,  "romance_large_front_p.bmp",                "sprite1206, sprite1207, sprite1208"},
    SaveTarget{Channel::Cartoon,   TileSide::Only,  "cartoon_large_front_p.bmp",                "sprite1209, sprite1210, sprite1211"},
    SaveTarget{Channel::Discovery, TileSide::Only,  "discovery_large_front_p.bmp",              "sprite1212, sprite1213, sprite1214"},
    SaveTarget{Channel::Studio,    TileSide::Only,  "studio_large_front_p.bmp",                 "sprite1215, sprite1216, sprite1217"},
    SaveTarget{Channel::News,      TileSide::Only,  "News_large_front_p.bmp",                   "sprite1218, sprite1219, sprite1220"},
    SaveTarget{Channel::Sports,    TileSide::Only,  "Sports_large_front_p.bmp",                 "sprite1221, sprite1222, sprite1223"},
};
// Shared by the Superstar Expensive and Wall Mount editors: both number their tiles' sprites from 2200 and 2400.
constexpr std::array kSuperstarTwoTileSaves{
    SaveTarget{Channel::Action,    TileSide::Left,  "left-action_large_front_p.bmp",            "sprite2200, sprite2201, sprite2202"},
    SaveTarget{Channel::Horror,    TileSide::Left,  "left-horror_large_front_p.bmp",            "sprite2203, sprite2204, sprite2205"},
    SaveTarget{Channel::Romance,   TileSide::Left,  "left-romance_large_front_p.bmp",           "sprite2206, sprite2207, sprite2208"},
    SaveTarget{Channel::Cartoon,   TileSide::Left,  "left-cartoon_large_front_p.bmp",           "sprite2209, sprite2210, sprite2211"},
    SaveTarget{Channel::Discovery, TileSide::Left,  "left-discovery_large_front_p.bmp",         "sprite2212, sprite2213, sprite2214"},
    SaveTarget{Channel::Studio,    TileSide::Left,  "left-studio_large_front_p.bmp",            "sprite2215, sprite2216, sprite2217"},
    SaveTarget{Channel::News,      TileSide::Left,  "left-News_large_front_p.bmp",              "sprite2218, sprite2219, sprite2220"},
    SaveTarget{Channel::Sports,    TileSide::Left,  "left-Sports_large_front_p.bmp",            "sprite2221, sprite2222, sprite2223"},
    SaveTarget{Channel::Action,    TileSide::Right, "right-action_large_front_p.bmp",           "sprite2400, sprite2401, sprite2402"},
    SaveTarget{Channel::Horror,    TileSide::Right, "right-horror_large_front_p.bmp",           "sprite2403, sprite2404, sprite2405"},
    SaveTarget{Channel::Romance,   TileSide::Right, "right-romance_large_front_p.bmp",          "sprite2406, sprite2407, sprite2408"},
    SaveTarget{Channel::Cartoon,   TileSide::Right, "right-cartoon_large_front_p.bmp",          "sprite2409, sprite2410, sprite2411"},
    SaveTarget{Channel::Discovery, TileSide::Right, "right-discovery_large_front_p.bmp",        "sprite2412, sprite2413, sprite2414"},
    SaveTarget{Channel::Studio,    TileSide::Right, "right-studio_large_front_p.bmp",           "sprite2415, sprite2416, sprite2417"},
    SaveTarget{Channel::News,      TileSide::Right, "right-News_large_front_p.bmp",             "sprite2418, sprite2419, sprite2420"},
    SaveTarget{Channel::Sports,    TileSide::Right, "right-Sports_large_front_p.bmp",           "sprite2421, sprite2422, sprite2423"},
};

// Each edition and model pair occurs in one row only, so findEditorConfig by edition and model
// cannot be ambiguous. The two Expensive rows share their tiles, screen size and default image and
// differ only in window name, edition and save table. The row order here is the order
// allEditorConfigs hands out.
constexpr std::array kEditors{
    //           window      edition                   model                       screen size    default screen image               tiles            save table
    EditorConfig{"TS_Form3", ExpansionMode::Base,      TelevisionModel::Expensive, QSize{95, 65}, ":/assets/screens/expensive.bmp",  kExpensiveTiles, kBaseExpensiveSaves},
    EditorConfig{"TS_Form4", ExpansionMode::Base,      TelevisionModel::Cheap,     QSize{15, 15}, ":/assets/screens/cheap.bmp",      kCheapTiles,     kBaseCheapSaves},
    EditorConfig{"TS_Form5", ExpansionMode::Base,      TelevisionModel::Moderate,  QSize{44, 41}, ":/assets/screens/moderate.bmp",   kModerateTiles,  kBaseModerateSaves},
    EditorConfig{"SS_Form3", ExpansionMode::Superstar, TelevisionModel::Expensive, QSize{95, 65}, ":/assets/screens/expensive.bmp",  kExpensiveTiles, kSuperstarTwoTileSaves},
    EditorConfig{"SS_Form4", ExpansionMode::Superstar, TelevisionModel::Cheap,     QSize{15, 15}, ":/assets/screens/cheap.bmp",      kCheapTiles,     kSuperstarCheapSaves},
    EditorConfig{"SS_Form5", ExpansionMode::Superstar, TelevisionModel::Moderate,  QSize{44, 41}, ":/assets/screens/moderate.bmp",   kModerateTiles,  kSuperstarModerateSaves},
    EditorConfig{"SS_Form6", ExpansionMode::Superstar, TelevisionModel::WallMount, QSize{99, 68}, ":/assets/screens/wallmount.bmp",  kWallMountTiles, kSuperstarTwoTileSaves},
};

// WallMount is absent here, so modelsFor(Base) never offers it, matching kEditors, which has no
// Base Wall Mount row.
constexpr std::array kBaseModels{TelevisionModel::Expensive, TelevisionModel::Cheap, TelevisionModel::Moderate};
constexpr std::array kSuperstarModels{TelevisionModel::Expensive, TelevisionModel::Cheap, TelevisionModel::Moderate,
                                      TelevisionModel::WallMount};

// The base channels are the first four Superstar channels in the same order.
constexpr std::array kBaseChannels{Channel::Action, Channel::Horror, Channel::Romance, Channel::Cartoon};
constexpr std::array kSuperstarChannels{Channel::Action, Channel::Horror, Channel::Romance, Channel::Cartoon,
                                        Channel::Discovery, Channel::Studio, Channel::News, Channel::Sports};

// clang-format on

} // namespace

// Linear search for the first tile whose side equals `side`. It yields nullptr when the editor has
// no tile on that side, for example the Cheap editor asked for TileSide::Left, whose only tile is
// TileSide::Only.
const TileConfig* EditorConfig::tile(TileSide side) const {
    const auto found = std::ranges::find(tiles, side, &TileConfig::side);
    return found == tiles.end() ? nullptr : &*found;
}

// Both the channel and the tile side must match. For the base Cheap editor, Channel::News gives
// nullptr, since its table holds only four channels. For SS_Form4, (News, Only) gives the row
// "News_large_front_p.bmp", and (News, Left) gives nullptr.
const SaveTarget* EditorConfig::saveTarget(Channel channel, TileSide side) const {
    const auto found = std::ranges::find_if(
        saveTable, [&](const SaveTarget& row) { return row.channel == channel && row.tile == side; });
    return found == saveTable.end() ? nullptr : &*found;
}

// All seven editor rows in table order, TS_Form3 first and SS_Form6 last, as a view of the
// constexpr array.
std::span<const EditorConfig> allEditorConfigs() {
    return kEditors;
}

// Any edition other than Superstar gets the three base models; only Superstar adds WallMount as a
// fourth.
std::span<const TelevisionModel> modelsFor(ExpansionMode edition) {
    return edition == ExpansionMode::Superstar ? std::span<const TelevisionModel>(kSuperstarModels)
                                               : std::span<const TelevisionModel>(kBaseModels);
}

// Superstar gets eight channels; every other edition gets the four base ones.
std::span<const Channel> channelsFor(ExpansionMode edition) {
    return edition == ExpansionMode::Superstar ? std::span<const Channel>(kSuperstarChannels)
                                               : std::span<const Channel>(kBaseChannels);
}

// The first row with both the edition and the model; for example, (Base, WallMount) matches no row
// and gives nullptr.
const EditorConfig* findEditorConfig(ExpansionMode edition, TelevisionModel model) {
    const auto found = std::ranges::find_if(
        kEditors, [&](const EditorConfig& editor) { return editor.edition == edition && editor.model == model; });
    return found == kEditors.end() ? nullptr : &*found;
}

// Exact, case-sensitive equality with the row's window name: "SS_Form6" finds the Wall Mount
// editor, while "ss_form6" or an empty name finds nothing.
const EditorConfig* findEditorConfig(std::string_view windowName) {
    const auto found = std::ranges::find(kEditors, windowName, &EditorConfig::windowName);
    return found == kEditors.end() ? nullptr : &*found;
}

// Display caption of a model. Only Wall Mount names its edition, since it exists only in
// Superstar.
QString modelCaption(TelevisionModel model) {
    switch (model) {
    case TelevisionModel::Expensive:
        return QStringLiteral("Television - Expensive");
    case TelevisionModel::Cheap:
        return QStringLiteral("Television - Cheap");
    case TelevisionModel::Moderate:
        return QStringLiteral("Television - Moderate");
    case TelevisionModel::WallMount:
        return QStringLiteral("Television - Wall Mount - Superstar");
    }
    // Reached only for a value outside the four named models, for example one cast from an
    // integer, which gets an empty caption.
    return {};
}

// Each listing is a prefix plus exactly modelCaption's text: "tvs - " for the three base models
// and "tvsuperstar - " for Wall Mount. A caption changed in one switch must also change in the
// other to keep that match.
QString transmogrifierListing(TelevisionModel model) {
    switch (model) {
    case TelevisionModel::Expensive:
        return QStringLiteral("tvs - Television - Expensive");
    case TelevisionModel::Cheap:
        return QStringLiteral("tvs - Television - Cheap");
    case TelevisionModel::Moderate:
        return QStringLiteral("tvs - Television - Moderate");
    case TelevisionModel::WallMount:
        return QStringLiteral("tvsuperstar - Television - Wall Mount - Superstar");
    }
    // Empty for a value outside the named models, as in modelCaption.
    return {};
}

// Zoom levels 0 to 2 map to words, with 0 the largest.
QString zoomWord(int zoom) {
    switch (zoom) {
    case 0:
        return QStringLiteral("large");
    case 1:
        return QStringLiteral("medium");
    case 2:
        return QStringLiteral("small");
    }
    // Any other level, negative ones included, falls through to a numbered form: zoomWord(3) gives
    // "zoom 3" and zoomWord(-1) gives "zoom -1".
    return QStringLiteral("zoom %1").arg(zoom);
}

// Captions spell News and Sports with a capital, like every other channel, whatever case the
// Superstar file names use.
QString channelCaption(Channel channel) {
    switch (channel) {
    case Channel::Action:
        return QStringLiteral("Action");
    case Channel::Horror:
        return QStringLiteral("Horror");
    case Channel::Romance:
        return QStringLiteral("Romance");
    case Channel::Cartoon:
        return QStringLiteral("Cartoon");
    case Channel::Discovery:
        return QStringLiteral("Discovery");
    case Channel::Studio:
        return QStringLiteral("Studio");
    case Channel::News:
        return QStringLiteral("News");
    case Channel::Sports:
        return QStringLiteral("Sports");
    }
    // Empty for a value outside the eight named channels.
    return {};
}

} // namespace tellura
