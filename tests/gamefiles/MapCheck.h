/*
 * Walks every group and entry of the resource map and looks each entry up by byte offset among the
 * parsed chunks. It then counts, per offset, how often the map names each chunk. The first
 * mismatch writes a reason through why and returns false.
 */
#pragma once

// Checks that an IFF file's resource map matches its chunks, entry by entry, and lists each chunk once.

#include "IffFile.h"

#include <QTest>
#include <map>

namespace tellura::test {

/// QVERIFY-style: call through QVERIFY(mapMatchesChunks(iff, &why)).
inline bool mapMatchesChunks(const game::IffFile& iff, QString* why) {
    const game::ResourceMap* map = iff.resourceMap();
    if (!map) {
        *why = QStringLiteral("no map read: ") + iff.mapProblem();
        return false;
    }
    // Chunks are indexed by their offset, because a map entry names its chunk only by where it
    // starts.
    std::map<qint64, const game::Chunk*> byOffset;
    for (const game::Chunk& chunk : iff.chunks())
        byOffset.emplace(chunk.offset(), &chunk);
    std::map<qint64, int> listed;
    for (const game::ResourceMap::Group& group : map->groups)
        for (const game::ResourceMap::Entry& entry : group.entries) {
            const auto found = byOffset.find(entry.offset);
            if (found == byOffset.end()) {
                *why = QStringLiteral("no chunk at %1").arg(entry.offset);
                return false;
            }
            const game::Chunk& chunk = *found->second;
            // The label is taken up to its first NUL, or as its first 64 bytes if it has none, so
            // bytes after a NUL (as in the XXXX chunk of the IFF tests) never count against the
            // entry's label.
            const QByteArray label =
                chunk.rawLabel()
                    .first(std::max<qsizetype>(0, chunk.rawLabel().indexOf('\0') < 0 ? 64
                                                                                     : chunk.rawLabel().indexOf('\0')))
                    .toByteArray();
            if (!(chunk.type() == group.type) || chunk.id() != entry.id || chunk.flags() != entry.flags ||
                label != entry.label) {
                *why = QStringLiteral("entry %1 #%2 does not match its chunk").arg(group.type.text()).arg(entry.id);
                return false;
            }
            ++listed[entry.offset];
        }
    for (const game::Chunk& chunk : iff.chunks()) {
        // Every chunk but the map itself and XXXX chunks must be listed exactly once, and those
        // two must not be listed at all.
        const bool mapped = !(chunk.type() == game::kResourceMapType) && !(chunk.type() == game::ChunkType("XXXX"));
        // operator[] inserts a zero count for a chunk the map never named, so an unlisted chunk
        // fails here too.
        if (listed[chunk.offset()] != (mapped ? 1 : 0)) {
            *why = QStringLiteral("%1 is listed %2 times").arg(chunk.description()).arg(listed[chunk.offset()]);
            return false;
        }
    }
    return true;
}

} // namespace tellura::test
