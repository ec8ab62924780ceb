#pragma once

#include "FormWindow.h"

namespace tellura {

/// `Form1`, the window the program opens with. It welcomes the user, asks whether the Superstar expansion is
/// installed (`Option2` "No, I don't have Superstar", `Option1` "Yes, I have Superstar") and leads on to the television
/// chooser of that edition ("Let me Begin!") or to the instructions. It ends the program ("Exit This Program!"), and
/// four of its buttons open web pages in the user's browser. Closing it with its close box unloads only this window.
class MainWindow : public FormWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    /// Selects the base game.
    void Load() override;

private:
    void buildControls();
    void letMeBeginClicked();
};

} // namespace tellura
