#pragma once

#include "FarArchive.h"
#include "IffFile.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tellura::game {

/// What kind of file the user opened.
enum class ObjectFileKind {
    Iff,     ///< an object's .iff (with its .spf when one lies beside it)
    Spf,     ///< an object's .spf, the sprites split from its .iff (with that .iff when it lies beside it)
    Archive, ///< a .far holding the object's files
    Floor,   ///< a .flr
    Wall,    ///< a .wll
};

/// An object file as the program opens it: the IFF files it is made of, each parsed, and a way to save it with some
/// chunks replaced or added.
///
/// - A .far archive: its .iff, .spf, .flr and .wll entries are the parts; every other entry (string tables, sounds,
///   animations) is kept as bytes and written back untouched.
/// - A .iff or .spf: the game treats an .iff and the .spf of the same name beside it as one object, so opening either
///   opens both (the .iff first), whatever the letter case of the other's name.
/// - A .flr or .wll: the one file.
/// A part's chunks are changed through its `iff` (IffFile::replaceContent, IffFile::addChunk); save() then gives the
/// new bytes of each file on disk, for the caller to write all or nothing.
///
/// Faults of the container (an archive's manifest, an IFF's chunk list) refuse the whole file with GameFileError; a
/// damaged chunk is refused only when its own reader reads it (readSprite, readDrawGroup, ...), so the rest stays
/// usable.
class ObjectFile {
public:
    struct Part {
        QString name;          ///< the IFF file's name: "DormPainting.iff", "PicnicUmbrella1.spf"
        QString diskPath;      ///< the file on disk that holds it (the archive, for an archive's entry)
        int archiveEntry = -1; ///< its entry in the archive, or -1 for a file of its own
        IffFile iff;
    };
    /// One file on disk as save() would write it.
    struct Output {
        QString path;
        QByteArray bytes;
        bool changed = false; ///< false: `bytes` are the file as read
    };

    /// Largest file this reads (1 GiB): far beyond any object, and within what a FAR's and an IFF's offsets reach.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    /// Opens `path` (and its .spf or .iff partner). The kind is told by the file's first bytes, so a misnamed archive
    /// still opens. Throws GameFileError for a file that is missing, unreadable, larger than kMaxFileSize, neither a
    /// FAR archive nor an IFF file, or damaged in its container.
    static ObjectFile open(const QString& path);
    /// The same from bytes already read: one file named `fileName` (for messages and the kind), with no partner.
    static ObjectFile fromBytes(const QString& fileName, QByteArray bytes);

    const QString& path() const { return m_path; }
    ObjectFileKind kind() const { return m_kind; }
    std::vector<Part>& parts() { return m_parts; }
    const std::vector<Part>& parts() const { return m_parts; }
    /// The archive, for a .far; nullptr otherwise.
    const FarArchive* archive() const { return m_archive ? &*m_archive : nullptr; }

    /// The parts the game reads as one object with `part`: those of the same base name ("PicnicUmbrella1.iff" and
    /// "PicnicUmbrella1.spf"), `part` included, in order. A sprite's palette and a draw group's sprites are looked up
    /// across them.
    std::vector<std::size_t> companions(std::size_t part) const;
    /// The first chunk of that type and id among the companions of `part`, or nullptr.
    const Chunk* findAcross(std::size_t part, ChunkType type, quint16 id) const;
    /// The smallest id from `from` on that no chunk of that type has in `part` or its companions: the id for a new
    /// palette of one sprite.
    quint16 unusedId(ChunkType type, std::size_t part, quint16 from = 1) const;

    /// The bytes of every file on disk with the parts' changes: one for an archive (entries not changed byte for byte,
    /// see FarArchive::write), one per part otherwise. Throws GameFileError (Action::Write) as IffFile::write does.
    std::vector<Output> save() const;

private:
    static ObjectFile read(const QString& diskPath, const QString& fileName, QByteArray bytes);

    QString m_path;
    ObjectFileKind m_kind = ObjectFileKind::Iff;
    std::optional<FarArchive> m_archive;
    std::vector<Part> m_parts;
};

} // namespace tellura::game
