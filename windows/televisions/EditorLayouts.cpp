/*
 * Produces the control tables for the television screen editors and the object names that other
 * code uses to find their controls. `editorLayout` picks one of three builders: one-tile editors
 * (`TS_Form4`/`TS_Form5`, `SS_Form4`/`SS_Form5`), the base-game two-tile `TS_Form3`, and the
 * Superstar two-tile `SS_Form3` and `SS_Form6`. Each builder joins fixed `ControlSpec` arrays with
 * rows generated from `config.saveTable`. For each save target it adds an option button, placed on
 * an `OptionGrid` by channel number, and a sprite note placed by `NoteColumns`. The generated
 * names come from `optionObjectName` and `noteObjectName`, so finding a control means calling the
 * same function with the same `SaveTarget`. Positions and sizes are in twips.
 */
#include "EditorLayouts.h"

#include "Catalogue.h"

#include <array>

namespace tellura {

namespace {

using K = ControlKind;
using C = EditorCommand;

// `editorCommandName` is wrapped in a short constexpr helper so that the constexpr tables below
// can name each command button by its `EditorCommand` role instead of a literal string.
constexpr std::string_view command(EditorCommand role) {
    return editorCommandName(role);
}

constexpr std::string_view kLeftCanvas = "Picture1"; ///< the left tile's canvas, or the only one
// Only the two-tile layouts create this canvas; `canvasObjectName` maps the right tile to it and
// every other side to `kLeftCanvas`.
constexpr std::string_view kRightCanvas = "Picture3";

// clang-format off

// ---- One-tile editors: TS_Form4, TS_Form5 (base game), SS_Form4, SS_Form5 (Superstar) ----

constexpr ControlSpec kOneTileCanvas[] = {
    {K::PictureBox,     kLeftCanvas, "",             1080,  480, 2100, 5820},
};
// This is the separator between the canvas and the controls of every one-tile editor except the
// base-game Moderate one, which uses `kTSForm5Separator`.
constexpr ControlSpec kOneTileSeparator[] = {
    {K::VerticalLine,   "",         "",              3360,  240,    0, 6600},
};
// Identical to `kOneTileSeparator` except that it starts at 120 instead of 240.
constexpr ControlSpec kTSForm5Separator[] = {
    {K::VerticalLine,   "",         "",              3360,  120,    0, 6600},
};
// The screen-image box and its three buttons in one row, the separator under them, and the "Saving:" line.
constexpr ControlSpec kOneTileCheapTop[] = {
    {K::PictureBox,     kScreenBoxName, "",              3480,  480,  285,  285},
    {K::CommandButton,  command(C::OpenImage), "Open Image",    3840,  480, 1695,  375},
    {K::CommandButton,  command(C::ChangeScreen), "Change Screen", 5640,  480, 1695,  375},
    {K::CommandButton,  command(C::ClearScreen), "Clear Screen",  7440,  480, 1695,  375},
    {K::HorizontalLine, "",         "",              3360,  960, 6000,    0},
    {K::Label,          "",         "Saving:",       3480, 1080,  735,  255},
    {K::Label,          "",         "In order to save, follow these simple steps!", 4080, 1080, 4815, 255},
};
// Compared with `kOneTileCheapTop`, the Moderate row has a larger screen-image box (720 by 675
// instead of 285 by 285), narrower buttons and a top 120 twips higher. The separator and the
// "Saving:" line move down 120 to fit the taller box.
constexpr ControlSpec kOneTileModerateTop[] = {
    {K::PictureBox,     kScreenBoxName, "",              3480,  360,  720,  675},
    {K::CommandButton,  command(C::OpenImage), "Open Image",    4320,  360, 1455,  375},
    {K::CommandButton,  command(C::ChangeScreen), "Change Screen", 6000,  360, 1455,  375},
    {K::CommandButton,  command(C::ClearScreen), "Clear Screen",  7680,  360, 1455,  375},
    {K::HorizontalLine, "",         "",              3360, 1080, 6000,    0},
    {K::Label,          "",         "Saving:",       3480, 1200,  735,  255},
    {K::Label,          "",         "In order to save, follow these simple steps!", 4080, 1200, 4815, 255},
};
// Step 1 stands at the same place in every one-tile editor; the channel options generated after it
// fill the rows below.
constexpr ControlSpec kOneTileStep1[] = {
    {K::Label,          "",         "1.)",           3480, 1560,  255,  255},
    {K::Label,          "",         "Choose what screen you'd like to save it as...", 3840, 1560, 3735, 255},
};
// Step 2 of the base game sits below the option rows: the last row starts at 3000 and is 255 high,
// ending at 3255, and this line starts at 3480.
constexpr ControlSpec kOneTileBaseStep2[] = {
    {K::Label,          "",         "2.)",           3480, 3480,  255,  255},
    {K::Label,          "",         "Whatever you picked, find the proper folder when you hit \"Save\"", 3840, 3480, 5295, 255},
};
// The Superstar grid's last row starts at 2520 and ends at 2775, so step 2 can rise to 3000.
constexpr ControlSpec kOneTileSuperstarStep2[] = {
    {K::Label,          "",         "2.)",           3480, 3000,  255,  255},
    {K::Label,          "",         "Whatever you picked, find the proper folder when you hit \"Save\"", 3840, 3000, 5295, 255},
};
// These parts are shared by all one-tile editors of both editions.
constexpr ControlSpec kOneTileBottom[] = {
    {K::CommandButton,  command(C::SaveTv), "Save TV",       3480, 5280, 5655,  375},
    {K::HorizontalLine, "",         "",              3360, 5760, 6000,    0},
    {K::CommandButton,  command(C::Cancel), "Cancel",        3480, 5880, 2775,  375},
    {K::CommandButton,  command(C::Ok), "OK",            6360, 5880, 2775,  375},
};

// ---- The base-game Expensive editor, TS_Form3 ----

constexpr ControlSpec kTSForm3Top[] = {
    {K::Label,          "",         "Left Side:",    960,  330, 1335,  255},
    {K::Label,          "",         "Right Side:",   3120,  330, 1335,  255},
    {K::PictureBox,     kLeftCanvas, "",             960,  520, 2100, 5820},
    {K::PictureBox,     kRightCanvas, "",            3120,  520, 2100, 5820},
    {K::VerticalLine,   "",         "",              5280,    0,    0, 6600},
    {K::PictureBox,     kScreenBoxName, "",              5400,  360, 1485, 1035},
    {K::CommandButton,  command(C::OpenImage), "Open Image",    6960,  360, 2175,  375},
    {K::CommandButton,  command(C::ChangeScreen), "Change Screen", 6960,  720, 2175,  375},
    {K::CommandButton,  command(C::ClearScreen), "Clear Screen",  6960, 1080, 2175,  375},
    {K::HorizontalLine, "",         "",              5280, 1560, 4080,    0},
    {K::Label,          "",         "Saving:",       5400, 1680,  735,  255},
    {K::Label,          "",         "In order to save, follow these simple steps!", 6000, 1680, 3015, 255},
    {K::Label,          "",         "1.)",           5400, 2040,  255,  255},
    {K::Label,          "",         "Choose what screen you'd like to save it as...", 5760, 2040, 3375, 255},
    {K::Frame,          "Frame1",   "Left Side of TV:",  5400, 2280, 1815, 1335},
    {K::Frame,          "Frame2",   "Right Side of TV:", 7320, 2280, 1815, 1335},
};
// `Frame3` and `Frame4` hold the sprite notes; `tsForm3Layout` passes these two names to
// `appendFramedNotes`, so the names here and there must match.
constexpr ControlSpec kTSForm3Middle[] = {
    {K::Label,          "",         "2.)",           5400, 3720,  255,  255},
    {K::Label,          "",         "Find the proper folder when you hit \"Save\"", 5760, 3720, 3375, 255},
    {K::Frame,          "Frame3",   "Left Side of TV:",  5400, 3960, 1815, 1335},
    {K::Frame,          "Frame4",   "Right Side of TV:", 7320, 3960, 1815, 1335},
};
// Cancel and OK are 255 high here, against 375 in the one-tile editors.
constexpr ControlSpec kTSForm3Bottom[] = {
    {K::CommandButton,  command(C::SaveTv), "Save TV",       5400, 5400, 3735,  375},
    {K::HorizontalLine, "",         "",              5280, 5880, 4080,    0},
    {K::CommandButton,  command(C::Cancel), "Cancel",        5400, 6000, 1815,  255},
    {K::CommandButton,  command(C::Ok), "OK",            7320, 6000, 1815,  255},
};

// ---- The large Superstar two-tile editors, SS_Form3 (Expensive) and SS_Form6 (Wall Mount) ----

constexpr ControlSpec kSSTwoTileCanvases[] = {
    {K::Label,          "",         "Left Side:",    960,  360, 1335,  255},
    {K::Label,          "",         "Right Side:",   3120,  360, 1335,  255},
    {K::PictureBox,     kLeftCanvas, "",             960,  600, 2100, 5820},
    {K::PictureBox,     kRightCanvas, "",            3120,  600, 2100, 5820},
    {K::HorizontalLine, "",         "",              840, 6480, 4440,    0},
    {K::VerticalLine,   "",         "",              5280,    0,    0, 8445},
};
// The `SS_Form3` screen-image box is 1485 by 1035, with its buttons starting at 2520.
constexpr ControlSpec kSSForm3ScreenBox[] = {
    {K::PictureBox,     kScreenBoxName, "",              960, 6600, 1485, 1035},
    {K::CommandButton,  command(C::OpenImage), "Open Image",    2520, 6600, 2655,  255},
    {K::CommandButton,  command(C::ChangeScreen), "Change Screen", 2520, 6960, 2655,  255},
    {K::CommandButton,  command(C::ClearScreen), "Clear Screen",  2520, 7320, 2655,  255},
};
// The `SS_Form6` (Wall Mount) box is a little larger at 1545 by 1080, so its buttons start 120
// further right and are 120 narrower, still ending at 5175.
constexpr ControlSpec kSSForm6ScreenBox[] = {
    {K::PictureBox,     kScreenBoxName, "",              960, 6600, 1545, 1080},
    {K::CommandButton,  command(C::OpenImage), "Open Image",    2640, 6600, 2535,  255},
    {K::CommandButton,  command(C::ChangeScreen), "Change Screen", 2640, 6960, 2535,  255},
    {K::CommandButton,  command(C::ClearScreen), "Clear Screen",  2640, 7320, 2535,  255},
};
// `Frame1` and `Frame2` cover the area where `kSSTwoTileLeftOptions` and `kSSTwoTileRightOptions`
// put the channel options. Those options are given form coordinates and no frame, so they only lie
// over these frames.
constexpr ControlSpec kSSTwoTileSaving[] = {
    {K::Label,          "",         "Saving:",       5400,  360,  735,  255},
    {K::Label,          "",         "In order to save, follow these simple steps!", 6000, 360, 3015, 255},
    {K::Label,          "",         "1.)",           5400,  600,  255,  255},
    {K::Label,          "",         "Choose what screen you'd like to save it as...", 5760, 600, 3375, 255},
    {K::Frame,          "Frame1",   "Left Side of TV:",  5400,  840, 2295, 1240},
    {K::Frame,          "Frame2",   "Right Side of TV:", 7800,  840, 2295, 1240},
};
// These frames are sized for eight notes: the last note top is 1920 and a row is 255 high, ending
// at 2175 inside the frame height of 2200.
constexpr ControlSpec kSSTwoTileMiddle[] = {
    {K::Label,          "",         "2.)",           5400, 2160,  255,  255},
    {K::Label,          "",         "Find the proper folder when you hit \"Save\"", 5640, 2160, 3375, 255},
    {K::Frame,          "Frame3",   "Left Side of TV:",  5400, 2400, 4695, 2200},
    {K::Frame,          "Frame4",   "Right Side of TV:", 5400, 4680, 4695, 2200},
};
// Save TV spans the same 4695 twips as the frames above it.
constexpr ControlSpec kSSTwoTileBottom[] = {
    {K::CommandButton,  command(C::SaveTv), "Save TV",       5400, 6960, 4695,  255},
    {K::HorizontalLine, "",         "",              5280, 7320, 5040,    0},
    {K::CommandButton,  command(C::Cancel), "Cancel",        5400, 7440, 2295,  255},
    {K::CommandButton,  command(C::Ok), "OK",            7800, 7440, 2295,  255},
};

// ---- The export folder, the preview and the framing of the picture (squeeze, fill, fit): their own buttons on the
// light-grey screen, where each layout has room. One-tile editors: beside the channel options. Two-tile editors: the
// export folder and the preview above the canvases between their captions; the framing under the buttons beside the
// screen-image box (Superstar), or as a column of small buttons beside them (base game). ----

constexpr ControlSpec kOneTileBaseExtras[] = {
    {K::CommandButton,  command(C::ExportFolder),   "Export Folder\u2026", 5640, 1920, 3495, 375},
    {K::CommandButton,  command(C::Preview),        "Preview\u2026",       5640, 2400, 3495, 375},
    {K::CommandButton,  command(C::FramingSqueeze), "Squeeze",             5640, 2880, 1125, 375},
    {K::CommandButton,  command(C::FramingFill),    "Fill",                6825, 2880, 1125, 375},
    {K::CommandButton,  command(C::FramingFit),     "Fit",                 8010, 2880, 1125, 375},
};
// The row is lower and narrower than in the base-game extras, because the Superstar options take a
// second column from 5520.
constexpr ControlSpec kOneTileSuperstarExtras[] = {
    {K::CommandButton,  command(C::ExportFolder),   "Export Folder\u2026", 6840, 1800, 2295, 300},
    {K::CommandButton,  command(C::Preview),        "Preview\u2026",       6840, 2160, 2295, 300},
    {K::CommandButton,  command(C::FramingSqueeze), "Squeeze",             6840, 2520,  855, 300},
    {K::CommandButton,  command(C::FramingFill),    "Fill",                7740, 2520,  675, 300},
    {K::CommandButton,  command(C::FramingFit),     "Fit",                 8460, 2520,  675, 300},
};
// The framing buttons have empty captions and stand in a column at tops 360, 720 and 1080, the
// same tops as Open Image, Change Screen and Clear Screen.
constexpr ControlSpec kTSForm3Extras[] = {
    {K::CommandButton,  command(C::ExportFolder),   "Folder\u2026",        2310,  270,  795, 240},
    {K::CommandButton,  command(C::Preview),        "Preview",             4470,  270,  780, 240},
    {K::CommandButton,  command(C::FramingSqueeze), "",                    9165,  360,  360, 375},
    {K::CommandButton,  command(C::FramingFill),    "",                    9165,  720,  360, 375},
    {K::CommandButton,  command(C::FramingFit),     "",                    9165, 1080,  360, 375},
};
// The framing row at 7605 sits just below Clear Screen, which starts at 7320 and is 255 high.
constexpr ControlSpec kSSForm3Extras[] = {
    {K::CommandButton,  command(C::ExportFolder),   "Folder\u2026",        2310,  330,  795, 255},
    {K::CommandButton,  command(C::Preview),        "Preview",             4470,  330,  780, 255},
    {K::CommandButton,  command(C::FramingSqueeze), "Squeeze",             2520, 7605,  855, 240},
    {K::CommandButton,  command(C::FramingFill),    "Fill",                3420, 7605,  855, 240},
    {K::CommandButton,  command(C::FramingFit),     "Fit",                 4320, 7605,  855, 240},
};
// These framing buttons keep the left edge of the `SS_Form6` buttons at 2640 and end at 5175, as
// those buttons do.
constexpr ControlSpec kSSForm6Extras[] = {
    {K::CommandButton,  command(C::ExportFolder),   "Folder\u2026",        2310,  330,  795, 255},
    {K::CommandButton,  command(C::Preview),        "Preview",             4470,  330,  780, 255},
    {K::CommandButton,  command(C::FramingSqueeze), "Squeeze",             2640, 7605,  815, 240},
    {K::CommandButton,  command(C::FramingFill),    "Fill",                3500, 7605,  815, 240},
    {K::CommandButton,  command(C::FramingFit),     "Fit",                 4360, 7605,  815, 240},
};

// ---- Channel options: where each tile's options stand. Channel k (Action = 0) stands in row k % 4 of column
// k / 4 (Discovery, Studio, News and Sports in the second column). ----

struct OptionGrid {
    // The left edge of column 0 (channels 0 to 3) and column 1 (channels 4 to 7). The base-game
    // grids give 0 for column 1, so they can place only channels 0 to 3.
    std::array<int, 2> columnLefts;
    // The top of each row, indexed by channel % 4.
    std::array<int, 4> rowTops;
    // Indexed by channel number. Base-game grids list only four widths, so entries 4 to 7 are
    // zero.
    std::array<int, 8> widths; ///< Action .. Sports
};

// An example with channel 2: its column is 2 / 4 = 0 (left 3840), its row is 2 % 4 = 2 (top 2640)
// and its width is `widths[2]`, 1215.
constexpr OptionGrid kOneTileBaseOptions      {{3840,    0}, {1920, 2280, 2640, 3000}, {855, 1095, 1215, 1215}};
constexpr OptionGrid kOneTileSuperstarOptions {{3840, 5520}, {1800, 2040, 2280, 2520},
                                               {855, 1095, 1215, 1215, 1215, 1095, 1215, 1215}};
constexpr OptionGrid kTSForm3LeftOptions      {{5520,    0}, {2520, 2760, 3000, 3240}, {855, 1095, 1215, 1215}};
constexpr OptionGrid kTSForm3RightOptions     {{7440,    0}, {2520, 2760, 3000, 3240}, {855, 1095, 1215, 1215}};
// An example with channel 5: its column is 5 / 4 = 1 (left 6600), its row is 5 % 4 = 1 (top 1320)
// and its width is `widths[5]`, 975.
constexpr OptionGrid kSSTwoTileLeftOptions    {{5520, 6600}, {1080, 1320, 1560, 1800},
                                               {855, 1095, 1215, 1215, 1060, 975, 975, 975}};
constexpr OptionGrid kSSTwoTileRightOptions   {{7920, 9000}, {1080, 1320, 1560, 1800},
                                               {855, 1095, 1215, 1215, 1060, 855, 855, 855}};

// ---- Sprite notes. One-tile editors: the sprite text and, to its right, a leader label ending in the channel's name.
// Two-tile editors: inside the frame of the tile, the sprite text and the channel's name in bold. ----

struct NoteColumns {
    // The left edge of the sprite note text, measured on the form for one tile and inside the
    // tile's frame for two tiles.
    int textLeft;
    int nameLeft;              ///< the leader label (one tile) or the bold channel name (two tiles)
    // Indexed by channel number; the note and its name label share this top.
    std::array<int, 8> tops;   ///< Action .. Sports
    std::array<int, 8> textWidths;
    std::array<int, 8> nameWidths;
};

// The base-game tables fill only channels 0 to 3; the rest of each array is zero.
constexpr NoteColumns kTSForm4Notes {3840, 4680, {3840, 4200, 4560, 4920},
                                     {1215, 975, 975, 975}, {2895, 2895, 2895, 2895}};
constexpr NoteColumns kTSForm5Notes {3840, 4680, {3840, 4200, 4560, 4920},
                                     {855, 735, 735, 735}, {2895, 2895, 2895, 2895}};
constexpr NoteColumns kOneTileSuperstarNotes {3840, 6360, {3240, 3480, 3720, 3960, 4200, 4440, 4680, 4920},
                                              {2655, 2415, 2415, 2535, 2535, 2535, 2535, 2535},
                                              {2175, 2055, 2295, 2175, 2295, 2175, 2175, 2175}};
// The offsets are small (120 across, 240 down) because they are measured inside `Frame3` or
// `Frame4`, not on the form.
constexpr NoteColumns kTSForm3Notes {120, 960, {240, 480, 720, 960},
                                     {855, 735, 735, 735}, {735, 615, 830, 735}};
// The tops step by 240 from 240, one per channel, up to 1920 for channel 7.
constexpr NoteColumns kSSTwoTileNotes {120, 2760, {240, 480, 720, 960, 1200, 1440, 1680, 1920},
                                       {2535, 2535, 2535, 2535, 2535, 2535, 2535, 2535},
                                       {735, 615, 825, 735, 735, 735, 735, 735}};

// This is the height of every generated option button and note label.
constexpr int kLineHeight = 255;

// clang-format on

void append(std::vector<ControlSpec>& out, std::span<const ControlSpec> rows) {
    // The rows are copied onto the end, so the order of the `append` calls is the order of the
    // controls in the table.
    out.insert(out.end(), rows.begin(), rows.end());
}

// A row marked `TileSide::Only` passes for whichever side is asked for.
bool onTile(const SaveTarget& row, TileSide side) {
    return row.tile == side || row.tile == TileSide::Only;
}

// Each save target on the side adds one option button, in the order of `config.saveTable`. Its
// position comes from `grid`, using channel / 4 for the column and channel % 4 for the row, and
// its name comes from `optionObjectName`, so the editor can find it again from the same row.
void appendOptions(std::vector<ControlSpec>& out, const EditorConfig& config, TileSide side, const OptionGrid& grid) {
    for (const SaveTarget& row : config.saveTable) {
        if (!onTile(row, side))
            continue;
        // The channel's enum value indexes the grid and must lie in 0 to 7, the size of `widths`.
        const auto k = std::size_t(row.channel);
        out.push_back({K::OptionButton, keepCaption(optionObjectName(row)), keepCaption(channelCaption(row.channel)),
                       grid.columnLefts[k / 4], grid.rowTops[k % 4], grid.widths[k], kLineHeight});
    }
}

// No side filter is applied: every row of the save table gets a note, since a one-tile editor has
// only one set of notes.
void appendOneTileNotes(std::vector<ControlSpec>& out, const EditorConfig& config, const NoteColumns& notes) {
    for (const SaveTarget& row : config.saveTable) {
        const auto k = std::size_t(row.channel);
        // The sprite note text, named by `noteObjectName` and tagged "notes".
        out.push_back({K::Label,
                       keepCaption(noteObjectName(row)),
                       row.spriteNote,
                       notes.textLeft,
                       notes.tops[k],
                       notes.textWidths[k],
                       kLineHeight,
                       FontStyle::Dialog,
                       {},
                       "notes"});
        // The leader label stands at the same top as the note, further right. It is a dashed line
        // ending in the channel's caption, has no object name and is tagged "leaders".
        out.push_back({K::Label,
                       "",
                       keepCaption(QStringLiteral("--------------------------------- ") + channelCaption(row.channel)),
                       notes.nameLeft,
                       notes.tops[k],
                       notes.nameWidths[k],
                       kLineHeight,
                       FontStyle::Dialog,
                       {},
                       "leaders"});
    }
}

// Only rows whose tile equals `side` exactly are added here, so a row marked `Only` gets no framed
// note. `frame` names the frame that holds the note and the channel name.
void appendFramedNotes(std::vector<ControlSpec>& out, const EditorConfig& config, TileSide side, std::string_view frame,
                       const NoteColumns& notes) {
    for (const SaveTarget& row : config.saveTable) {
        if (row.tile != side)
            continue;
        // The tile side is not used to pick a column: both frames use the same `NoteColumns`,
        // which are measured inside the frame.
        const auto k = std::size_t(row.channel);
        // Both tiles' frames show their notes alike.
        out.push_back({K::Label, keepCaption(noteObjectName(row)), row.spriteNote, notes.textLeft, notes.tops[k],
                       notes.textWidths[k], kLineHeight, FontStyle::Dialog, frame, "notes"});
        // The channel's caption in bold stands beside the note and has no object name.
        out.push_back({K::Label, "", keepCaption(channelCaption(row.channel)), notes.nameLeft, notes.tops[k],
                       notes.nameWidths[k], kLineHeight, FontStyle::DialogBold, frame, "channel names"});
    }
}

// The parts are picked by edition and model. For the base-game Moderate: the `TS_Form5` separator,
// the Moderate top, the base options and step 2, the `kTSForm5Notes` and the base extras. For the
// Superstar Cheap: the common separator, the Cheap top and the Superstar options, step 2, notes
// and extras. Superstar uses one notes table for both models.
std::vector<ControlSpec> oneTileLayout(const EditorConfig& config) {
    const bool superstar = config.edition == ExpansionMode::Superstar;
    const bool moderate = config.model == TelevisionModel::Moderate;
    std::vector<ControlSpec> out;
    append(out, kOneTileCanvas);
    // Only the base-game Moderate editor has its separator 120 twips higher.
    append(out, !superstar && moderate ? std::span<const ControlSpec>(kTSForm5Separator) : kOneTileSeparator);
    // The choice of top depends only on the model; both editions share these two rows.
    append(out, moderate ? std::span<const ControlSpec>(kOneTileModerateTop) : kOneTileCheapTop);
    append(out, kOneTileStep1);
    appendOptions(out, config, TileSide::Only, superstar ? kOneTileSuperstarOptions : kOneTileBaseOptions);
    append(out, superstar ? std::span<const ControlSpec>(kOneTileSuperstarStep2) : kOneTileBaseStep2);
    // Superstar first, then Moderate: any base-game model other than Moderate gets the `TS_Form4`
    // notes.
    appendOneTileNotes(out, config, superstar ? kOneTileSuperstarNotes : moderate ? kTSForm5Notes : kTSForm4Notes);
    append(out, kOneTileBottom);
    append(out, superstar ? std::span<const ControlSpec>(kOneTileSuperstarExtras) : kOneTileBaseExtras);
    return out;
}

// Used only for the base-game two-tile editor, which shows the channel options in two side-by-side
// grids and the notes in `Frame3` and `Frame4`.
std::vector<ControlSpec> tsForm3Layout(const EditorConfig& config) {
    std::vector<ControlSpec> out;
    append(out, kTSForm3Top);
    appendOptions(out, config, TileSide::Left, kTSForm3LeftOptions);
    appendOptions(out, config, TileSide::Right, kTSForm3RightOptions);
    // `Frame3` and `Frame4` enter the table here, before the notes that name them as their frame.
    append(out, kTSForm3Middle);
    appendFramedNotes(out, config, TileSide::Left, "Frame3", kTSForm3Notes);
    appendFramedNotes(out, config, TileSide::Right, "Frame4", kTSForm3Notes);
    append(out, kTSForm3Bottom);
    append(out, kTSForm3Extras);
    return out;
}

// Serves `SS_Form3` and `SS_Form6`. Wall Mount picks the `SS_Form6` screen box and extras, and any
// other two-tile Superstar model gets the `SS_Form3` ones.
std::vector<ControlSpec> ssTwoTileLayout(const EditorConfig& config) {
    std::vector<ControlSpec> out;
    append(out, kSSTwoTileCanvases);
    append(out, config.model == TelevisionModel::WallMount ? std::span<const ControlSpec>(kSSForm6ScreenBox)
                                                           : kSSForm3ScreenBox);
    append(out, kSSTwoTileSaving);
    appendOptions(out, config, TileSide::Left, kSSTwoTileLeftOptions);
    appendOptions(out, config, TileSide::Right, kSSTwoTileRightOptions);
    // As in `tsForm3Layout`, the frames come before the framed notes that refer to them.
    append(out, kSSTwoTileMiddle);
    appendFramedNotes(out, config, TileSide::Left, "Frame3", kSSTwoTileNotes);
    appendFramedNotes(out, config, TileSide::Right, "Frame4", kSSTwoTileNotes);
    append(out, kSSTwoTileBottom);
    append(out,
           config.model == TelevisionModel::WallMount ? std::span<const ControlSpec>(kSSForm6Extras) : kSSForm3Extras);
    return out;
}

} // namespace

// Left and `Only` both give `Picture1`; only Right gives `Picture3`.
std::string_view canvasObjectName(TileSide side) {
    return side == TileSide::Right ? kRightCanvas : kLeftCanvas;
}

namespace {

// The name is the prefix, then the channel's caption, then "Left" or "Right" for a two-tile row,
// or nothing for `Only`. A left-tile row therefore gets "Opt", its caption and "Left".
QString rowObjectName(const char* kind, const SaveTarget& row) {
    const QString tile = row.tile == TileSide::Left    ? QStringLiteral("Left")
                         : row.tile == TileSide::Right ? QStringLiteral("Right")
                                                       : QString();
    return QLatin1String(kind) + channelCaption(row.channel) + tile;
}

} // namespace

// The layout uses this name for the option button, and an editor looks the button up through this
// same function.
QString optionObjectName(const SaveTarget& row) {
    return rowObjectName("Opt", row);
}

// This is the counterpart of `optionObjectName` for the sprite note labels, with the prefix
// "Note".
QString noteObjectName(const SaveTarget& row) {
    return rowObjectName("Note", row);
}

// One-tile editors share one builder for both editions; two-tile editors split by edition.
std::vector<ControlSpec> editorLayout(const EditorConfig& config) {
    if (!config.isTwoTile())
        return oneTileLayout(config);
    if (config.edition == ExpansionMode::Base)
        return tsForm3Layout(config);
    return ssTwoTileLayout(config);
}

// Only the Superstar two-tile editors need the large form: their Cancel and OK row ends at 7440 +
// 255 = 7695 twips, while the other layouts end by 6255.
FormSize editorFormSize(const EditorConfig& config) {
    return config.isTwoTile() && config.edition == ExpansionMode::Superstar ? FormSize::Large : FormSize::Normal;
}

} // namespace tellura
