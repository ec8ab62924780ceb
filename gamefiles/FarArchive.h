#pragma once

#include "GameFileError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <map>
#include <vector>

namespace tellura::game {

/// A FAR archive, version 1: the container the game's downloads come in (an object's .iff and .spf, its string
/// tables, animations, sounds).
///
/// Layout, all numbers little-endian: "FAR!byAZ", u32 version (1), u32 offset of the manifest. The manifest is a u32
/// count and per entry u32 size, u32 size again, u32 offset, u32 name length and the name (no NUL). Measured on the
/// game's downloads: the entries lie back to back from offset 16 in the manifest's order and the manifest follows the
/// last one; entries of 0 bytes occur (intelcomputer.hsm).
///
/// Reading checks every count, offset and size against the archive's length before using it, and refuses an archive
/// whose manifest is damaged or names bytes outside it. Entries may overlap each other; each is read on its own.
class FarArchive {
public:
    struct Entry {
        QByteArray rawName; ///< as stored, for writing it back
        QString name;       ///< decoded from Windows-1252
        quint32 offset = 0; ///< where its bytes start in the archive as read
        quint32 size = 0;
    };

    /// Reads the manifest. `file` names the archive in messages. Throws GameFileError for a file that is not a FAR
    /// archive of version 1, or whose manifest is cut short or names bytes outside the archive.
    static FarArchive parse(QByteArray bytes, const FileLabel& file);

    const FileLabel& file() const { return m_file; }
    const std::vector<Entry>& entries() const { return m_entries; }
    /// The bytes of entry `index`, a view into the archive (valid while this archive lives).
    QByteArrayView entryBytes(std::size_t index) const;
    /// The index of the first entry of that name (compared without regard to case), or -1.
    int indexOf(const QString& name) const;
    /// The archive's bytes as read.
    const QByteArray& bytes() const { return m_bytes; }

    /// The archive with the entries in `replacements` (by index) given new bytes and every other entry kept byte for
    /// byte, in the same order under the same names: the entries back to back from offset 16, then the manifest. With
    /// no replacement, the archive's own bytes, identical. Throws GameFileError when the result would pass 4 GiB.
    QByteArray write(const std::map<std::size_t, QByteArray>& replacements = {}) const;

private:
    QByteArray m_bytes;
    FileLabel m_file;
    quint32 m_version = 1;
    std::vector<Entry> m_entries;
};

} // namespace tellura::game
