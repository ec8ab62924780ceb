#pragma once

#include "Catalogue.h"
#include "FormBuilder.h"
#include "FormWindow.h"

#include <vector>

namespace tellura {

/// The controls of a screen editor window, in twips, in the order they are built (frames before the controls drawn
/// over them). One of four arrangements: one-tile (Cheap or Moderate, base game or Superstar), the base-game
/// Expensive, and the two large Superstar editors (Expensive, Wall Mount). Channel options and sprite notes come
/// from the editor's save table, one row each.
std::vector<ControlSpec> editorLayout(const EditorConfig& config);

/// The object name of a tile's canvas: "Picture1" for the left or only tile, "Picture3" for the right one.
std::string_view canvasObjectName(TileSide side);
/// The object name of a save-table row's option button: "Opt", the channel, and the tile on two-tile televisions
/// ("OptAction", "OptNewsLeft", "OptSportsRight").
QString optionObjectName(const SaveTarget& row);

/// The two Superstar two-tile editors have the large window; the others the normal one.
FormSize editorFormSize(const EditorConfig& config);

} // namespace tellura
