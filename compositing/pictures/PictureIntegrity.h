#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>
#include <string_view>

class QIODevice;

namespace tellura::detail {

/// One kind of picture file that LoadPicture opens.
struct PictureFormat {
    /// The name users know it by, as messages and help texts list it: "JPEG".
    const char* userName;
    /// The name Qt's image readers give it: "jpeg".
    const char* qtName;
    /// The file-name patterns the open dialog offers for it; unused places are null.
    std::array<const char*, 4> patterns;
    /// The first bytes of a file of this kind, each one of its alternatives; '?' stands for any byte. Unused places
    /// are empty.
    std::array<std::string_view, 2> signatures;
};

/// Every kind of picture file LoadPicture opens when this Qt build has a reader for it, in the order users see them
/// listed. Formats with weak signatures (TGA, WBMP) are not among them, so that a file that is not a picture is never
/// decoded as noise. The one table that the open dialog's filter, the content sniffing, the messages and the
/// composer's help are made from.
std::span<const PictureFormat> pictureFormats();

/// The picture format a file's first bytes announce (a signature of pictureFormats()), by the name Qt's image readers
/// give it ("bmp", "jpeg", …), or an empty name when they announce none of these. Looks at the content only, never
/// the file's name, and leaves the device's position where it was.
QByteArray formatOf(QIODevice& device);

/// More scans than this in one JPEG are refused. Progressive encoders write about ten; libjpeg re-reads the whole
/// picture for each, so a crafted file with thousands of empty scans would keep it busy for minutes.
constexpr int kMaxJpegScans = 500;

/// What a JPEG may ask of the decoder, in blocks of 8 × 8 samples of one colour component (summed over the
/// components, at each one's own sampling). A progressive file (or one whose components come in separate scans) is
/// decoded into a buffer of every block's coefficients, 128 bytes a block, and libjpeg walks every block of a scan's
/// components in every scan (the work is counted as scans × blocks, which no real file exceeds by much): a few
/// kilobytes whose header claims a huge picture in hundreds of scans kept it busy for 14 seconds and took half a
/// gigabyte. The costs below are read from the header and the scan count before anything is decoded.
///
/// Any file may ask for this much: a crafted grey JPEG at both allowances, in the dearest kind of scan we know (one
/// that refines every coefficient of every block, 35 to 45 ns a block), took tellura-compose 1.8 s of CPU and 205 MB.
/// A 24-megapixel photo in ten progressive scans asks for an eighth of the work and a third of the memory.
constexpr qint64 kFreeJpegBlockScans = qint64(40) << 20;
constexpr qint64 kFreeJpegCoefficientBytes = qint64(192) << 20;
/// A file that asks for more must hold at least a byte of entropy-coded data (the picture's own data, not its headers,
/// comments or other metadata) for each block, as a real photo of that size does many times over; a block takes a
/// bit at the very least, even in a flat grey picture.
constexpr qint64 kJpegBlocksPerByte = 1;
/// No file may ask for more than twelve scans over the blocks of a 16384 × 16384 colour picture at full colour
/// resolution, the largest that opens: about ten is what encoders write.
constexpr qint64 kMaxJpegBlockScans = qint64(12) * 3 * (16384 / 8) * (16384 / 8);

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
    /// A JPEG that asks for more decoding than kMaxJpegBlockScans.
    TooMuchWork,
    /// A JPEG that asks for more decoding than the free allowances (kFreeJpegBlockScans, kFreeJpegCoefficientBytes)
    /// while it holds less picture data than kJpegBlocksPerByte: it is not the large photo its header makes it out
    /// to be.
    TooLittleData,
};

/// Walks the file's structure from the device's start. `format` is the reader's name for the format ("jpeg", "png",
/// "gif", "bmp"); other formats are answered Structure::Whole. For a JPEG this reads the whole file. A marker segment
/// whose length is impossible is damage: libjpeg steps over it and decodes on, so the walk does not take it for the
/// end of the file.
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
