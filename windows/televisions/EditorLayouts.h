#pragma once

#include "Catalogue.h"
#include "FormBuilder.h"
#include "FormWindow.h"

#include <string_view>
#include <vector>

namespace tellura {

/// What each push button of a screen editor does. The layout tables name the buttons through editorCommandName, and
/// the editor finds them the same way, so a button's name is written in one place.
enum class EditorCommand {
    OpenImage,
    ChangeScreen,
    ClearScreen,
    SaveTv,
    Ok,
    Cancel,
    ExportFolder,
    Preview,
    FramingSqueeze,
    FramingFill,
    FramingFit,
};

constexpr std::string_view editorCommandName(EditorCommand command) {
    switch (command) {
    case EditorCommand::OpenImage:
        return "Command1";
    case EditorCommand::ChangeScreen:
        return "Command2";
    case EditorCommand::SaveTv:
        return "Command3";
    case EditorCommand::Ok:
        return "Command4";
    case EditorCommand::Cancel:
        return "Command5";
    case EditorCommand::ClearScreen:
        return "Command6";
    case EditorCommand::ExportFolder:
        return "ExportFolder";
    case EditorCommand::Preview:
        return "Preview";
    case EditorCommand::FramingSqueeze:
        return "FramingSqueeze";
    case EditorCommand::FramingFill:
        return "FramingFill";
    case EditorCommand::FramingFit:
        return "FramingFit";
    }
    return {};
}

/// The controls of a screen editor window, in twips, in the order they are built (frames before the controls drawn
/// over them). One of four arrangements: one-tile (Cheap or Moderate, base game or Superstar), the base-game
/// Expensive, and the two large Superstar editors (Expensive, Wall Mount). Channel options and sprite notes come
/// from the editor's save table, one row each.
std::vector<ControlSpec> editorLayout(const EditorConfig& config);

/// The object name of the screen-image box, which shows the picture squeezed to the television's screen.
inline constexpr std::string_view kScreenBoxName = "Picture2";

/// The object name of a tile's canvas: "Picture1" for the left or only tile, "Picture3" for the right one.
std::string_view canvasObjectName(TileSide side);
/// The object name of a save-table row's option button: "Opt", the channel, and the tile on two-tile televisions
/// ("OptAction", "OptNewsLeft", "OptSportsRight").
QString optionObjectName(const SaveTarget& row);

/// The object name of the label that shows a save-table row's sprite note, or what the export folder holds for the
/// row: "Note", the channel, and the tile on two-tile televisions ("NoteAction", "NoteNewsLeft").
QString noteObjectName(const SaveTarget& row);

/// The two Superstar two-tile editors have the large window; the others the normal one.
FormSize editorFormSize(const EditorConfig& config);

} // namespace tellura
