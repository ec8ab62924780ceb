#pragma once

#include "FormBuilder.h"
#include "FormWindow.h"

#include <vector>

namespace tellura {

struct EditorConfig;

/// The controls of a screen editor window, in twips, in the order they are built (frames before the controls drawn
/// over them). One of four arrangements: one-tile (Cheap or Moderate, base game or Superstar), the base-game
/// Expensive, and the two large Superstar editors (Expensive, Wall Mount). Channel options and sprite notes come
/// from the editor's save table, one row each.
std::vector<ControlSpec> editorLayout(const EditorConfig& config);

/// The two Superstar two-tile editors have the large window; the others the normal one.
FormSize editorFormSize(const EditorConfig& config);

} // namespace tellura
