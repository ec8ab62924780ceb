#pragma once

#include <QString>
#include <string_view>

namespace tellura {

/// The program's constant texts (window and control names, captions, file names, resource paths) are UTF-8
/// string views; this makes a Qt string of one.
inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace tellura
