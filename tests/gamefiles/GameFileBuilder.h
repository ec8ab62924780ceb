#pragma once

// Builds small game files in code for the tests and the fuzzer's seeds: FAR archives, IFF files (with a resource map
// first or last) and SPR2 frames command by command. Nothing here comes from the game's own files.

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <utility>
#include <vector>

namespace tellura::test {

inline QByteArray le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
inline QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
inline QByteArray be16(quint16 v) {
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}
inline QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

struct FarEntrySpec {
    QByteArray name;
    QByteArray bytes;
};

/// A FAR archive of version 1 as the game's are laid out: entries from offset 16, the manifest after them.
inline QByteArray farBytes(const std::vector<FarEntrySpec>& entries) {
    QByteArray out = "FAR!byAZ" + le32(1) + le32(0);
    std::vector<quint32> offsets;
    for (const FarEntrySpec& entry : entries) {
        offsets.push_back(quint32(out.size()));
        out += entry.bytes;
    }
    qToLittleEndian(quint32(out.size()), out.data() + 12);
    out += le32(quint32(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        out += le32(quint32(entries[i].bytes.size())) + le32(quint32(entries[i].bytes.size())) + le32(offsets[i]) +
               le32(quint32(entries[i].name.size())) + entries[i].name;
    return out;
}

struct ChunkSpec {
    QByteArray type;
    quint16 id = 0;
    quint16 flags = 0x10;
    QByteArray label; ///< up to 64 raw bytes, NUL-padded
    QByteArray content;
};

inline QByteArray chunkBytes(const ChunkSpec& chunk) {
    QByteArray label = chunk.label.left(64);
    label.append(64 - label.size(), '\0');
    return chunk.type.left(4) + be32(quint32(76 + chunk.content.size())) + be16(chunk.id) + be16(chunk.flags) + label +
           chunk.content;
}

inline const QByteArray kIffSignature = QByteArray("IFF FILE 2.5:TYPE FOLLOWED BY SIZE\0 JAMIE DOORNBOS & MAXIS 1", 60);

/// Where buildIff puts the resource map.
enum class MapAt { None, First, Last };

/// An IFF file of `chunks`, with a resource map listing them but the XXXX fillers, as the game's do (types in order of
/// first appearance, pad byte 0xA3) and the header pointing at it. `sizeField` is the map's size field; by default (-1)
/// the map chunk's true size. `pad` evens out the entries' labels.
inline QByteArray buildIff(const std::vector<ChunkSpec>& chunks, MapAt map = MapAt::None, qint64 sizeField = -1,
                           char pad = char(0xA3)) {
    std::vector<ChunkSpec> all = chunks;
    const auto mapContent = [&](const std::vector<quint32>& offsets, quint32 size) {
        std::vector<QByteArray> types;
        for (const ChunkSpec& c : chunks)
            if (c.type != "XXXX" && std::find(types.begin(), types.end(), c.type) == types.end())
                types.push_back(c.type);
        QByteArray out = le32(0) + le32(0) + "pmsr" + le32(size) + le32(quint32(types.size()));
        for (const QByteArray& type : types) {
            QByteArray reversed(4, '\0');
            for (int i = 0; i < 4; ++i)
                reversed[i] = type[3 - i];
            int count = 0;
            QByteArray entries;
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                if (chunks[i].type != type)
                    continue;
                ++count;
                const QByteArray label = chunks[i].label.left(
                    chunks[i].label.indexOf('\0') < 0 ? chunks[i].label.size() : chunks[i].label.indexOf('\0'));
                entries += le32(offsets.empty() ? 0 : offsets[i]) + le16(chunks[i].id) + le16(chunks[i].flags) + label +
                           QByteArray(1, '\0');
                if ((label.size() + 1) % 2)
                    entries += pad;
            }
            out += reversed + le32(quint32(count)) + entries;
        }
        return out;
    };
    QByteArray out = kIffSignature + be32(0);
    if (map == MapAt::None) {
        for (const ChunkSpec& c : chunks)
            out += chunkBytes(c);
        return out;
    }
    const qsizetype mapChunkSize = 76 + mapContent({}, 0).size();
    const quint32 field = sizeField < 0 ? quint32(mapChunkSize) : quint32(sizeField);
    std::vector<quint32> offsets;
    quint32 at = 64 + (map == MapAt::First ? quint32(mapChunkSize) : 0);
    for (const ChunkSpec& c : chunks) {
        offsets.push_back(at);
        at += quint32(76 + c.content.size());
    }
    const quint32 mapOffset = map == MapAt::First ? 64 : at;
    const QByteArray mapChunk = chunkBytes({"rsmp", 0, 0x10, {}, mapContent(offsets, field)});
    if (map == MapAt::First)
        out += mapChunk;
    for (const ChunkSpec& c : chunks)
        out += chunkBytes(c);
    if (map == MapAt::Last)
        out += mapChunk;
    qToBigEndian(mapOffset, out.data() + 60);
    return out;
}

/// One SPR2 frame written command by command.
class FrameBuilder {
public:
    FrameBuilder(int width, int height, quint32 flags = 7, quint16 transparent = 255, qint16 y = 0, qint16 x = 0,
                 quint16 paletteField = 0) {
        m_bytes = le16(quint16(width)) + le16(quint16(height)) + le32(flags) + le16(paletteField) + le16(transparent) +
                  le16(quint16(y)) + le16(quint16(x));
    }
    struct Pixels {
        int command;
        int count;
        QByteArray data; ///< the command's bytes after its marker, pad included
    };
    /// A row of pixel commands; its length is counted.
    FrameBuilder& row(const std::vector<Pixels>& commands) {
        QByteArray body;
        for (const Pixels& c : commands)
            body += le16(quint16((c.command << 13) | c.count)) + c.data;
        m_bytes += le16(quint16(body.size() + 2)) + body;
        return *this;
    }
    /// A row marker with a length of our choosing, and the bytes after it.
    FrameBuilder& rawRow(int length, const QByteArray& body) {
        m_bytes += le16(quint16(length & 0x1FFF)) + body;
        return *this;
    }
    FrameBuilder& emptyRows(int n) {
        m_bytes += le16(quint16((4 << 13) | n));
        return *this;
    }
    FrameBuilder& command(int command, int count) {
        m_bytes += le16(quint16((command << 13) | count));
        return *this;
    }
    QByteArray end() const { return m_bytes + le16(5 << 13); }
    QByteArray unfinished() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

/// The contents of an SPR2 chunk: the frames after the offset table and `gap`.
inline QByteArray spriteContent(quint32 paletteId, const std::vector<QByteArray>& frames, const QByteArray& gap = {}) {
    QByteArray out = le32(1000) + le32(quint32(frames.size())) + le32(paletteId);
    quint32 at = quint32(12 + 4 * frames.size() + gap.size());
    for (const QByteArray& frame : frames) {
        out += le32(at);
        at += quint32(frame.size());
    }
    out += gap;
    for (const QByteArray& frame : frames)
        out += frame;
    return out;
}

/// A palette chunk's contents: 256 colours, colour i = (i, 255 - i, i / 2).
inline QByteArray paletteContent() {
    QByteArray out = le32(1) + le32(256) + le32(0) + le32(0);
    for (int i = 0; i < 256; ++i) {
        out += char(i);
        out += char(255 - i);
        out += char(i / 2);
    }
    return out;
}

} // namespace tellura::test
