#include "BuiltInPictures.h"

#include "PictureFiles.h"
#include "Utf8.h"

#include <QBuffer>
#include <QImageReader>
#include <QResource>
#include <QtEndian>

#include <cstring>

namespace tellura {

namespace {

// The built-in bitmaps are plain bottom-up rows behind a BITMAPINFOHEADER: 24-bit blue-green-red triples (the window
// backgrounds above all, a megabyte each) or 8-bit indices into a colour table (the template sprites). Copied straight
// into an image they give the pixels Qt's BMP reader gives, in a fraction of its time, while the first window waits
// for its background; and without asking Qt's image plugins, whose descriptions Qt reads from every installed plugin
// file the first time a picture is read through it. Anything else is left to Qt.
QImage plainBitmap(const QByteArray& file) {
    constexpr qsizetype kHeaders = 14 + 40;
    if (file.size() < kHeaders || !file.startsWith("BM"))
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const quint32 offBits = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    const qint32 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint32 height = qFromLittleEndian<qint32>(bytes + 22);
    const quint16 bitsPerPixel = qFromLittleEndian<quint16>(bytes + 28);
    const quint32 compression = qFromLittleEndian<quint32>(bytes + 30);
    const quint32 coloursUsed = qFromLittleEndian<quint32>(bytes + 46);
    if (infoSize != 40 || (bitsPerPixel != 24 && bitsPerPixel != 8) || compression != 0 || width <= 0 || height <= 0 ||
        width > 1 << 14 || height > 1 << 14 || offBits < kHeaders)
        return {};
    const qsizetype stride = (qsizetype(width) * (bitsPerPixel / 8) + 3) & ~qsizetype(3);
    if (offBits > quint32(file.size()) || (file.size() - offBits) / stride < height)
        return {};
    const quint32 colours = bitsPerPixel == 8 ? (coloursUsed == 0 ? 256 : coloursUsed) : 0;
    if (colours > 256 || kHeaders + qsizetype(colours) * 4 > qsizetype(offBits))
        return {};
    QImage image(width, height, bitsPerPixel == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.setDotsPerMeterX(qFromLittleEndian<qint32>(bytes + 38));
    image.setDotsPerMeterY(qFromLittleEndian<qint32>(bytes + 42));
    if (bitsPerPixel == 8) {
        QList<QRgb> table(colours);
        for (quint32 i = 0; i < colours; ++i) {
            const uchar* entry = bytes + kHeaders + 4 * i; // blue, green, red, unused
            table[i] = qRgb(entry[2], entry[1], entry[0]);
        }
        image.setColorTable(table);
    }
    for (int y = 0; y < height; ++y) {
        const uchar* in = bytes + offBits + qsizetype(height - 1 - y) * stride;
        if (bitsPerPixel == 8) {
            std::memcpy(image.scanLine(y), in, std::size_t(width));
            continue;
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

} // namespace

QImage builtInPicture(const QString& resourcePath) {
    const QResource resource(resourcePath);
    // The resources are compressed: unpacked once here, and the reader below reads these bytes rather than unpacking
    // the resource a second time.
    QByteArray file = resource.isValid() ? resource.uncompressedData() : QByteArray();
    QImage picture = plainBitmap(file);
    if (!picture.isNull())
        return picture;
    // Every built-in picture is a bitmap, or a PNG (the icon's images). Read by the format its name gives: left to
    // guess the format, Qt would load every image plugin it has, and the libraries behind them, to ask each, before
    // the first window could show.
    QBuffer buffer(&file);
    QImageReader reader;
    if (resource.isValid())
        reader.setDevice(&buffer);
    else
        reader.setFileName(resourcePath); // says that it is not there
    reader.setFormat(resourcePath.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "png" : "bmp");
    reader.setAutoDetectImageFormat(false);
    picture = reader.read();
    if (picture.isNull())
        throw PictureError(resourcePath, QStringLiteral("The picture \u201c%1\u201d is missing from this build of "
                                                        "Tellura!: %2.")
                                             .arg(resourcePath, reader.errorString()));
    return picture;
}

QImage builtInPicture(std::string_view resourcePath) {
    return builtInPicture(toQString(resourcePath));
}

} // namespace tellura
