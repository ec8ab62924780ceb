#include "Console.h"

#include "NativeNames.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>

#include <algorithm>
#endif

namespace tellura {

#ifdef Q_OS_WIN

namespace {

// The C runtime would hand a console the UTF-8 bytes in the console's code page (437, 850, 1252...), so that “ and ü
// came out as several wrong letters each, with or without `chcp 65001`. The console's own UTF-16 call shows them.
bool writeConsole(HANDLE console, const QString& text) {
    const auto* next = reinterpret_cast<const wchar_t*>(text.utf16());
    qsizetype left = text.size();
    while (left > 0) {
        // In pieces (older consoles refuse very long writes), never between the two halves of a surrogate pair.
        qsizetype piece = std::min<qsizetype>(left, 4096);
        if (piece < left && QChar::isHighSurrogate(char16_t(next[piece - 1])))
            --piece;
        DWORD written = 0;
        if (!WriteConsoleW(console, next, DWORD(piece), &written, nullptr) || written == 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

bool writeFile(HANDLE file, const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(file, next, DWORD(std::min<qsizetype>(left, 1 << 20)), &written, nullptr) || written == 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

} // namespace

bool writeText(std::FILE* stream, const QString& text) {
    std::fflush(stream); // nothing the C runtime still holds may come out after this text
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return false;
    const QString lines = QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode))
        return writeConsole(handle, lines);
    return writeFile(handle, lines.toUtf8());
}

#else

bool writeText(std::FILE* stream, const QString& text) {
    const QByteArray bytes = nativeFileName(text);
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) == std::size_t(bytes.size()) &&
           std::fflush(stream) == 0;
}

#endif

} // namespace tellura
