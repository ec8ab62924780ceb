#pragma once

#include "ObjectFile.h"
#include "Palette.h"
#include "Sprite.h"

#include <QImage>
#include <map>
#include <memory>

namespace tellura {

/// The sprites and palettes of one IFF file of an object file and the files the game reads with it (an .iff and its
/// .spf), each decoded once, on first use. The object file must outlive the library.
class SpriteLibrary {
public:
    SpriteLibrary(const game::ObjectFile& file, std::size_t part);

    const game::ObjectFile& file() const { return *m_file; }
    std::size_t part() const { return m_part; }

    /// The sprite of that id, or nullptr when no IFF file of the object has one (draw groups often name sprites that
    /// are not there). Throws game::GameFileError when its chunk cannot be read, or its palette is missing or damaged.
    const game::Sprite* sprite(quint32 id);
    /// The palette of a sprite this library gave.
    const game::Palette& paletteOf(const game::Sprite& sprite);
    /// The palette of that id for the sprite chunk `sprite` (for a sprite read on its own). Throws
    /// game::GameFileError naming `sprite` when the palette is not in the file, or cannot be read.
    const game::Palette& palette(quint32 id, const game::Chunk& sprite);

private:
    struct Entry {
        std::unique_ptr<game::Sprite> sprite; // null: no such chunk
        const game::Palette* palette = nullptr;
    };

    const game::ObjectFile* m_file;
    std::size_t m_part;
    std::map<quint32, Entry> m_sprites;
    std::map<quint32, game::Palette> m_palettes;
};

/// The 8-bit value of a sprite pixel's alpha (0–31, 31 opaque): 255 for 31, round(alpha × 255 / 31) otherwise.
constexpr int alphaByte(int alpha) {
    return (alpha * 255 + 15) / 31;
}

/// A frame's colours as a picture (Format_RGBA8888, straight alpha): each drawn pixel its palette colour with its
/// alpha (alphaByte), transparent (0, 0, 0, 0) where nothing is drawn. Pixels drawn in the see-through index keep their
/// colour, as the file has them; the game never shows them. A 0 × 0 frame gives a null picture.
QImage frameColours(const game::SpriteFrame& frame, const game::Palette& palette);

/// A frame's depth as an 8-bit grey picture (Format_Grayscale8): each drawn pixel its depth (0 nearest), 255 where
/// nothing is drawn. A 0 × 0 frame gives a null picture.
QImage frameDepth(const game::SpriteFrame& frame);

} // namespace tellura
