/*
 * Turns a path or a buffer into an ObjectFile. The first four bytes decide between a FAR archive
 * and a single IFF: for an archive, each entry with a part name is parsed as IFF; for a single
 * IFF, the kind comes from the name's suffix. open() reads from disk through readDiskFile and
 * then, for an .iff or .spf, pulls in the same-named partner so that the .iff always comes first.
 * companions(), findAcross() and unusedId() work over the parts sharing a base name. save() turns
 * the parts back into one output per disk file, rebuilding an archive with only its changed
 * entries replaced.
 */
#include "ObjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

namespace tellura::game {

namespace {

bool hasSuffix(const QString& name, const char* suffix) {
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// Archive entries with these suffixes become parts; every other entry stays raw bytes inside the
// archive.
bool isPartName(const QString& name) {
    return hasSuffix(name, ".iff") || hasSuffix(name, ".spf") || hasSuffix(name, ".flr") || hasSuffix(name, ".wll");
}

// Used only for bytes without the FAR magic; a name with none of these suffixes is treated as an
// IFF.
ObjectFileKind kindOfName(const QString& name) {
    if (hasSuffix(name, ".spf"))
        return ObjectFileKind::Spf;
    if (hasSuffix(name, ".flr"))
        return ObjectFileKind::Floor;
    if (hasSuffix(name, ".wll"))
        return ObjectFileKind::Wall;
    if (hasSuffix(name, ".far"))
        return ObjectFileKind::Archive;
    return ObjectFileKind::Iff;
}

// completeBaseName drops only the last suffix, so "a.b.iff" gives "a.b", and "Chair.iff" and
// "chair.SPF" match once compared case-insensitively.
QString baseName(const QString& name) {
    return QFileInfo(name).completeBaseName();
}

/// A name starting with ':' is a Qt resource to QFile; a user's path is always a file.
QString filePath(const QString& path) {
    return path.startsWith(u':') ? QStringLiteral("./") + path : path;
}

QByteArray readDiskFile(const QString& path) {
    // Errors name only the file, not its folder.
    const FileLabel label{QFileInfo(path).fileName(), {}};
    QFile file(filePath(path));
    const QFileInfo info(file.fileName());
    if (!info.exists())
        throw GameFileError(label, QStringLiteral("the file does not exist"));
    if (info.isDir())
        throw GameFileError(label, QStringLiteral("it is a folder"));
    if (!file.open(QIODevice::ReadOnly))
        throw GameFileError(label, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    // Checked on the open file before readAll, so an oversized file is refused without being
    // loaded.
    if (file.size() > ObjectFile::kMaxFileSize)
        throw GameFileError(label,
                            QStringLiteral("at %1 MiB it is larger than any object file").arg(file.size() >> 20));
    QByteArray bytes = file.readAll();
    // readAll can return short data on failure; the error state tells, not the length.
    if (file.error() != QFileDevice::NoError)
        throw GameFileError(label, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    return bytes;
}

/// The .spf beside an .iff, or the .iff beside an .spf, whatever the letter case of its name; empty when none.
QString partnerOf(const QString& path) {
    const QFileInfo info(filePath(path));
    const bool isIff = hasSuffix(info.fileName(), ".iff");
    // Only the suffix of the given name decides; any other file has no partner.
    if (!isIff && !hasSuffix(info.fileName(), ".spf"))
        return {};
    const QString wanted = info.completeBaseName() + (isIff ? QStringLiteral(".spf") : QStringLiteral(".iff"));
    const QDir folder = info.absoluteDir();
    // Listed and compared by hand: a name filter would read brackets in the name as a pattern.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Sorted by name, so among several case variants the first in that order wins.
    for (const QString& name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
}

} // namespace

ObjectFile ObjectFile::read(const QString& diskPath, const QString& fileName, QByteArray bytes) {
    ObjectFile object;
    object.m_path = diskPath;
    // The magic decides, not the name: an .iff holding a FAR archive opens as an archive.
    if (bytes.startsWith("FAR!")) {
        object.m_kind = ObjectFileKind::Archive;
        object.m_archive = FarArchive::parse(std::move(bytes), FileLabel{fileName, {}});
        const auto& entries = object.m_archive->entries();
        // i is the entry's index in the archive, kept as archiveEntry so save() can replace that
        // entry; parts follow the archive's entry order.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!isPartName(entries[i].name))
                continue;
            const FileLabel label{entries[i].name, fileName};
            // An entry that fails to parse throws, refusing the whole archive.
            Part part{entries[i].name, diskPath, int(i),
                      IffFile::parse(object.m_archive->entryBytes(i).toByteArray(), label)};
            object.m_parts.push_back(std::move(part));
        }
        return object;
    }
    object.m_kind = kindOfName(fileName);
    // A .far name without the magic is refused rather than parsed as IFF.
    if (object.m_kind == ObjectFileKind::Archive)
        throw GameFileError(FileLabel{fileName, {}}, QStringLiteral("it is not a FAR archive"));
    // -1 marks a part that is its own file on disk.
    object.m_parts.push_back(Part{fileName, diskPath, -1, IffFile::parse(std::move(bytes), FileLabel{fileName, {}})});
    return object;
}

ObjectFile ObjectFile::open(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    ObjectFile object = read(path, name, readDiskFile(path));
    // Archives, floors and walls get no partner; a misnamed archive has kind Archive and skips
    // this too.
    if (object.m_kind != ObjectFileKind::Iff && object.m_kind != ObjectFileKind::Spf)
        return object;
    const QString partner = partnerOf(path);
    if (partner.isEmpty())
        return object;
    const QString partnerName = QFileInfo(partner).fileName();
    // A partner that is missing, unreadable or damaged throws, so the opened file fails along with
    // it.
    Part part{partnerName, partner, -1, IffFile::parse(readDiskFile(partner), FileLabel{partnerName, {}})};
    // Keeps the .iff ahead of the .spf whichever one was opened, so findAcross prefers the .iff's
    // chunks.
    if (object.m_kind == ObjectFileKind::Iff)
        object.m_parts.push_back(std::move(part));
    else
        object.m_parts.insert(object.m_parts.begin(), std::move(part));
    return object;
}

ObjectFile ObjectFile::fromBytes(const QString& fileName, QByteArray bytes) {
    // The name doubles as the disk path, and no partner is looked for.
    return read(fileName, fileName, std::move(bytes));
}

// at() throws std::out_of_range for a bad index. Example: with parts Chair.iff, Notes.flr and
// chair.spf, part 2 gives {0, 2}.
std::vector<std::size_t> ObjectFile::companions(std::size_t part) const {
    const QString base = baseName(m_parts.at(part).name);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if (baseName(m_parts[i].name).compare(base, Qt::CaseInsensitive) == 0)
            found.push_back(i);
    return found;
}

const Chunk* ObjectFile::findAcross(std::size_t part, ChunkType type, quint16 id) const {
    // Companions are searched in part order, so when both an .iff and its later .spf hold the id,
    // the .iff's chunk is returned.
    for (std::size_t i : companions(part))
        if (const Chunk* chunk = m_parts[i].iff.find(type, id))
            return chunk;
    return nullptr;
}

quint16 ObjectFile::unusedId(ChunkType type, std::size_t part, quint16 from) const {
    const std::vector<std::size_t> group = companions(part);
    // A quint32 counter with a mask wraps 0xFFFF to 0. Example: from 0xFFFE with 0xFFFE and 0xFFFF
    // taken, the result is 0 unless 0 is taken too.
    for (quint32 id = from;; id = (id + 1) & 0xFFFF) {
        bool used = false;
        for (std::size_t i : group)
            used = used || m_parts[i].iff.find(type, quint16(id)) != nullptr;
        if (!used)
            return quint16(id);
        // Once the id just before `from` has been tried, all 65,536 ids have been checked, so the
        // search throws instead of looping forever.
        if (quint16(id + 1) == from)
            throw std::length_error("ObjectFile::unusedId: every id of that type is taken");
    }
}

std::vector<ObjectFile::Output> ObjectFile::save() const {
    std::vector<Output> outputs;
    // Unchanged parts stay out of the map, so their entries keep their bytes.
    if (m_archive) {
        std::map<std::size_t, QByteArray> replacements;
        for (const Part& part : m_parts)
            if (part.iff.isChanged())
                replacements.emplace(std::size_t(part.archiveEntry), part.iff.write());
        // changed is false when no part changed; the bytes are then what FarArchive::write gives
        // with no replacements.
        outputs.push_back({m_path, m_archive->write(replacements), !replacements.empty()});
        return outputs;
    }
    for (const Part& part : m_parts)
        outputs.push_back({part.diskPath, part.iff.write(), part.iff.isChanged()});
    return outputs;
}

} // namespace tellura::game
