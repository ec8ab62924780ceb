#pragma once

#include <QString>

namespace tellura {

/// The home page of The Sims Transmogrifier, the object tool that clones, exports and imports the televisions.
inline constexpr char kTransmogrifierAddress[] = "https://thesimstransmogrifier.com/";
/// The home page of Tellura! itself.
inline constexpr char kTelluraAddress[] = "https://github.com/tellura-sims/tellura";
/// Two community sites where players of The Sims share the objects they make.
inline constexpr char kModTheSimsAddress[] = "https://www.modthesims.info/";
inline constexpr char kTheSimsResourceAddress[] = "https://www.thesimsresource.com/";

/// Hands a web address to the desktop's default browser and returns at once; the browser runs on its own. An address
/// the desktop cannot open is ignored: nothing is shown and nothing else changes. Returns 1 when the desktop took the
/// address and 0 otherwise; no caller needs to read it.
int OpenInBrowser(const QString& address);

} // namespace tellura
