#pragma once

#include "FormWindow.h"

namespace tellura {

/// The instructions for one kind of television, exactly as the window holds them: thirteen paragraphs whose lines are
/// joined by CR LF, one empty line between paragraphs, and a CR LF after the last one.
QString instructionsText(bool multiTiled);

/// `Form2`, the instructions: how the program fits into the work with The Sims Transmogrifier 2.0, for single-tiled
/// televisions in the left text box ("Text1_1") and for multi-tiled ones in the right ("Text1_0"). The text can be
/// scrolled and selected but not changed. "I'm Done!" (`Command1`) unloads the window.
class Instructions : public FormWindow {
    Q_OBJECT
public:
    explicit Instructions(QWidget* parent = nullptr);
};

} // namespace tellura
