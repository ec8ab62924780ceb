// Writing Windows bitmaps the way the game's sprite tools read them.
//
// The object tool exports 8-bit sprites and some sprite tools refuse anything else, so the 8-bit form is the default:
// BITMAPFILEHEADER + BITMAPINFOHEADER, BI_RGB, rows bottom-up and padded to 4 bytes, a full 256-entry colour table
// whose fourth byte is always 0 (some tools take a non-zero byte there for transparency), and pure yellow, the game's
// see-through key, as entry 0.

#include "PictureFiles.h"

#include "Colour.h"

#include <libimagequant.h>
#if defined(TELLURA_HAVE_OPENMP)
#include <omp.h>
#endif

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tellura {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPaletteEntries = 256;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb kYellow{255, 255, 0};

Rgb rgbOf(QRgb p) {
    return {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)), std::uint8_t(qBlue(p))};
}
bool isYellow(QRgb p) {
    return (p & 0xffffffu) == 0xffff00u;
}

int squaredDistance(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

int rowStride(int width, int bitsPerPixel) {
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

void putLe16(QByteArray& out, int offset, std::uint16_t v) {
    qToLittleEndian(v, out.data() + offset);
}
void putLe32(QByteArray& out, int offset, std::uint32_t v) {
    qToLittleEndian(v, out.data() + offset);
}

/// File header, info header and (for 8 bits) room for the colour table; pixel rows are filled in by the caller.
QByteArray bitmapSkeleton(int width, int height, int bitsPerPixel) {
    const int paletteBytes = bitsPerPixel == 8 ? kPaletteEntries * 4 : 0;
    const int offBits = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
    const qint64 imageBytes = qint64(rowStride(width, bitsPerPixel)) * height;
    QByteArray out(offBits + imageBytes, '\0');
    out[0] = 'B';
    out[1] = 'M';
    putLe32(out, 2, std::uint32_t(out.size())); // bfSize
    putLe32(out, 10, std::uint32_t(offBits));   // bfOffBits
    putLe32(out, 14, kInfoHeaderSize);          // biSize
    putLe32(out, 18, std::uint32_t(width));
    putLe32(out, 22, std::uint32_t(height)); // positive: rows are stored bottom-up
    putLe16(out, 26, 1);                     // biPlanes
    putLe16(out, 28, std::uint16_t(bitsPerPixel));
    putLe32(out, 30, 0); // BI_RGB
    putLe32(out, 34, std::uint32_t(imageBytes));
    putLe32(out, 38, 2835); // 72 dpi, what paint programs assume anyway
    putLe32(out, 42, 2835);
    putLe32(out, 46, bitsPerPixel == 8 ? kPaletteEntries : 0); // biClrUsed: the whole table
    putLe32(out, 50, 0);                                       // biClrImportant: all
    return out;
}

QByteArray encodeRgb24(const QImage& image) {
    const int w = image.width(), h = image.height();
    QByteArray out = bitmapSkeleton(w, h, 24);
    const int stride = rowStride(w, 24);
    char* pixels = out.data() + kFileHeaderSize + kInfoHeaderSize;
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* dst = reinterpret_cast<std::uint8_t*>(pixels + qint64(h - 1 - y) * stride);
        for (int x = 0; x < w; ++x) {
            *dst++ = std::uint8_t(qBlue(src[x]));
            *dst++ = std::uint8_t(qGreen(src[x]));
            *dst++ = std::uint8_t(qRed(src[x]));
        }
    }
    return out;
}

/// An 8-bit picture before it is laid out as a file: the colour table (entry 0 is pure yellow) and one index per
/// pixel, row by row from the top.
struct IndexedPicture {
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> indices;
};

/// The non-yellow colours of the picture, or nothing when there are more than fit beside pure yellow.
std::optional<std::vector<QRgb>> fewColours(const QImage& image) {
    QHash<QRgb, char> seen;
    seen.reserve(kPaletteEntries);
    const int w = image.width(), h = image.height();
    QRgb last = 0; // a sprite is mostly runs of one colour: each run is looked up once
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x] | 0xff000000u;
            if (p == last || isYellow(p))
                continue;
            last = p;
            seen.insert(p, 0);
            if (seen.size() > kPaletteEntries - 1)
                return std::nullopt;
        }
    }
    std::vector<QRgb> colours(seen.keyBegin(), seen.keyEnd());
    std::sort(colours.begin(), colours.end()); // the same picture always gives the same file
    return colours;
}

IndexedPicture indexExactly(const QImage& image, const std::vector<QRgb>& colours) {
    IndexedPicture out;
    out.palette.push_back(kYellow);
    QHash<QRgb, std::uint8_t> indexOf;
    for (QRgb c : colours) {
        indexOf.insert(c, std::uint8_t(out.palette.size()));
        out.palette.push_back(rgbOf(c));
    }
    const int w = image.width(), h = image.height();
    out.indices.resize(std::size_t(w) * std::size_t(h));
    std::uint8_t* index = out.indices.data();
    QRgb last = 0;
    std::uint8_t lastIndex = 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x] | 0xff000000u;
            if (p != last) {
                last = p;
                lastIndex = isYellow(p) ? 0 : indexOf.value(p);
            }
            *index++ = lastIndex;
        }
    }
    return out;
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

/// At most this many of the template's colours get a fixed place in the table; the other 191 places (yellow has one)
/// are left for the picture on the screen. The built-in sprites have fewer.
constexpr int kMaxTemplateColours = 64;

/// The template's colours that the picture still shows where the paste left it alone, most-used first: those are
/// the colours that must come out exactly. Pure yellow is left out (it always has entry 0).
std::vector<QRgb> untouchedTemplateColours(const QImage& image, const QImage& spriteTemplate) {
    if (spriteTemplate.isNull() || spriteTemplate.size() != image.size())
        return {};
    const QImage base = spriteTemplate.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> uses;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* baseRow = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x] | 0xff000000u;
            if (p == (baseRow[x] | 0xff000000u) && !isYellow(p))
                ++uses[p];
        }
    }
    std::vector<std::pair<qint64, QRgb>> byUse;
    byUse.reserve(std::size_t(uses.size()));
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        byUse.emplace_back(it.value(), it.key());
    // Most-used first, ties by colour, so that the same sprite always gives the same file.
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<QRgb> colours;
    for (std::size_t i = 0; i < byUse.size() && i < std::size_t(kMaxTemplateColours); ++i)
        colours.push_back(byUse[i].second);
    return colours;
}

#if defined(TELLURA_HAVE_OPENMP)
/// libimagequant runs its loops on OpenMP threads, which spin while they wait for each other: on a sprite most of
/// the time went into that spinning, and the threads made the result vary from run to run. One thread for as long
/// as this lives, on the calling thread (where libimagequant's loops start); the setting before is put back after.
class SingleOpenMpThread {
public:
    SingleOpenMpThread()
        : m_before(omp_get_max_threads()) {
        omp_set_num_threads(1);
    }
    ~SingleOpenMpThread() { omp_set_num_threads(m_before); }
    SingleOpenMpThread(const SingleOpenMpThread&) = delete;
    SingleOpenMpThread& operator=(const SingleOpenMpThread&) = delete;

private:
    int m_before;
};
#else
// A libimagequant built without OpenMP runs on the calling thread anyway. The empty constructor keeps the compiler
// from calling the guard an unused variable.
struct SingleOpenMpThread {
    SingleOpenMpThread() {}
};
#endif

/// More colours than fit: libimagequant chooses the table. Pure yellow and the template's colours are fixed colours
/// of the table; the pixels that already have one of those colours get no say in the choice of the others
/// (importance 0), so the rest of the table serves the picture. The remapped indices are then put right: every pixel
/// whose colour is in the table takes that entry exactly, every yellow pixel takes entry 0 and no other pixel may
/// take a yellow entry.
IndexedPicture quantise(const QImage& image, const QImage& spriteTemplate) {
    const int w = image.width(), h = image.height();
    const std::size_t count = std::size_t(w) * std::size_t(h);
    const std::vector<QRgb> fixedColours = untouchedTemplateColours(image, spriteTemplate);
    QHash<QRgb, char> fixedSet;
    for (QRgb c : fixedColours)
        fixedSet.insert(c, 0);

    std::vector<std::uint8_t> rgba(count * 4);
    std::vector<unsigned char> importance(count);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            rgba[i * 4 + 0] = std::uint8_t(qRed(row[x]));
            rgba[i * 4 + 1] = std::uint8_t(qGreen(row[x]));
            rgba[i * 4 + 2] = std::uint8_t(qBlue(row[x]));
            rgba[i * 4 + 3] = 255;
            const bool fixed = isYellow(row[x]) || fixedSet.contains(row[x] | 0xff000000u);
            importance[i] = fixed ? 0 : 255;
        }
    }

    const SingleOpenMpThread oneThread;
    LiqPtr<liq_attr> attr(liq_attr_create());
    liq_set_max_colors(attr.get(), kPaletteEntries);
    // A sprite is small: take the slowest, best search. On one thread it costs about 3 ms more than speed 3, which
    // lost up to 0.06 dB on photographs in the screens.
    liq_set_speed(attr.get(), 1);
    LiqPtr<liq_image> liqImage(liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0));
    if (!liqImage)
        throw std::bad_alloc();
    liq_image_set_importance_map(liqImage.get(), importance.data(), importance.size(), LIQ_COPY_PIXELS);
    liq_image_add_fixed_color(liqImage.get(), liq_color{255, 255, 0, 255});
    for (QRgb c : fixedColours)
        liq_image_add_fixed_color(
            liqImage.get(), liq_color{std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)), 255});
    liq_result* rawResult = nullptr;
    if (liq_image_quantize(liqImage.get(), attr.get(), &rawResult) != LIQ_OK || !rawResult)
        throw std::bad_alloc();
    LiqPtr<liq_result> result(rawResult);
    // Dithering moves every pixel off its colour and never came out closer to the true-colour sprite.
    liq_set_dithering_level(result.get(), 0.0f);
    std::vector<std::uint8_t> raw(count);
    if (liq_write_remapped_image(result.get(), liqImage.get(), raw.data(), raw.size()) != LIQ_OK)
        throw std::bad_alloc();

    // Our table: yellow first, then libimagequant's colours without its yellow entry. A colour that came out as pure
    // yellow only by averaging is moved one step, so that it stays visible in the game.
    const liq_palette* liqPalette = liq_get_palette(result.get());
    IndexedPicture out;
    out.palette.push_back(kYellow);
    std::array<int, kPaletteEntries> ourIndex{}; // -1: no room left in our table
    bool yellowTaken = false;
    for (unsigned i = 0; i < liqPalette->count; ++i) {
        const liq_color& c = liqPalette->entries[i];
        Rgb rgb{c.r, c.g, c.b};
        if (rgb == kYellow && !yellowTaken) {
            yellowTaken = true;
            ourIndex[i] = 0;
            continue;
        }
        if (rgb == kYellow)
            rgb.b = 1;
        if (out.palette.size() == kPaletteEntries) { // its pixels are sent to the nearest colour below
            ourIndex[i] = -1;
            continue;
        }
        ourIndex[i] = int(out.palette.size());
        out.palette.push_back(rgb);
    }
    if (out.palette.size() == 1) // never the case with more than 255 colours; the guard keeps yellow for yellow
        out.palette.push_back(Rgb{});

    QHash<QRgb, std::uint8_t> exact; // the first entry of each colour in the table
    for (int i = int(out.palette.size()) - 1; i >= 1; --i) {
        const Rgb& c = out.palette[std::size_t(i)];
        exact.insert(qRgb(c.r, c.g, c.b), std::uint8_t(i));
    }
    auto nearestVisible = [&](Rgb c) {
        int best = 1, bestDistance = INT_MAX;
        for (int i = 1; i < int(out.palette.size()); ++i) {
            const int d = squaredDistance(c, out.palette[std::size_t(i)]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return std::uint8_t(best);
    };

    out.indices.resize(count);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            const QRgb p = row[x] | 0xff000000u;
            const int index = ourIndex[raw[i]];
            if (isYellow(p))
                out.indices[i] = 0;
            else if (const auto found = exact.constFind(p); found != exact.cend())
                out.indices[i] = *found;
            else if (index <= 0)
                out.indices[i] = nearestVisible(rgbOf(p));
            else
                out.indices[i] = std::uint8_t(index);
        }
    }
    return out;
}

/// The picture as an 8-bit bitmap file.
QByteArray layOut(const QImage& image, const IndexedPicture& indexed) {
    const int w = image.width(), h = image.height();
    QByteArray out = bitmapSkeleton(w, h, 8);
    char* table = out.data() + kFileHeaderSize + kInfoHeaderSize;
    for (std::size_t i = 0; i < indexed.palette.size(); ++i) { // unused entries stay black, all fourth bytes 0
        table[i * 4 + 0] = char(indexed.palette[i].b);
        table[i * 4 + 1] = char(indexed.palette[i].g);
        table[i * 4 + 2] = char(indexed.palette[i].r);
    }
    const int stride = rowStride(w, 8);
    char* pixels = table + kPaletteEntries * 4;
    for (int y = 0; y < h; ++y) {
        std::copy_n(indexed.indices.begin() + std::ptrdiff_t(y) * w, w,
                    reinterpret_cast<std::uint8_t*>(pixels + qint64(h - 1 - y) * stride));
    }
    return out;
}

IndexedPicture indexed8(const QImage& image, const QImage& spriteTemplate) {
    const auto colours = fewColours(image);
    return colours ? indexExactly(image, *colours) : quantise(image, spriteTemplate);
}

/// `image` in the colour table `palette` (entry 0 pure yellow), when every colour its template shows where the paste
/// left it alone has an entry of its own there: each pixel of a colour in the table takes its first entry exactly,
/// yellow takes entry 0, and any other colour the nearest entry that is not yellow. Nothing when a template colour has
/// no entry.
std::optional<IndexedPicture> inTable(const QImage& image, const QImage& spriteTemplate,
                                      const std::vector<Rgb>& palette) {
    QHash<QRgb, std::uint8_t> entry; // the first entry of each colour; later ones are never chosen
    for (int i = int(palette.size()) - 1; i >= 1; --i)
        entry.insert(qRgb(palette[std::size_t(i)].r, palette[std::size_t(i)].g, palette[std::size_t(i)].b),
                     std::uint8_t(i));
    const int w = image.width(), h = image.height();
    if (!spriteTemplate.isNull()) {
        if (spriteTemplate.size() != image.size())
            return std::nullopt;
        const QImage base = spriteTemplate.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const auto* baseRow = reinterpret_cast<const QRgb*>(base.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb p = row[x] | 0xff000000u;
                if (p == (baseRow[x] | 0xff000000u) && !isYellow(p) && !entry.contains(p))
                    return std::nullopt;
            }
        }
    }
    IndexedPicture out;
    out.palette = palette;
    out.indices.resize(std::size_t(w) * std::size_t(h));
    QHash<QRgb, std::uint8_t> nearest = entry;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x] | 0xff000000u;
            std::uint8_t index = 0;
            if (!isYellow(p)) {
                auto found = nearest.constFind(p);
                if (found == nearest.cend()) {
                    int best = 1, bestDistance = INT_MAX;
                    for (int i = 1; i < int(palette.size()); ++i) {
                        const int d = squaredDistance(rgbOf(p), palette[std::size_t(i)]);
                        if (d < bestDistance) {
                            bestDistance = d;
                            best = i;
                        }
                    }
                    found = nearest.insert(p, std::uint8_t(best));
                }
                index = *found;
            }
            out.indices[std::size_t(y) * std::size_t(w) + std::size_t(x)] = index;
        }
    }
    return out;
}

} // namespace

QByteArray encodeBitmap(const QImage& picture, BitmapDepth depth, const QImage& spriteTemplate) {
    if (picture.isNull())
        return {};
    // Bitmaps carry no transparency: a picture with an alpha channel is flattened the way Qt drops alpha.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    return depth == BitmapDepth::Rgb24 ? encodeRgb24(image) : layOut(image, indexed8(image, spriteTemplate));
}

std::vector<QByteArray> encodeSpriteFrames(std::span<const BitmapFrame> frames) {
    std::vector<QByteArray> out;
    std::vector<Rgb> table;
    for (const BitmapFrame& frame : frames) {
        if (frame.picture.isNull()) {
            out.emplace_back();
            continue;
        }
        const QImage image = frame.picture.convertToFormat(QImage::Format_RGB32);
        std::optional<IndexedPicture> indexed;
        if (!table.empty())
            indexed = inTable(image, frame.spriteTemplate, table);
        if (!indexed) {
            indexed = indexed8(image, frame.spriteTemplate);
            if (table.empty())
                table = indexed->palette;
        }
        out.push_back(layOut(image, *indexed));
    }
    return out;
}

} // namespace tellura
