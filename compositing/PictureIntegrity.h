#pragma once

#include <QByteArray>

class QIODevice;

namespace tellura::detail {

/// The picture format a file's first bytes announce, by the name Qt's image readers give it ("bmp", "gif", "jpeg",
/// "png", "webp"), or an empty name when they announce none of these. Looks at the content only, never the file's
/// name, and leaves the device's position where it was.
QByteArray formatOf(QIODevice& device);

/// Tells whether a picture file ends before its picture does. Qt's JPEG, GIF and BMP readers fill a cut-short file's
/// missing part with grey or black and report success, so a half-downloaded photo would otherwise open without a
/// word. `format` is the reader's name for the format ("jpeg", "png", "gif", "bmp"); other formats are not checked.
/// Walks the file's structure from the device's start without decoding it; for a JPEG this reads the whole file.
bool isCutShort(QIODevice& device, const QByteArray& format);

} // namespace tellura::detail
