/*
 * Parses a draw group chunk into its version, images and sprite references, picking the narrow
 * (20000–20002) or wide (20003–20004) layout from the version, and finds an image by direction and
 * zoom. Each count is checked against the bytes left before anything is reserved, and each image
 * header and each image's sprites are checked to fit before they are read, so a chunk whose counts
 * are wrong throws the chunk's own error.
 */
#include "DrawGroup.h"

#include "Bytes.h"

#include <cstring>

namespace tellura::game {

using namespace detail;

// When a group lists the same direction and zoom twice, the first match is returned.
const DrawGroup::Image* DrawGroup::image(quint32 direction, quint32 zoom) const {
    for (const Image& image : images)
        if (image.direction == direction && image.zoom == zoom)
            return &image;
    return nullptr;
}

DrawGroup readDrawGroup(const Chunk& chunk) {
    const QByteArrayView content = chunk.content();
    const qsizetype size = content.size();
    const auto cutShort = [&] { return chunk.error(QStringLiteral("it is cut short")); };
    if (size < 2)
        throw cutShort();
    DrawGroup group;
    group.version = le16(content, 0);
    if (group.version < 20000 || group.version > 20004)
        throw chunk.error(
            QStringLiteral("it is of version %1, and only versions 20000 to 20004 are known").arg(group.version));
    const bool wide = group.version >= 20003;
    const qsizetype imageHeader = wide ? 12 : 4;
    // Bytes a sprite takes: 32 for 20004 (24 read, 8 skipped), 24 for 20003, 16 for 20001 and 12
    // for 20000 and 20002.
    const qsizetype spriteSize = wide ? (group.version == 20004 ? 32 : 24) : (group.version == 20001 ? 16 : 12);
    // Offset of the first image: the u16 version plus a u32 count in the wide layout, or a u16
    // count in the narrow one.
    qsizetype at = wide ? 6 : 4;
    if (size < at)
        throw cutShort();
    const quint32 imageCount = wide ? le32(content, 2) : le16(content, 2);
    // Caps the count before reserve: a wide chunk of 30 bytes has room for (30 − 6) / 12 = 2 image
    // headers, so a count of 3 is refused, however large the number in the file.
    if (imageCount > quint64((size - at) / imageHeader))
        throw chunk.error(
            QStringLiteral("it says it has %1 images, more than its %2 bytes can hold").arg(imageCount).arg(size));
    group.images.reserve(imageCount);
    for (quint32 i = 0; i < imageCount; ++i) {
        // Still needed inside the loop, since earlier images' sprites use bytes the count check
        // above did not account for.
        if (size - at < imageHeader)
            throw cutShort();
        DrawGroup::Image image;
        quint32 spriteCount = 0;
        if (wide) {
            image.direction = le32(content, at);
            image.zoom = le32(content, at + 4);
            spriteCount = le32(content, at + 8);
        } else {
            spriteCount = le16(content, at);
            image.direction = u8(content, at + 2);
            image.zoom = u8(content, at + 3);
        }
        at += imageHeader;
        // Refused before reserve; once this passes, every sprite of this image lies inside the
        // chunk, so the reads below need no further check.
        if (spriteCount > quint64((size - at) / spriteSize))
            throw chunk.error(QStringLiteral("image %1 says it has %2 sprites, more than the chunk can hold")
                                  .arg(i)
                                  .arg(spriteCount));
        image.sprites.reserve(spriteCount);
        for (quint32 s = 0; s < spriteCount; ++s) {
            DrawGroup::SpriteRef sprite;
            if (wide) {
                sprite.spriteId = le32(content, at);
                sprite.frame = le32(content, at + 4);
                sprite.x = qint32(le32(content, at + 8));
                sprite.y = qint32(le32(content, at + 12));
                // The float is copied bit for bit from its four bytes, so any pattern, NaN
                // included, is kept as stored.
                const quint32 zBits = le32(content, at + 16);
                std::memcpy(&sprite.z, &zBits, sizeof sprite.z);
                sprite.flags = le32(content, at + 20);
            } else {
                sprite.type = le16(content, at);
                sprite.spriteId = le16(content, at + 2);
                sprite.frame = le16(content, at + 4);
                sprite.flags = le16(content, at + 6);
                // The cast to qint16 sign-extends, so 0xFFFB reads as -5.
                sprite.x = qint16(le16(content, at + 8));
                sprite.y = qint16(le16(content, at + 10));
            }
            at += spriteSize;
            image.sprites.push_back(sprite);
        }
        group.images.push_back(std::move(image));
    }
    return group;
}

} // namespace tellura::game
