/*
 * Writes what an object file holds to disk: a JSON listing of each IFF file's objects, sprites and
 * draw groups, every sprite frame as a colour PNG and a depth PNG, and one object's view drawn at
 * every zoom together with a JSON description. Every picture is encoded to bytes in memory first
 * and handed to a FileBatch, which checks every place, writes the files beside them and only then
 * puts them in place, so a failure leaves nothing behind. drawObjectView checks the view, finds
 * the whole object and draws each zoom with one shared SpriteLibrary; saveObjectView then puts the
 * pictures and the description into the folder the drawing names.
 */
#include "ObjectFileOutputs.h"

#include "Catalogue.h"
#include "FileReplace.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <utility>
#include <vector>

namespace tellura {

using namespace game;

namespace {

// The "0x" is added after toUpper so only the hex digits are upper-cased and padded to eight:
// 0xabc gives "0x00000ABC".
QString guidText(quint32 guid) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(guid, 8, 16, QLatin1Char('0')).toUpper();
}

// Encoding in memory makes an encoding failure throw before any file is touched; `path` serves
// only to name the file in the error.
QByteArray pngBytes(const QImage& picture, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw PictureError(path,
                           QStringLiteral("Cannot save %1: the picture cannot be encoded.").arg(quotedFileName(path)));
    return bytes;
}

/// Files to write under one folder, all or nothing: every place is checked first (no folder or special file in the
/// way of a file, no file in the way of a folder, nothing read-only), then each file is written beside its place, and
/// only when every one is written are they put in place. On a failure, the files written so far and the folders made
/// are removed.
class FileBatch {
public:
    explicit FileBatch(QString folder)
        : m_folder(std::move(folder)) {}

    void add(const QString& relativePath, QByteArray bytes) { m_files.emplace_back(relativePath, std::move(bytes)); }

    void write() {
        std::vector<detail::SaveTarget> targets;
        for (const auto& file : m_files) {
            const QString path = QDir(m_folder).filePath(file.first);
            // Each file's folder is checked before anything is written, so a file standing where a
            // folder must go fails the whole batch early.
            checkFolder(QFileInfo(path).absolutePath());
            // When the folder does not exist yet there is nothing to check on disk, so the target
            // is built straight from the path with no third value.
            targets.push_back(QFileInfo(path).absoluteDir().exists() ? detail::checkSaveTarget(path)
                                                                     : detail::SaveTarget{path, path, std::nullopt});
        }
        std::vector<QString> madeFolders;
        std::vector<detail::PendingFile> pending;
        try {
            // Folders are made just before each file is written beside its place; commitSaving
            // runs only once every file has been written, so one failed write puts nothing in
            // place.
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                makeFolder(QFileInfo(targets[i].file).absolutePath(), madeFolders);
                pending.push_back(detail::writeForSaving(targets[i], m_files[i].second));
            }
            for (std::size_t i = 0; i < pending.size(); ++i)
                detail::commitSaving(targets[i], pending[i]);
        } catch (...) {
            // pending is cleared before any folder is removed, and the folders go in reverse order
            // of making, innermost first, since rmdir removes only an empty folder.
            pending.clear();
            for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder)
                QDir().rmdir(*folder);
            throw;
        }
        // Syncing runs only after every file is committed, for each folder made and then the
        // batch's own folder.
        for (const QString& folder : madeFolders)
            detail::syncFolder(folder);
        detail::syncFolder(m_folder);
    }

private:
    /// Refuses a file where `folder` or a folder above it is to go.
    static void checkFolder(const QString& folder) {
        // Walks up from `folder` until it meets an existing folder; an existing non-folder on the
        // way fails, and the walk stops at the root or where a path is its own parent.
        for (QFileInfo info(folder);; info = QFileInfo(info.absolutePath())) {
            if (info.isDir())
                return;
            if (info.exists())
                throw PictureError(info.filePath(),
                                   QStringLiteral("Cannot make the folder %1: a file of that name is in the way.")
                                       .arg(quotedFileName(info.filePath())));
            if (info.isRoot() || info.absolutePath() == info.absoluteFilePath())
                return;
        }
    }

    /// Makes `folder` and any folder above it that is missing, noting each one made.
    static void makeFolder(const QString& folder, std::vector<QString>& made) {
        // The recursion makes the missing parents first, so `made` lists outer folders before
        // inner ones, the order write's cleanup reverses.
        const QFileInfo info(folder);
        if (info.isDir())
            return;
        if (info.absolutePath() != info.absoluteFilePath())
            makeFolder(info.absolutePath(), made);
        if (!QDir().mkdir(folder))
            throw PictureError(folder, QStringLiteral("Cannot make the folder %1.").arg(quotedFileName(folder)));
        made.push_back(folder);
    }

    QString m_folder;
    std::vector<std::pair<QString, QByteArray>> m_files;
};

QJsonObject rectJson(const QRect& rect) {
    return QJsonObject{{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

} // namespace

QJsonDocument objectFileListing(const ObjectFile& file) {
    QJsonArray files;
    for (const ObjectFile::Part& part : file.parts()) {
        QJsonArray objects;
        for (const Chunk* chunk : part.iff.chunksOfType(kObjectType)) {
            const ObjectDefinition definition = readObjectDefinition(*chunk);
            QJsonObject object{{"id", definition.id}, {"label", chunk->label()}, {"guid", guidText(definition.guid)}};
            // A leader is marked as such; any other multi-tile definition gets the row and column
            // unpacked from its sub index; a one-tile object gets neither.
            if (definition.isMultiTile() && definition.isLeader())
                object.insert("leader", true);
            else if (definition.isMultiTile())
                object.insert("tile", QJsonObject{{"row", definition.tileRow()}, {"column", definition.tileColumn()}});
            objects.append(object);
        }
        QJsonArray sprites;
        for (const Chunk* chunk : part.iff.chunksOfType(kSpriteType)) {
            const Sprite sprite = readSprite(*chunk);
            QJsonArray frames;
            for (const SpriteFrame& frame : sprite.frames)
                frames.append(QJsonObject{{"width", frame.width},
                                          {"height", frame.height},
                                          {"x", frame.x},
                                          {"y", frame.y},
                                          {"transparent", frame.transparentIndex},
                                          {"flags", qint64(frame.flags)}});
            sprites.append(QJsonObject{{"id", chunk->id()},
                                       {"label", chunk->label()},
                                       {"palette", qint64(sprite.paletteId)},
                                       {"frames", frames}});
        }
        QJsonArray drawGroups;
        for (const Chunk* chunk : part.iff.chunksOfType(kDrawGroupType)) {
            // The parsed draw group is not listed; reading it makes an unreadable draw group chunk
            // fail the listing as it would fail drawing.
            readDrawGroup(*chunk);
            drawGroups.append(QJsonObject{{"id", chunk->id()}, {"label", chunk->label()}});
        }
        files.append(
            QJsonObject{{"name", part.name}, {"objects", objects}, {"sprites", sprites}, {"drawGroups", drawGroups}});
    }
    return QJsonDocument(QJsonObject{{"file", QFileInfo(file.path()).fileName()}, {"iffFiles", files}});
}

void writeSpriteFrames(const ObjectFile& file, const QString& folder) {
    FileBatch batch(folder);
    for (std::size_t p = 0; p < file.parts().size(); ++p) {
        const ObjectFile::Part& part = file.parts()[p];
        SpriteLibrary sprites(file, p);
        for (const Chunk* chunk : part.iff.chunksOfType(kSpriteType)) {
            const Sprite sprite = readSprite(*chunk);
            const Palette& palette = sprites.palette(sprite.paletteId, *chunk);
            for (std::size_t f = 0; f < sprite.frames.size(); ++f) {
                const SpriteFrame& frame = sprite.frames[f];
                // Frames with no width or no height are skipped, so they get no PNG files at all.
                if (frame.width == 0 || frame.height == 0)
                    continue;
                // Each frame goes to <part>/<sprite id>/<frame index>: frame 2 of sprite 256 in
                // part "a.iff" gives "a.iff/256/2.png" and "a.iff/256/2-depth.png". Every part
                // shares one batch, so any failure writes none of them.
                const QString base = QStringLiteral("%1/%2/%3").arg(part.name).arg(chunk->id()).arg(f);
                batch.add(base + QStringLiteral(".png"),
                          pngBytes(frameColours(frame, palette), QDir(folder).filePath(base + ".png")));
                batch.add(base + QStringLiteral("-depth.png"),
                          pngBytes(frameDepth(frame), QDir(folder).filePath(base + "-depth.png")));
            }
        }
    }
    batch.write();
}

QString ObjectViewDrawing::pictureName(int zoom) const {
    return QStringLiteral("%1-%2.png").arg(view).arg(zoomWord(zoom));
}

QString ObjectViewDrawing::descriptionName() const {
    return QStringLiteral("%1.json").arg(view);
}

QJsonDocument ObjectViewDrawing::description() const {
    QJsonArray zoomList;
    for (int zoom = 0; zoom < int(zooms.size()); ++zoom) {
        const Drawing& drawing = zooms[std::size_t(zoom)];
        QJsonArray tiles;
        for (std::size_t t = 0; t < drawing.tiles.size(); ++t) {
            const DrawnTile& tile = drawing.tiles[t];
            QJsonArray sprites;
            // Each tile takes the layers whose tile index is its own, keeping the drawing's layer
            // order.
            for (const DrawnLayer& layer : drawing.layers) {
                if (layer.tile != int(t))
                    continue;
                QJsonObject sprite{
                    {"sprite", qint64(layer.spriteId)}, {"frame", qint64(layer.frame)}, {"mirrored", layer.mirrored}};
                const QJsonObject rect = rectJson(layer.rect);
                for (auto it = rect.begin(); it != rect.end(); ++it)
                    sprite.insert(it.key(), it.value());
                sprites.append(sprite);
            }
            // The name comes from the last of the object's definitions with the tile's id, and
            // stays empty if none has it.
            QString name;
            for (const ObjectDefinition& definition : object.tiles)
                if (definition.id == tile.objectId)
                    name = definition.name;
            tiles.append(QJsonObject{
                {"object", tile.objectId},
                {"name", name},
                {"row", tile.row},
                {"column", tile.column},
                {"drawGroup", tile.drawGroupId ? QJsonValue(tile.drawGroupId) : QJsonValue(QJsonValue::Null)},
                {"canvas", rectJson(QRect(tile.canvas, tileCanvasSize(zoom)))},
                {"sprites", sprites}});
        }
        zoomList.append(QJsonObject{{"zoom", zoomWord(zoom)},
                                    {"picture", pictureName(zoom)},
                                    {"width", drawing.size().width()},
                                    {"height", drawing.size().height()},
                                    {"tiles", tiles}});
    }
    return QJsonDocument(QJsonObject{{"file", fileName},
                                     {"iffFile", iffName},
                                     {"object", object.leader.id},
                                     {"name", object.leader.name},
                                     {"view", view},
                                     {"zooms", zoomList}});
}

ObjectViewDrawing drawObjectView(const ObjectFile& file, quint16 objectId, int view, const QString& iffName) {
    // The view is checked before any file is read, so a bad view fails with a sentence for the
    // user.
    if (view < 0 || view >= kViewCount)
        throw ObjectChoiceError(
            QStringLiteral("There is no view %1: the views are 0 to %2.").arg(view).arg(kViewCount - 1));
    ObjectViewDrawing drawing;
    drawing.fileName = QFileInfo(file.path()).fileName();
    drawing.object = findWholeObject(file, objectId, iffName);
    // The IFF name is taken from the part actually chosen, so a request with an empty name still
    // records where the object was found.
    drawing.iffName = file.parts()[drawing.object.part].name;
    drawing.view = view;
    // One sprite library serves every zoom of the object's IFF file.
    SpriteLibrary sprites(file, drawing.object.part);
    for (int zoom = 0; zoom < int(drawing.zooms.size()); ++zoom)
        drawing.zooms[std::size_t(zoom)] = drawWholeObject(sprites, drawing.object, view, zoom);
    return drawing;
}

void saveObjectView(const ObjectViewDrawing& drawing, const QString& folder) {
    const QString objectFolder = QDir(folder).filePath(drawing.folderName());
    // The batch is rooted at the outer folder, so the object's folder is made by the batch itself
    // and removed again if writing fails.
    FileBatch batch(folder);
    for (int zoom = 0; zoom < int(drawing.zooms.size()); ++zoom)
        batch.add(
            drawing.folderName() + "/" + drawing.pictureName(zoom),
            pngBytes(drawing.zooms[std::size_t(zoom)].picture, QDir(objectFolder).filePath(drawing.pictureName(zoom))));
    batch.add(drawing.folderName() + "/" + drawing.descriptionName(), drawing.description().toJson());
    batch.write();
}

} // namespace tellura
