/*
 * Reads the fixed-offset fields of an object chunk into ObjectDefinition, taking the id and name
 * from the chunk itself and refusing a chunk under 32 bytes, where the last required field (the
 * u32 at 28) ends.
 */
#include "ObjectDefinition.h"

#include "Bytes.h"

namespace tellura::game {

using namespace detail;

ObjectDefinition readObjectDefinition(const Chunk& chunk) {
    const QByteArrayView content = chunk.content();
    if (content.size() < 32)
        throw chunk.error(
            QStringLiteral("it is %1 bytes long, too short for an object definition").arg(content.size()));
    ObjectDefinition object;
    object.id = chunk.id();
    object.name = chunk.label();
    object.version = le32(content, 0);
    object.baseGraphic = le16(content, 6);
    object.graphicCount = le16(content, 8);
    object.masterId = le16(content, 20);
    object.subIndex = le16(content, 22);
    object.guid = le32(content, 28);
    // Offsets 128 and 130 need 132 bytes; a shorter chunk leaves both at 0.
    if (content.size() >= 132) {
        object.dynamicSpriteBase = le16(content, 128);
        object.dynamicSpriteCount = le16(content, 130);
    }
    return object;
}

} // namespace tellura::game
