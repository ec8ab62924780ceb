#pragma once

#include <QString>
#include <functional>

namespace tellura {

class FormWindow;

/// The window registry: at most one instance per window name.
namespace Forms {

using Factory = std::function<FormWindow*()>;

/// Makes `name` showable; `factory` creates a new, not yet loaded instance.
void registerForm(const QString& name, Factory factory);

/// Registers every window of the program: Form1, Form2, the two choosers, the seven editors and the window for any
/// object (FaceEditor).
void registerAllWindows();

/// Shows the window `name` without blocking the caller: creates it (its Load runs) when it is not loaded, otherwise
/// brings the loaded one to the front with its state. Returns the window.
FormWindow* show(const QString& name);

/// The loaded window of that name, or nullptr.
FormWindow* loaded(const QString& name);

/// Ends the program at once: every window closes, none of their closing behaviour runs, nothing is asked.
void endProgram();

} // namespace Forms
} // namespace tellura
