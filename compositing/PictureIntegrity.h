#pragma once

#include <QByteArray>

class QIODevice;

namespace tellura::detail {

/// Tells whether a picture file ends before its picture does. Qt's JPEG, GIF and BMP readers fill a cut-short file's
/// missing part with grey or black and report success, so a half-downloaded photo would otherwise open without a
/// word. `format` is the reader's name for the format ("jpeg", "png", "gif", "bmp"); other formats are not checked.
/// Walks the file's structure from the device's start without decoding it; for a JPEG this reads the whole file.
bool isCutShort(QIODevice& device, const QByteArray& format);

} // namespace tellura::detail
