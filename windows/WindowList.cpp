/*
 * Registers a factory under each window's name with registerForm: the main window and instructions
 * under fixed names, one Chooser per edition, one ScreenEditor per editor configuration, and the
 * face editor.
 */
#include "Chooser.h"
#include "FaceEditor.h"
#include "Forms.h"
#include "Instructions.h"
#include "MainWindow.h"
#include "ScreenEditor.h"

namespace tellura::Forms {

void registerAllWindows() {
    registerForm(QStringLiteral("Form1"), [] { return new MainWindow; });
    registerForm(QStringLiteral("Form2"), [] { return new Instructions; });
    // Each factory captures its own edition by value, so it builds the Chooser for that edition.
    for (ExpansionMode edition : {ExpansionMode::Base, ExpansionMode::Superstar})
        registerForm(Chooser::windowName(edition), [edition] { return new Chooser(edition); });
    for (const EditorConfig& config : allEditorConfigs())
        registerForm(toQString(config.windowName), [&config] { return new ScreenEditor(config); });
    registerForm(FaceEditor::windowName(), [] { return new FaceEditor; });
}

} // namespace tellura::Forms
