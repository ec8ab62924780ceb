#pragma once

// The composer's messages are UTF-8 (“quotes”, ×). A Windows console shows bytes in its own code page, 437 or 850
// for most players, and would print them as "ÔÇ£"; while the composer runs, its console reads UTF-8 instead. Output
// into a file or a pipe is UTF-8 everywhere.

#include <QtGlobal>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace tellura {

class Utf8Console {
public:
#ifdef Q_OS_WIN
    Utf8Console()
        : m_oldCodePage(GetConsoleOutputCP()) {
        // No console (output redirected, or started from Explorer): 0, and nothing to change.
        if (m_oldCodePage != 0)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8Console() {
        // The code page belongs to the console, which outlives the composer: give back the user's own.
        if (m_oldCodePage != 0)
            SetConsoleOutputCP(m_oldCodePage);
    }

private:
    UINT m_oldCodePage;
#else
    Utf8Console() {} // terminals elsewhere read UTF-8 already
#endif

public:
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;
};

} // namespace tellura
