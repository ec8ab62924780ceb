#pragma once

#include "GameFileError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <vector>

namespace tellura::game {

/// A chunk's four-letter type, as its bytes stand in the file ("SPR2", "PALT", "rsmp", "STR#").
class ChunkType {
public:
    constexpr ChunkType() = default;
    constexpr ChunkType(const char (&text)[5])
        : m_bytes{text[0], text[1], text[2], text[3]} {}
    static ChunkType fromBytes(const char* bytes) {
        ChunkType type;
        for (int i = 0; i < 4; ++i)
            type.m_bytes[std::size_t(i)] = bytes[i];
        return type;
    }
    const char* data() const { return m_bytes.data(); }
    /// The four letters for messages (Latin-1).
    QString text() const { return QString::fromLatin1(m_bytes.data(), 4); }
    constexpr bool operator==(const ChunkType&) const = default;

private:
    std::array<char, 4> m_bytes{};
};

inline constexpr ChunkType kSpriteType{"SPR2"};
inline constexpr ChunkType kWallSpriteType{"SPR#"};
inline constexpr ChunkType kPaletteType{"PALT"};
inline constexpr ChunkType kDrawGroupType{"DGRP"};
inline constexpr ChunkType kObjectType{"OBJD"};
inline constexpr ChunkType kBitmapType{"BMP_"};
inline constexpr ChunkType kResourceMapType{"rsmp"};

/// One chunk of an IFF file: the 76-byte header (big-endian type, size including the header, id, flags, 64-byte
/// label) and its contents (little-endian, read by the chunk's own reader: readSprite, readPalette, ...). The bytes are
/// kept exactly as read, so an unchanged chunk is written back identical, label bytes after its NUL included.
class Chunk {
public:
    static constexpr qsizetype kHeaderSize = 76;
    static constexpr qsizetype kLabelSize = 64;

    ChunkType type() const { return ChunkType::fromBytes(bytes().data()); }
    quint16 id() const;
    /// Measured: 0x0000 on PALT and object SPR2, 0x0010 on most others, 0x0004 and 0x0014 on XXXX filler chunks.
    quint16 flags() const;
    /// The 64 label bytes as stored (measured: a few filler chunks have bytes after the NUL).
    QByteArrayView rawLabel() const { return bytes().sliced(12, kLabelSize); }
    /// The label up to its first NUL, decoded from Windows-1252.
    QString label() const;
    /// The contents, after the header.
    QByteArrayView content() const { return bytes().sliced(kHeaderSize); }
    /// Header and contents, as they will be written (the header's size field follows the contents).
    QByteArrayView bytes() const { return QByteArrayView(m_buffer).sliced(m_start, m_size); }
    /// Where the chunk started in the file as read; -1 for a chunk added since.
    qint64 offset() const { return m_offset; }
    bool isAdded() const { return m_offset < 0; }
    /// True when its contents were replaced (see IffFile::replaceContent).
    bool isReplaced() const { return m_replaced; }
    /// The file the chunk belongs to, for messages.
    const FileLabel& file() const { return m_file; }
    /// How messages name it: "sprite chunk SPR2 #128", "chunk STR# #300".
    QString description() const;
    /// A GameFileError for this chunk: "Cannot read “x.iff”: sprite chunk SPR2 #128: <reason>."
    GameFileError error(const QString& reason, GameFileError::Action action = GameFileError::Action::Read) const;

private:
    friend class IffFile;
    QByteArray m_buffer; // the file's bytes (shared) for a chunk as read; its own bytes once replaced or added
    qsizetype m_start = 0;
    qsizetype m_size = 0;
    qint64 m_offset = -1;
    bool m_replaced = false;
    FileLabel m_file;
};

/// The resource map (rsmp chunk): where each chunk is, by type. Contents, little-endian: u32 (0), u32 version (0),
/// "pmsr", u32 size, u32 number of types; per type the type code byte-reversed ("DJBO" for OBJD) and u32 count; per
/// entry (version 0) u32 absolute file offset of the chunk's header, u16 id, u16 flags and the label, NUL-terminated
/// and padded to an even length. Measured on the game's files: the pad byte is 0xA3 in objects whose map is the first
/// chunk, 0x00 in the picnic set's files, and stray letters in the floor and wall; the map lists every chunk but itself
/// and the XXXX fillers; its size field is the rsmp chunk's size (header included) where the map is first, but 0 or
/// another odd number where it is near the end (PicnicUmbrella1.iff: 0; .spf: 1274 for a chunk of 1298; the floor:
/// 4122 for 174). Entries of one type stand in file order, types in an order of their own.
struct ResourceMap {
    struct Entry {
        quint32 offset = 0;
        quint16 id = 0;
        quint16 flags = 0;
        QByteArray label; ///< without its NUL
        int pad = -1;     ///< the byte after the NUL that makes the entry even, or -1 when none is needed
    };
    struct Group {
        ChunkType type; ///< read the right way round ("OBJD")
        std::vector<Entry> entries;
    };
    quint32 reserved = 0;
    quint32 version = 0;
    quint32 sizeField = 0;
    std::vector<Group> groups;
    QByteArray trailing; ///< bytes after the last entry (none in the game's files), kept

    /// Parses a map's contents; throws std::runtime_error with a plain reason when it cannot.
    static ResourceMap parse(QByteArrayView content);
    /// The contents as they are written.
    QByteArray serialise() const;
};

/// An IFF file (.iff, .spf, .flr, .wll, .stx): a 60-byte signature, the big-endian offset of the rsmp chunk (or 0),
/// then chunks back to back with no alignment (measured: half of all chunks start at an odd offset) to the end.
///
/// Reading checks the container: signature, every chunk header and size (at least 76, within the file). A chunk's
/// contents are read only by its own reader, so a damaged draw group or sprite makes that chunk unusable and not the
/// file. The resource map is read too; when it cannot be read or does not match the chunks (see mapProblem) the file is
/// still read (the game works without a map), but write() refuses to change such a file, rather than write a wrong map.
///
/// Writing keeps every chunk's bytes, in the same order, and changes only what the caller replaced or added; an
/// unchanged file is written back identical. When an offset moves, the map's offsets (and the header's offset of the
/// map) are rewritten and entries are added for added chunks; everything else in the map is kept, its size field too
/// unless it was the map chunk's true size, which it then stays.
class IffFile {
public:
    static constexpr qsizetype kHeaderSize = 64;

    /// Reads the container. `file` names it in messages. Throws GameFileError when the bytes are not an IFF file or a
    /// chunk's header or size is damaged.
    static IffFile parse(QByteArray bytes, const FileLabel& file);

    const FileLabel& file() const { return m_file; }
    /// The chunks in file order. Pointers and references to them (also from find and chunksOfType) last until the
    /// next addChunk; replaceContent keeps them.
    const std::vector<Chunk>& chunks() const { return m_chunks; }
    /// The first chunk of that type and id, or nullptr.
    const Chunk* find(ChunkType type, quint16 id) const;
    /// Every chunk of that type, in file order.
    std::vector<const Chunk*> chunksOfType(ChunkType type) const;

    /// The resource map as read, or nullptr when the file has none or it could not be read (see mapProblem).
    const ResourceMap* resourceMap() const { return m_mapProblem.isEmpty() && m_hasMap ? &m_map : nullptr; }
    /// Why the resource map cannot be kept right ("its resource map lists a chunk at offset 1234, where none
    /// starts"); empty when the map is fine or there is none.
    const QString& mapProblem() const { return m_mapProblem; }

    /// Gives the chunk of that type and id new contents; its header (type, id, flags, label) stays. Throws
    /// std::invalid_argument when there is no such chunk or it is the resource map, which the writer keeps itself.
    void replaceContent(ChunkType type, quint16 id, QByteArray content);
    /// Adds a chunk: after the last chunk of its type, or when there is none at the end (before a resource map that
    /// ends the file). `label` is at most 63 bytes of Windows-1252; NUL-padded to 64. Throws std::invalid_argument
    /// when a chunk of that type and id exists, or for a resource map.
    void addChunk(ChunkType type, quint16 id, quint16 flags, QByteArrayView label, QByteArray content);
    /// The smallest id from `from` on that no chunk of that type has.
    quint16 unusedId(ChunkType type, quint16 from = 1) const;
    /// True once a chunk was replaced or added.
    bool isChanged() const;

    /// The file's bytes with the changes. Throws GameFileError (Action::Write) when the resource map would have to
    /// change but cannot be read, or the file would pass the 4 GiB its offsets can reach.
    QByteArray write() const;

private:
    void readResourceMap();

    QByteArray m_bytes;
    FileLabel m_file;
    std::vector<Chunk> m_chunks;
    bool m_hasMap = false;
    ResourceMap m_map;
    QString m_mapProblem;
};

} // namespace tellura::game
