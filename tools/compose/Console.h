#pragma once

// Every line the composer prints goes through writeText, so that its messages (“quotes”, ×, and the names of the
// user's files) read the same in a Windows console, a Linux terminal, a file and a pipe.

#include <QString>

#include <cstdio>

namespace tellura {

/// Writes `text` to `stream` (stdout or stderr) and returns whether all of it went out. A Windows console is given
/// the text as UTF-16, which it shows as it is whatever its code page; a file or a pipe gets UTF-8, its lines
/// ending in CR LF on Windows. Elsewhere the text goes out as UTF-8, and a file name that is not UTF-8 as the very
/// bytes the file system has (see NativeNames.h), so that a script can open what it reads.
bool writeText(std::FILE* stream, const QString& text);

} // namespace tellura
