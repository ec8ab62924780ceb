/*
 * Decodes the sprites and palettes of one part of an object file on first request and keeps them,
 * and turns a decoded frame into a colour or depth picture. sprite() checks its map, reads a
 * missing chunk and resolves its palette through palette(), and records an absent sprite as a null
 * entry. paletteOf() works only for a sprite this library returned.
 */
#include "SpriteLibrary.h"

namespace tellura {

using namespace game;

SpriteLibrary::SpriteLibrary(const ObjectFile& file, std::size_t part)
    : m_file(&file)
    , m_part(part) {}

const Sprite* SpriteLibrary::sprite(quint32 id) {
    const auto found = m_sprites.find(id);
    if (found != m_sprites.end())
        return found->second.sprite.get();
    Entry entry;
    // Ids above 0xFFFF cannot name a chunk, so they get a null entry without a search.
    const Chunk* chunk = id <= 0xFFFF ? m_file->findAcross(m_part, kSpriteType, quint16(id)) : nullptr;
    if (chunk) {
        auto sprite = std::make_unique<Sprite>(readSprite(*chunk));
        // The palette is resolved before anything is stored, so if it throws, no entry is kept and
        // the next call reads the sprite again. The pointer stays valid because std::map never
        // moves its values.
        entry.palette = &palette(sprite->paletteId, *chunk);
        entry.sprite = std::move(sprite);
    }
    // A null entry is stored too, so a missing id is looked up only once.
    return m_sprites.emplace(id, std::move(entry)).first->second.sprite.get();
}

const Palette& SpriteLibrary::paletteOf(const Sprite& sprite) {
    // at() throws std::out_of_range for a sprite id this library never read.
    return *m_sprites.at(sprite.id).palette;
}

const Palette& SpriteLibrary::palette(quint32 id, const Chunk& sprite) {
    const auto found = m_palettes.find(id);
    if (found != m_palettes.end())
        return found->second;
    const Chunk* chunk = id <= 0xFFFF ? m_file->findAcross(m_part, kPaletteType, quint16(id)) : nullptr;
    if (!chunk)
        throw sprite.error(QStringLiteral("its palette PALT #%1 is not in the file").arg(id));
    return m_palettes.emplace(id, readPalette(*chunk)).first->second;
}

QImage frameColours(const SpriteFrame& frame, const Palette& palette) {
    if (frame.width == 0 || frame.height == 0)
        return {};
    QImage image(frame.width, frame.height, QImage::Format_RGBA8888);
    for (int y = 0; y < frame.height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < frame.width; ++x) {
            const std::size_t i = frame.index(x, y);
            uchar* pixel = line + 4 * x;
            if (!frame.drawn[i]) {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                continue;
            }
            const Palette::Colour& colour = palette.colours[frame.colour[i]];
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
            // For example, alpha 16 gives (4080 + 15) / 31 = 132.
            pixel[3] = uchar(alphaByte(frame.alpha[i]));
        }
    }
    return image;
}

QImage frameDepth(const SpriteFrame& frame) {
    if (frame.width == 0 || frame.height == 0)
        return {};
    QImage image(frame.width, frame.height, QImage::Format_Grayscale8);
    for (int y = 0; y < frame.height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < frame.width; ++x) {
            const std::size_t i = frame.index(x, y);
            // Undrawn pixels take kFarthest, so they read as the farthest depth.
            line[x] = frame.drawn[i] ? frame.depth[i] : SpriteFrame::kFarthest;
        }
    }
    return image;
}

} // namespace tellura
