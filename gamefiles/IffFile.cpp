/*
 * Reads and rewrites the game's IFF containers and their resource maps. parse walks the 76-byte
 * chunk headers back to back from byte 64 into Chunk views that share the file's buffer, then
 * readResourceMap checks the rsmp chunk against them and records any mismatch in m_mapProblem
 * instead of throwing. replaceContent and addChunk give chunks buffers of their own; write copies
 * unchanged chunks as read and, once offsets move, rebuilds the map through
 * ResourceMap::serialise.
 */
#include "IffFile.h"

#include "Bytes.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>

namespace tellura::game {

using namespace detail;

namespace {

// The signature's text up to its NUL; the 60 bytes go on " JAMIE DOORNBOS & MAXIS 1" and are kept as they are.
constexpr QByteArrayView kSignature = "IFF FILE 2.5:TYPE FOLLOWED BY SIZE";
// The big-endian offset of the rsmp chunk sits right after the 60-byte signature, completing the
// 64-byte file header.
constexpr qsizetype kRsmpOffsetAt = 60;
constexpr QByteArrayView kMapMagic = "pmsr";
// Reserved, version, magic, size field and number of types, four bytes each.
constexpr qsizetype kMapHeaderSize = 20;
constexpr qsizetype kMapGroupHeaderSize = 8;
constexpr qsizetype kMapEntryMinimum = 10; // offset, id, flags, a NUL and a pad byte
// The pad byte of the map entries of the game's objects, given to the entries of added chunks.
constexpr char kMapPadByte = char(0xA3);

// Picks the noun messages use for a chunk; any type not listed falls back to plain “chunk”.
QString kindOf(ChunkType type) {
    if (type == kSpriteType || type == kWallSpriteType)
        return QStringLiteral("sprite chunk");
    if (type == kPaletteType)
        return QStringLiteral("palette chunk");
    if (type == kDrawGroupType)
        return QStringLiteral("draw group chunk");
    if (type == kObjectType)
        return QStringLiteral("object chunk");
    if (type == kBitmapType)
        return QStringLiteral("picture chunk");
    if (type == kResourceMapType)
        return QStringLiteral("resource map chunk");
    return QStringLiteral("chunk");
}

// Keeps the bytes before the first NUL, or all of them when there is none, because a map entry
// stores the label without anything that follows its NUL.
QByteArray labelUpToNul(QByteArrayView raw) {
    const qsizetype nul = raw.indexOf('\0');
    return (nul < 0 ? raw : raw.first(nul)).toByteArray();
}

} // namespace

quint16 Chunk::id() const {
    return be16(bytes(), 8);
}
quint16 Chunk::flags() const {
    return be16(bytes(), 10);
}

QString Chunk::label() const {
    const QByteArrayView raw = rawLabel();
    const qsizetype nul = raw.indexOf('\0');
    return fromWindows1252(nul < 0 ? raw : raw.first(nul));
}

QString Chunk::description() const {
    return QStringLiteral("%1 %2 #%3").arg(kindOf(type()), type().text(), QString::number(id()));
}

GameFileError Chunk::error(const QString& reason, GameFileError::Action action) const {
    return GameFileError(m_file, QStringLiteral("%1: %2").arg(description(), reason), action);
}

// Works on the contents after the chunk header. Every count is checked against the bytes left
// before anything is reserved, and each read is preceded by a length check.
ResourceMap ResourceMap::parse(QByteArrayView content) {
    const auto refuse = [](const QString& reason) { throw std::runtime_error(reason.toStdString()); };
    const qsizetype size = content.size();
    if (size < kMapHeaderSize)
        refuse(QStringLiteral("it is shorter than its 20-byte header"));
    ResourceMap map;
    map.reserved = le32(content, 0);
    map.version = le32(content, 4);
    if (content.sliced(8, 4) != kMapMagic)
        refuse(QStringLiteral("it does not have the map's mark “pmsr”"));
    if (map.version != 0)
        refuse(QStringLiteral("it is of version %1, and only version 0 is known").arg(map.version));
    map.sizeField = le32(content, 12);
    const quint32 types = le32(content, 16);
    qsizetype at = kMapHeaderSize;
    // A type needs at least its 8-byte group header, so 100 bytes of contents hold at most (100 −
    // 20) / 8 = 10 types; a larger count is refused before reserve allocates for it.
    if (types > quint64((size - at) / kMapGroupHeaderSize))
        refuse(QStringLiteral("it names %1 types of chunk, more than it has room for").arg(types));
    map.groups.reserve(types);
    for (quint32 t = 0; t < types; ++t) {
        if (size - at < kMapGroupHeaderSize)
            refuse(QStringLiteral("it is cut short"));
        // Type codes are stored byte-reversed, so stored “DJBO” becomes “OBJD” and compares equal
        // to the types read from chunk headers.
        const char reversed[4] = {content[at + 3], content[at + 2], content[at + 1], content[at]};
        Group group;
        group.type = ChunkType::fromBytes(reversed);
        const quint32 count = le32(content, at + 4);
        at += kMapGroupHeaderSize;
        if (count > quint64((size - at) / kMapEntryMinimum))
            refuse(QStringLiteral("it lists %1 %2 chunks, more than it has room for")
                       .arg(QString::number(count), group.type.text()));
        group.entries.reserve(count);
        for (quint32 e = 0; e < count; ++e) {
            if (size - at < 8)
                refuse(QStringLiteral("it is cut short"));
            Entry entry;
            entry.offset = le32(content, at);
            entry.id = le16(content, at + 4);
            entry.flags = le16(content, at + 6);
            at += 8;
            // The label runs to the next NUL anywhere in the remaining contents; none means the
            // entry is unterminated.
            const qsizetype nul = content.sliced(at).indexOf('\0');
            if (nul < 0)
                refuse(QStringLiteral("a label runs past its end"));
            entry.label = content.sliced(at, nul).toByteArray();
            at += nul + 1;
            // Label plus NUL is padded to even length: “ab” takes 3 bytes and gets a pad byte,
            // “abc” takes 4 and none. The pad is kept so serialise writes it back unchanged.
            if ((nul + 1) % 2 != 0) {
                if (at >= size)
                    refuse(QStringLiteral("it is cut short"));
                entry.pad = u8(content, at);
                ++at;
            }
            group.entries.push_back(std::move(entry));
        }
        map.groups.push_back(std::move(group));
    }
    map.trailing = content.sliced(at).toByteArray();
    return map;
}

// Mirrors parse field for field; the length depends on counts and labels only, never on offset
// values, which write relies on to lay chunks out before filling offsets in.
QByteArray ResourceMap::serialise() const {
    QByteArray out;
    putLe32(out, reserved);
    putLe32(out, version);
    out.append(kMapMagic.data(), kMapMagic.size());
    putLe32(out, sizeField);
    putLe32(out, quint32(groups.size()));
    for (const Group& group : groups) {
        const char* type = group.type.data();
        const char reversed[4] = {type[3], type[2], type[1], type[0]};
        out.append(reversed, 4);
        putLe32(out, quint32(group.entries.size()));
        for (const Entry& entry : group.entries) {
            putLe32(out, entry.offset);
            putLe16(out, entry.id);
            putLe16(out, entry.flags);
            out.append(entry.label);
            out.append('\0');
            if ((entry.label.size() + 1) % 2 != 0)
                out.append(entry.pad >= 0 ? char(entry.pad) : kMapPadByte);
        }
    }
    out.append(trailing);
    return out;
}

IffFile IffFile::parse(QByteArray bytes, const FileLabel& file) {
    IffFile iff;
    iff.m_bytes = std::move(bytes);
    iff.m_file = file;
    const QByteArrayView data(iff.m_bytes);
    if (data.size() < kHeaderSize || !data.startsWith(kSignature))
        throw GameFileError(file, QStringLiteral("it is not an IFF file of the game (its first bytes are not "
                                                 "“IFF FILE 2.5:TYPE FOLLOWED BY SIZE”)"));
    qsizetype at = kHeaderSize;
    // At most one chunk per 76 bytes: the list is never reserved beyond what the file can hold.
    iff.m_chunks.reserve(std::size_t((data.size() - at) / Chunk::kHeaderSize));
    while (at < data.size()) {
        const QString where = iff.m_chunks.empty()
                                  ? QStringLiteral("the first chunk")
                                  : QStringLiteral("the chunk after %1").arg(iff.m_chunks.back().description());
        if (data.size() - at < Chunk::kHeaderSize)
            throw GameFileError(file, QStringLiteral("%1 is cut short: the file ends %2 bytes into its 76-byte header")
                                          .arg(where, QString::number(data.size() - at)));
        const quint32 size = be32(data, at + 4);
        Chunk chunk;
        // The chunk shares the file's buffer and starts as a header-only view, so description()
        // can read its type and id for the messages below before its size is trusted.
        chunk.m_buffer = iff.m_bytes;
        chunk.m_start = at;
        chunk.m_size = Chunk::kHeaderSize;
        chunk.m_offset = at;
        chunk.m_file = file;
        // A size under 76 is refused: a size of 0 would never advance the loop, and content()
        // would slice before the end of the header.
        if (size < Chunk::kHeaderSize)
            throw GameFileError(file, QStringLiteral("%1 (at byte %2) gives its size as %3 bytes, less than its own "
                                                     "76-byte header")
                                          .arg(chunk.description(), QString::number(at), QString::number(size)));
        if (size > quint64(data.size() - at))
            throw GameFileError(file, QStringLiteral("%1 (at byte %2) runs past the end of the file")
                                          .arg(chunk.description(), QString::number(at)));
        chunk.m_size = size;
        iff.m_chunks.push_back(std::move(chunk));
        at += size;
    }
    iff.readResourceMap();
    return iff;
}

// Never throws: the first problem found is recorded in m_mapProblem and checking stops, so the
// file stays readable while write refuses to move its chunks.
void IffFile::readResourceMap() {
    const quint32 headerOffset = be32(m_bytes, kRsmpOffsetAt);
    const std::vector<const Chunk*> maps = chunksOfType(kResourceMapType);
    m_hasMap = !maps.empty();
    if (maps.empty()) {
        if (headerOffset != 0)
            m_mapProblem =
                QStringLiteral("its header names a resource map at byte %1, but it has none").arg(headerOffset);
        return;
    }
    if (maps.size() > 1) {
        m_mapProblem = QStringLiteral("it has %1 resource maps").arg(maps.size());
        return;
    }
    const Chunk& mapChunk = *maps.front();
    if (headerOffset != mapChunk.offset()) {
        m_mapProblem = QStringLiteral("its header names a resource map at byte %1, but the map starts at byte %2")
                           .arg(headerOffset)
                           .arg(mapChunk.offset());
        return;
    }
    try {
        m_map = ResourceMap::parse(mapChunk.content());
    } catch (const std::runtime_error& error) {
        m_mapProblem = QStringLiteral("its resource map cannot be read: %1").arg(QString::fromStdString(error.what()));
        return;
    }
    // Each entry must name a chunk of its group's type at exactly that offset; this does not check
    // that every chunk is listed.
    std::map<qint64, const Chunk*> byOffset;
    for (const Chunk& chunk : m_chunks)
        byOffset.emplace(chunk.offset(), &chunk);
    for (const ResourceMap::Group& group : m_map.groups)
        for (const ResourceMap::Entry& entry : group.entries) {
            const auto found = byOffset.find(entry.offset);
            if (found == byOffset.end() || !(found->second->type() == group.type)) {
                m_mapProblem = QStringLiteral("its resource map lists %1 #%2 at byte %3, where no such chunk starts")
                                   .arg(group.type.text(), QString::number(entry.id), QString::number(entry.offset));
                return;
            }
        }
}

const Chunk* IffFile::find(ChunkType type, quint16 id) const {
    for (const Chunk& chunk : m_chunks)
        if (chunk.type() == type && chunk.id() == id)
            return &chunk;
    return nullptr;
}

std::vector<const Chunk*> IffFile::chunksOfType(ChunkType type) const {
    std::vector<const Chunk*> found;
    for (const Chunk& chunk : m_chunks)
        if (chunk.type() == type)
            found.push_back(&chunk);
    return found;
}

// The map chunk is refused because write rebuilds it from the other chunks' positions.
void IffFile::replaceContent(ChunkType type, quint16 id, QByteArray content) {
    if (type == kResourceMapType)
        throw std::invalid_argument("IffFile::replaceContent: the resource map is kept by the writer");
    const auto chunk = std::find_if(m_chunks.begin(), m_chunks.end(),
                                    [&](const Chunk& c) { return c.type() == type && c.id() == id; });
    if (chunk == m_chunks.end())
        throw std::invalid_argument("IffFile::replaceContent: no chunk of that type and id");
    // Copies the header into a buffer of its own, leaving the file's buffer untouched. m_offset
    // keeps the position as read, which write uses to detect moves and match map entries.
    QByteArray bytes = chunk->bytes().first(Chunk::kHeaderSize).toByteArray();
    bytes.append(content);
    chunk->m_buffer = std::move(bytes);
    chunk->m_start = 0;
    chunk->m_size = chunk->m_buffer.size();
    chunk->m_replaced = true;
    if (quint64(chunk->m_size) <= std::numeric_limits<quint32>::max())
        setBe32(chunk->m_buffer, 4, quint32(chunk->m_size)); // a larger one is refused by write()
}

void IffFile::addChunk(ChunkType type, quint16 id, quint16 flags, QByteArrayView label, QByteArray content) {
    if (type == kResourceMapType)
        throw std::invalid_argument("IffFile::addChunk: the resource map is kept by the writer");
    if (find(type, id))
        throw std::invalid_argument("IffFile::addChunk: a chunk of that type and id exists");
    // One of the 64 label bytes must stay a NUL so label() and the map entry find its end.
    if (label.size() >= Chunk::kLabelSize || label.contains('\0'))
        throw std::invalid_argument("IffFile::addChunk: a label has at most 63 bytes and no NUL");
    Chunk chunk;
    chunk.m_buffer.reserve(Chunk::kHeaderSize + content.size());
    chunk.m_buffer.append(type.data(), 4);
    // Clamped to the u32 range; write refuses any file that large, so a clamped value is never
    // written out.
    putBe32(chunk.m_buffer, quint32(std::min<quint64>(Chunk::kHeaderSize + quint64(content.size()),
                                                      std::numeric_limits<quint32>::max())));
    putBe16(chunk.m_buffer, id);
    putBe16(chunk.m_buffer, flags);
    chunk.m_buffer.append(label.data(), label.size());
    chunk.m_buffer.append(Chunk::kLabelSize - label.size(), '\0');
    chunk.m_buffer.append(content);
    chunk.m_size = chunk.m_buffer.size();
    chunk.m_file = m_file;

    // Example: chunks OBJD, SPR2, rsmp. A new SPR2 goes after the existing SPR2; a new PALT, with
    // none of its type, goes before the trailing rsmp. The emptiness check tells “none of this
    // type” from “the last of this type ends the file”.
    auto position = m_chunks.end();
    for (auto it = m_chunks.begin(); it != m_chunks.end(); ++it)
        if (it->type() == type)
            position = it + 1;
    if (position == m_chunks.end() && !m_chunks.empty() && m_chunks.back().type() == kResourceMapType &&
        chunksOfType(type).empty())
        position = m_chunks.end() - 1;
    m_chunks.insert(position, std::move(chunk));
}

// Marks used ids in a 65,536-entry table, then searches from `from` upward and wraps round to 0:
// with ids 1 and 2 taken, from 1 gives 3.
quint16 IffFile::unusedId(ChunkType type, quint16 from) const {
    std::vector<bool> used(65536, false);
    for (const Chunk& chunk : m_chunks)
        if (chunk.type() == type)
            used[chunk.id()] = true;
    for (quint32 id = from; id < 65536; ++id)
        if (!used[id])
            return quint16(id);
    for (quint32 id = 0; id < from; ++id)
        if (!used[id])
            return quint16(id);
    // 65,536 chunks of one type need at least 5 MB of headers; such a file is refused long before.
    throw std::length_error("IffFile::unusedId: every id of that type is taken");
}

bool IffFile::isChanged() const {
    return std::any_of(m_chunks.begin(), m_chunks.end(), [](const Chunk& c) { return c.isAdded() || c.isReplaced(); });
}

QByteArray IffFile::write() const {
    if (!isChanged())
        return m_bytes;
    const auto refuse = [&](const QString& reason) {
        throw GameFileError(m_file, reason, GameFileError::Action::Write);
    };

    // Does any chunk move? Replacing contents by as many bytes leaves every offset, and so the map, as it was.
    bool moved = false;
    // Lays the chunks out at their current sizes; an added chunk, or one whose new position
    // differs from where it was read, counts as moved.
    quint64 at = kHeaderSize;
    for (const Chunk& chunk : m_chunks) {
        if (chunk.isAdded() || qint64(at) != chunk.offset())
            moved = true;
        at += quint64(chunk.m_size);
    }
    // The total length must also match, since a longer last chunk moves nothing but changes the
    // length. Here every offset is as read, so the header and map are copied unchanged.
    if (!moved && at == quint64(m_bytes.size())) {
        QByteArray out = m_bytes.first(kHeaderSize);
        for (const Chunk& chunk : m_chunks)
            out.append(chunk.bytes().data(), chunk.bytes().size());
        return out;
    }
    // From here offsets change, so a map that could not be read or verified would be written
    // wrong.
    if (!m_mapProblem.isEmpty())
        refuse(QStringLiteral("its chunks would move, and its resource map cannot be brought up to date: %1")
                   .arg(m_mapProblem));

    // The map with an entry for every added chunk; each entry knows its chunk by index.
    ResourceMap map = m_map;
    // entryChunk[g][e] is the index in m_chunks of the chunk that entry e of group g describes,
    // kept parallel to map.groups.
    std::vector<std::vector<std::size_t>> entryChunk(map.groups.size());
    // m_chunks.size() stands for no map chunk, so the i == mapIndex tests below never match.
    std::size_t mapIndex = m_chunks.size();
    if (m_hasMap) {
        std::map<qint64, std::size_t> byOffset;
        for (std::size_t i = 0; i < m_chunks.size(); ++i) {
            // Added chunks have offset -1 and are left out; replaced chunks keep their read
            // offsets, so their entries still resolve.
            if (!m_chunks[i].isAdded())
                byOffset.emplace(m_chunks[i].offset(), i);
            if (m_chunks[i].type() == kResourceMapType)
                mapIndex = i;
        }
        for (std::size_t g = 0; g < map.groups.size(); ++g)
            for (const ResourceMap::Entry& entry : map.groups[g].entries)
                entryChunk[g].push_back(byOffset.at(entry.offset));
        for (std::size_t i = 0; i < m_chunks.size(); ++i) {
            const Chunk& chunk = m_chunks[i];
            if (!chunk.isAdded())
                continue;
            ResourceMap::Entry entry;
            entry.id = chunk.id();
            entry.flags = chunk.flags();
            entry.label = labelUpToNul(chunk.rawLabel());
            auto group = std::find_if(map.groups.begin(), map.groups.end(),
                                      [&](const ResourceMap::Group& g) { return g.type == chunk.type(); });
            if (group == map.groups.end()) {
                map.groups.push_back({chunk.type(), {}});
                entryChunk.emplace_back();
                group = map.groups.end() - 1;
            }
            group->entries.push_back(entry);
            entryChunk[std::size_t(group - map.groups.begin())].push_back(i);
        }
    }

    // Lay the chunks out; the map's size does not depend on the offsets in it.
    const qsizetype mapContentSize = m_hasMap ? map.serialise().size() : 0;
    std::vector<quint64> offsets(m_chunks.size());
    at = kHeaderSize;
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        offsets[i] = at;
        at += i == mapIndex ? quint64(Chunk::kHeaderSize + mapContentSize) : quint64(m_chunks[i].m_size);
    }
    if (at > std::numeric_limits<quint32>::max())
        refuse(QStringLiteral("the file would pass the 4 GiB its offsets can reach"));

    QByteArray out;
    out.reserve(qsizetype(at));
    // The 60 signature bytes are copied as read; bytes 60–63 get the map's new offset, or without
    // a map the field as read, which is then 0, since a non-zero field without a map is a map
    // problem.
    out.append(m_bytes.first(kRsmpOffsetAt));
    putBe32(out, m_hasMap ? quint32(offsets[mapIndex]) : be32(m_bytes, kRsmpOffsetAt));
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        const Chunk& chunk = m_chunks[i];
        if (i != mapIndex) {
            out.append(chunk.bytes().data(), chunk.bytes().size());
            continue;
        }
        // Offsets are filled in only now that every chunk's new position is known; the serialised
        // length measured earlier stays the same.
        for (std::size_t g = 0; g < map.groups.size(); ++g)
            for (std::size_t e = 0; e < map.groups[g].entries.size(); ++e)
                map.groups[g].entries[e].offset = quint32(offsets[entryChunk[g][e]]);
        const quint32 newSize = quint32(Chunk::kHeaderSize + mapContentSize);
        // The size field follows the chunk only when it equalled the map chunk's old size: a field
        // of 300 for a 300-byte map chunk becomes the new size; a field of 0 stays 0.
        if (m_map.sizeField == quint64(chunk.m_size))
            map.sizeField = newSize;
        const qsizetype start = out.size();
        out.append(chunk.bytes().first(Chunk::kHeaderSize).data(), Chunk::kHeaderSize);
        // The copied header still holds the old size; it is overwritten in place at byte 4 of the
        // chunk.
        setBe32(out, start + 4, newSize);
        out.append(map.serialise());
    }
    return out;
}

} // namespace tellura::game
