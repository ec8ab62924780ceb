// The faces file at the top of an export folder: read tolerantly, written whole, and never lost.

#include "FacesFile.h"

#include "FileReplace.h"
#include "Links.h"
#include "PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace tellura {

namespace {

const QString kVersion = QStringLiteral("version");
const QString kFaces = QStringLiteral("faces");
const QString kObject = QStringLiteral("object");
const QString kSprite = QStringLiteral("sprite");
const QString kView = QStringLiteral("view");
const QString kFace = QStringLiteral("face");
const QString kFraming = QStringLiteral("framing");
const QString kFocus = QStringLiteral("focus");
const QString kZoom = QStringLiteral("zoom");

/// The sprite a kept face is checked against when it is read: no frame of the game comes near this size, and a face
/// that covers none of its pixels is no face. (The window checks it again on the frame it lands on.)
constexpr QSize kLargestFrame(kLargestFrameSide, kLargestFrameSide);

QString quoted(const QString& text) {
    return QStringLiteral("\u201c%1\u201d").arg(text);
}

/// What an entry holds, or why it cannot be used.
struct ParsedEntry {
    std::optional<FaceKey> key;
    std::optional<KeptFace> kept;
    QString problem;
};

ParsedEntry refused(const QString& problem, std::optional<FaceKey> key = std::nullopt) {
    return {std::move(key), std::nullopt, problem};
}

ParsedEntry parseEntry(const QJsonValue& value) {
    if (!value.isObject())
        return refused(QStringLiteral("it is not a set of names and values."));
    const QJsonObject entry = value.toObject();
    const QJsonValue object = entry.value(kObject), sprite = entry.value(kSprite), view = entry.value(kView);
    if (!object.isString())
        return refused(QStringLiteral("it names no object."));
    if (!sprite.isString())
        return refused(QStringLiteral("it names no sprite."));
    const double viewNumber = view.toDouble(-1);
    if (!view.isDouble() || viewNumber != std::floor(viewNumber) || viewNumber < 0 || viewNumber > 3)
        return refused(QStringLiteral("its view must be a whole number from 0 to 3."));
    FaceKey key{object.toString(), sprite.toString(), int(viewNumber)};

    const QJsonValue faceText = entry.value(kFace);
    if (!faceText.isString())
        return refused(QStringLiteral("it gives no face."), key);
    const FaceParse face = parseFace(faceText.toString(), kLargestFrame);
    if (!face.face)
        return refused(face.error, key);

    FramingChoice framing;
    if (const QJsonValue mode = entry.value(kFraming); !mode.isUndefined()) {
        const std::optional<Framing> known = framingFromName(mode.toString());
        if (!mode.isString() || !known)
            return refused(
                QStringLiteral("its framing must be \u201csqueeze\u201d, \u201cfill\u201d or \u201cfit\u201d."), key);
        framing.mode = *known;
    }
    if (const QJsonValue focus = entry.value(kFocus); !focus.isUndefined()) {
        const QJsonArray pair = focus.toArray();
        if (!focus.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
            return refused(QStringLiteral("its focus must be two numbers."), key);
        framing.focus = QPointF(pair[0].toDouble(), pair[1].toDouble());
    }
    if (const QJsonValue zoom = entry.value(kZoom); !zoom.isUndefined()) {
        if (!zoom.isDouble())
            return refused(QStringLiteral("its zoom must be a number."), key);
        framing.zoom = zoom.toDouble();
    }
    if (const QString problem = framingProblem(framing); !problem.isEmpty())
        return refused(problem, key);
    return {key, KeptFace{*face.face, framing}, {}};
}

/// The entry of `key` and `kept`, on top of what `raw` held.
QJsonObject entryJson(QJsonObject raw, const FaceKey& key, const KeptFace& kept) {
    raw.insert(kObject, key.object);
    raw.insert(kSprite, key.sprite);
    raw.insert(kView, key.view);
    raw.insert(kFace, formatFace(kept.face));
    raw.insert(kFraming, framingName(kept.framing.mode));
    raw.insert(kFocus, QJsonArray{kept.framing.focus.x(), kept.framing.focus.y()});
    raw.insert(kZoom, kept.framing.zoom);
    return raw;
}

/// Why the bytes of a faces file cannot be read as one, or an empty string when they can.
QString wholeFileProblem(const QByteArray& bytes, QJsonObject& top) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("it is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
    if (!document.isObject())
        return QStringLiteral("it is not a set of names and values");
    top = document.object();
    if (!top.value(kFaces).isArray())
        return QStringLiteral("it holds no list of faces");
    return {};
}

} // namespace

FacesFile FacesFile::read(const QString& folder) {
    FacesFile file;
    file.m_path = QDir(folder).filePath(QString::fromLatin1(kFacesFileName));
    const QFileInfo info(file.m_path);
    const QString name = quoted(QString::fromLatin1(kFacesFileName));
    // A link may lead anywhere, or to nothing, where writing would make a file wherever it points: it is never
    // followed, for reading either.
    if (isLink(info)) {
        file.m_keepOff = true;
        file.m_problems << QStringLiteral("The faces Tellura! keeps in %1 cannot be read: it is a link, which Tellura! "
                                          "does not follow. It was left as it is, and the faces you place now are not "
                                          "kept.")
                               .arg(name);
        return file;
    }
    if (!info.exists())
        return file;
    if (!info.isFile()) {
        file.m_keepOff = true;
        file.m_problems << QStringLiteral(
                               "The faces Tellura! keeps in %1 cannot be read: it is not a file. It was left "
                               "as it is, and the faces you place now are not kept.")
                               .arg(name);
        return file;
    }

    QString problem;
    QJsonObject top;
    QFile in(file.m_path);
    if (info.size() > kMaxFacesFileBytes)
        problem = QStringLiteral("it is larger than %1 MB").arg(kMaxFacesFileBytes / (1024 * 1024));
    else if (!in.open(QIODevice::ReadOnly))
        problem = QStringLiteral("it cannot be read (%1)").arg(in.errorString());
    else
        problem = wholeFileProblem(in.readAll(), top);
    in.close();

    if (!problem.isEmpty()) {
        // Set aside under the first name not yet taken: an earlier damaged file is never written over.
        const QDir dir(folder);
        // A name is taken by anything there, a link to nothing included; the file is moved, never copied.
        for (int number = 1; number < 10000 && file.m_setAside.isEmpty(); ++number) {
            const QString aside = dir.filePath(QStringLiteral("tellura-faces.damaged-%1.json").arg(number));
            if (entryExists(aside))
                continue;
            const std::optional<detail::ReplaceFailure> failure = detail::moveWithoutReplacing(file.m_path, aside);
            if (!failure)
                file.m_setAside = aside;
            else if (!failure->nameTaken())
                break; // the move itself failed: trying other names would fail alike
        }
        if (file.m_setAside.isEmpty()) {
            file.m_keepOff = true;
            file.m_problems << QStringLiteral(
                                   "The faces Tellura! keeps in %1 cannot be read: %2. The file could not be "
                                   "set aside, so it was left as it is, and the faces you place now are not "
                                   "kept.")
                                   .arg(name, problem);
        } else {
            file.m_problems << QStringLiteral("The faces Tellura! keeps in %1 cannot be read: %2. The file was set "
                                              "aside as %3, and the faces you place now are kept in a new one.")
                                   .arg(name, problem, quoted(QFileInfo(file.m_setAside).fileName()));
        }
        return file;
    }

    const QJsonArray faces = top.take(kFaces).toArray();
    file.m_top = top;
    for (qsizetype i = 0; i < faces.size(); ++i) {
        ParsedEntry parsed = parseEntry(faces[i]);
        if (!parsed.problem.isEmpty()) {
            const QString which = parsed.key ? QStringLiteral("the face of %1, sprite %2, view %3")
                                                   .arg(quoted(parsed.key->object), quoted(parsed.key->sprite))
                                                   .arg(parsed.key->view)
                                             : QStringLiteral("face %1").arg(i + 1);
            file.m_problems << QStringLiteral("In %1, %2 was not used: %3").arg(name, which, parsed.problem);
        }
        file.m_entries.push_back({faces[i], parsed.key, parsed.kept});
    }
    return file;
}

std::optional<KeptFace> FacesFile::find(const FaceKey& key) const {
    // The last entry of a key wins, as a later line would in a settings file.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->kept && entry->key == key)
            return entry->kept;
    }
    return std::nullopt;
}

void FacesFile::set(const FaceKey& key, const KeptFace& face) {
    // The first entry of the key takes the face, keeping the keys it has that Tellura! does not know (an entry that
    // could not be used gets usable values); later entries of the key would only hide it.
    std::size_t first = m_entries.size();
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].key != key)
            continue;
        if (first != m_entries.size())
            m_entries.erase(m_entries.begin() + std::ptrdiff_t(first));
        first = i;
    }
    if (first == m_entries.size())
        m_entries.push_back({QJsonObject(), key, face});
    Entry& entry = m_entries[first];
    entry.raw = entryJson(entry.raw.toObject(), key, face);
    entry.kept = face;
    m_changed = true;
}

void FacesFile::write() {
    if (m_path.isEmpty())
        return;
    const QString name = quoted(QString::fromLatin1(kFacesFileName));
    if (m_keepOff) {
        throw PictureError(m_path, QStringLiteral("Cannot keep the faces in %1: the file there cannot be read and "
                                                  "could not be set aside, so it is left as it is.")
                                       .arg(name));
    }
    QJsonObject top = m_top;
    if (!top.contains(kVersion))
        top.insert(kVersion, 1);
    QJsonArray faces;
    for (const Entry& entry : m_entries)
        faces.append(entry.raw);
    top.insert(kFaces, faces);
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);

    // Written beside and renamed over it, which replaces whatever has the name without following it; but a link or
    // a folder there now was not there when the file was read, and is left alone.
    const QFileInfo there(m_path);
    if (isLink(there))
        throw PictureError(m_path, QStringLiteral("Cannot keep the faces in %1: it is a link now, which Tellura! does "
                                                  "not follow.")
                                       .arg(name));
    if (there.exists() && !there.isFile())
        throw PictureError(m_path, QStringLiteral("Cannot keep the faces in %1: it is not a file now.").arg(name));
    if (const std::optional<detail::ReplaceFailure> failure = detail::replaceFile(m_path, bytes))
        throw PictureError(m_path, QStringLiteral("Cannot keep the faces in %1: %2.").arg(name, failure->systemText));
    m_changed = false;
}

} // namespace tellura
