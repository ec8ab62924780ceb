#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tellura {

/// Tells the user why something they asked for did not happen: a warning box over `window` with the message, which
/// names the file and the reason. Returns when the user has read it.
void tellUser(QWidget* window, const QString& message);

/// What tellUser does. Tests put a recorder here, so that no box waits for a click; an empty function restores the
/// message box.
using UserMessenger = std::function<void(QWidget* window, const QString& message)>;
void setUserMessenger(UserMessenger replacement);

} // namespace tellura
