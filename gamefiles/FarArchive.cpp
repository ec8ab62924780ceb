/*
 * Parses a version 1 FAR archive held in memory: a 16-byte header carrying the manifest's offset,
 * then the manifest's count and entries (two sizes, an offset and a name each). Every entry is
 * checked to lie inside the bytes, so entryBytes can slice without further checks, and the raw
 * name bytes are kept beside the decoded name. write returns the bytes as read when nothing is
 * replaced; otherwise it lays the entries' data out in manifest order after the header, appends
 * the manifest and then patches the manifest's offset into the header.
 */
#include "FarArchive.h"

#include "Bytes.h"

#include <limits>
#include <stdexcept>

namespace tellura::game {

using namespace detail;

namespace {

constexpr QByteArrayView kFarMagic = "FAR!byAZ";
constexpr qsizetype kFarHeaderSize = 16;
constexpr qsizetype kManifestEntryMinimum = 16; // four u32 and a name of no bytes

} // namespace

FarArchive FarArchive::parse(QByteArray bytes, const FileLabel& file) {
    FarArchive archive;
    archive.m_bytes = std::move(bytes);
    archive.m_file = file;
    const QByteArrayView data(archive.m_bytes);
    const auto refuse = [&](const QString& reason) { throw GameFileError(file, reason); };

    // The header holds the 8-byte magic, the u32 version at offset 8 and the manifest's offset at
    // 12.
    if (data.size() < kFarHeaderSize || !data.startsWith(kFarMagic))
        refuse(QStringLiteral("it is not a FAR archive"));
    archive.m_version = le32(data, 8);
    if (archive.m_version != 1)
        refuse(QStringLiteral("it is a FAR archive of version %1, and only version 1 is known").arg(archive.m_version));
    const quint32 manifest = le32(data, 12);
    // The manifest must start after the header and leave room for its u32 count.
    if (manifest < kFarHeaderSize || qsizetype(manifest) > data.size() - 4)
        refuse(QStringLiteral("the archive's list of files lies outside the archive"));
    const quint32 count = le32(data, manifest);
    qsizetype at = qsizetype(manifest) + 4;
    // Caps the count before reserve: each entry takes at least 16 bytes, so 40 bytes after the
    // count allow at most 2 entries.
    if (count > quint32((data.size() - at) / kManifestEntryMinimum))
        refuse(QStringLiteral("the archive's list of files names %1 files, more than it has room for").arg(count));
    archive.m_entries.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        if (data.size() - at < kManifestEntryMinimum)
            refuse(QStringLiteral("the archive's list of files is cut short at file %1").arg(i + 1));
        Entry entry;
        entry.size = le32(data, at);
        const quint32 sizeAgain = le32(data, at + 4);
        entry.offset = le32(data, at + 8);
        const quint32 nameLength = le32(data, at + 12);
        at += kManifestEntryMinimum;
        // Compared against the bytes left rather than by adding to at, so a length near 4 GiB
        // cannot wrap.
        if (nameLength > quint32(data.size() - at))
            refuse(QStringLiteral("the archive's list of files is cut short at file %1").arg(i + 1));
        // write puts back these raw bytes, not the decoded name.
        entry.rawName = data.sliced(at, nameLength).toByteArray();
        entry.name = fromWindows1252(entry.rawName);
        at += nameLength;
        const QString shown =
            entry.name.isEmpty() ? QStringLiteral("%1").arg(i + 1) : QStringLiteral("“%1”").arg(entry.name);
        if (sizeAgain != entry.size)
            refuse(QStringLiteral("file %1 of the archive has two different sizes (%2 and %3 bytes); a compressed "
                                  "archive is not known")
                       .arg(shown, QString::number(entry.size), QString::number(sizeAgain)));
        // Written as size > length − offset, so offset + size is never formed and cannot overflow;
        // an entry may be empty and may end exactly at the archive's end.
        if (entry.offset < kFarHeaderSize || entry.offset > quint64(data.size()) ||
            entry.size > quint64(data.size()) - entry.offset)
            refuse(QStringLiteral("file %1 of the archive lies outside the archive").arg(shown));
        archive.m_entries.push_back(std::move(entry));
    }
    return archive;
}

// m_entries.at throws std::out_of_range for a bad index; the slice needs no check, since parse
// kept every entry inside m_bytes.
QByteArrayView FarArchive::entryBytes(std::size_t index) const {
    const Entry& entry = m_entries.at(index);
    return QByteArrayView(m_bytes).sliced(entry.offset, entry.size);
}

// The match ignores case; the first of several matching names wins, and -1 means none.
int FarArchive::indexOf(const QString& name) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QByteArray FarArchive::write(const std::map<std::size_t, QByteArray>& replacements) const {
    // An unchanged archive comes back byte for byte, whatever layout or gaps it had.
    if (replacements.empty())
        return m_bytes;
    // The map is ordered, so its last key is the largest index, and checking that one checks them
    // all.
    if (replacements.rbegin()->first >= m_entries.size())
        throw std::invalid_argument("FarArchive::write: no entry of that index");
    // Summed in 64 bits (header, count, each entry's data and manifest entry), so the 4 GiB limit
    // is found before any byte is written and every quint32 cast below fits.
    quint64 total = kFarHeaderSize + 4;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const auto replaced = replacements.find(i);
        total += replaced != replacements.end() ? quint64(replaced->second.size()) : m_entries[i].size;
        total += kManifestEntryMinimum + quint64(m_entries[i].rawName.size());
    }
    if (total > std::numeric_limits<quint32>::max())
        throw GameFileError(m_file, QStringLiteral("the archive would pass the 4 GiB a FAR archive can hold"),
                            GameFileError::Action::Write);

    QByteArray out;
    out.reserve(qsizetype(total));
    out.append(kFarMagic.data(), kFarMagic.size());
    putLe32(out, m_version);
    putLe32(out, 0); // the manifest's offset, known at the end
    std::vector<quint32> offsets, sizes;
    offsets.reserve(m_entries.size());
    sizes.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const auto replaced = replacements.find(i);
        const QByteArrayView bytes = replaced != replacements.end() ? QByteArrayView(replaced->second) : entryBytes(i);
        // Offsets count from the archive's start; the first entry lands at 16, straight after the
        // header.
        offsets.push_back(quint32(out.size()));
        sizes.push_back(quint32(bytes.size()));
        out.append(bytes.data(), bytes.size());
    }
    setLe32(out, 12, quint32(out.size()));
    putLe32(out, quint32(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // Both size fields get the same value, the only form parse accepts.
        putLe32(out, sizes[i]);
        putLe32(out, sizes[i]);
        putLe32(out, offsets[i]);
        putLe32(out, quint32(m_entries[i].rawName.size()));
        out.append(m_entries[i].rawName);
    }
    return out;
}

} // namespace tellura::game
