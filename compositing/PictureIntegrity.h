#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace tellura::detail {

/// The picture format a file's first bytes announce, by the name Qt's image readers give it ("bmp", "gif", "jpeg",
/// "png", "webp"), or an empty name when they announce none of these. Looks at the content only, never the file's
/// name, and leaves the device's position where it was.
QByteArray formatOf(QIODevice& device);

/// More scans than this in one JPEG are refused. Progressive encoders write about ten; libjpeg re-reads the whole
/// picture for each, so a crafted file with thousands of empty scans would keep it busy for minutes.
constexpr int kMaxJpegScans = 500;

/// What walking a picture file's structure (without decoding it) found.
enum class Structure {
    /// Complete as far as the walk can tell, or damaged in a way the decoder itself reports.
    Whole,
    /// The file ends before its picture does. Qt's JPEG, GIF and BMP readers fill the missing part with grey or
    /// black and report success, so a half-downloaded photo would otherwise open without a word.
    CutShort,
    /// The headers describe something no real file can be (sizes whose products overflow).
    Damaged,
    /// A JPEG with more than kMaxJpegScans scans.
    TooManyScans,
};

/// Walks the file's structure from the device's start. `format` is the reader's name for the format ("jpeg", "png",
/// "gif", "bmp"); other formats are answered Structure::Whole. For a JPEG this reads the whole file.
Structure checkStructure(QIODevice& device, const QByteArray& format);

/// Bitmap compression methods, as the info header names them.
constexpr qint64 kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitFields = 3, kBmpAlphaBitFields = 6;

/// The fields of a bitmap's headers that LoadPicture needs before it decodes.
struct BmpHeader {
    qint64 offBits = 0; ///< where the pixel data starts
    qint64 width = 0;
    qint64 height = 0; ///< negative for rows stored top to bottom
    int bitsPerPixel = 0;
    qint64 compression = kBmpRgb;
};

/// Reads a bitmap's headers from the device's start; nothing when the file ends inside them.
std::optional<BmpHeader> readBmpHeader(QIODevice& device);

} // namespace tellura::detail
