// tellura-compose: makes a television sprite, or paints a picture on a face of any object's sprite, without any
// window, with the same code as the editors.

#include "Arguments.h"
#include "BuiltInPictures.h"
#include "Catalogue.h"
#include "ComposeSprite.h"
#include "Console.h"
#include "ExportDescription.h"
#include "ExportFolder.h"
#include "Face.h"
#include "FaceSampler.h"
#include "FaceView.h"
#include "Framing.h"
#include "NativeNames.h"
#include "PictureFiles.h"
#include "Preview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

using namespace tellura;
using namespace tellura::composer;

namespace {

enum ExitCode { Success = 0, CannotRead = 1, WrongUsage = 2, CannotWrite = 3 };

// A printed path, one to a line.
void printPath(const QString& path) {
    writeText(stdout, QDir::toNativeSeparators(path) + '\n');
}

int fail(int code, const QString& message) {
    writeText(stderr, QStringLiteral("tellura-compose: ") + message + '\n');
    return code;
}

QString quoted(const QString& path) {
    return QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path));
}

// Names in a sentence: “A”, “B” and “C”.
QString quotedList(const QStringList& names) {
    QStringList each;
    for (const QString& name : names)
        each << quoted(name);
    if (each.size() < 2)
        return each.join(QString());
    const QString last = each.takeLast();
    return each.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// Writes the preview of the request's television from `tiles`, one for each of its tiles.
int writePreview(const Request& request, std::span<const TileSprite> tiles) {
    const QImage preview = previewPicture(*request.config, tiles);
    QSaveFile file(request.preview);
    if (!file.open(QIODevice::WriteOnly) || !preview.save(&file, "PNG") || !file.commit()) {
        return fail(CannotWrite, QStringLiteral("Cannot save the preview “%1”: %2.")
                                     .arg(QDir::toNativeSeparators(request.preview), file.errorString()));
    }
    printPath(QFileInfo(request.preview).absoluteFilePath());
    return Success;
}

// One tile of the preview: the request's channel composed on `base`, or on the tile's built-in sprite.
TileSprite previewTile(const Request& request, const SpriteComposer& composer, const TileConfig& tile,
                       const std::optional<QImage>& base) {
    const SaveTarget* row = request.config->saveTarget(request.row->channel, tile.side);
    const QImage sprite = base ? *base : builtInPicture(tile.templateResource);
    return TileSprite(tile.side, composer.compose(*row, &sprite), sprite);
}

// --export-dir with a television: replaces every file of the export folder that belongs to the request's save row,
// in every zoom the export has, all or nothing.
int intoExportFolder(const Request& request) {
    const QString exportDir = userFilePath(request.exportDir);
    if (!QFileInfo(exportDir).isDir()) {
        return fail(CannotRead, QStringLiteral("Cannot use “%1” as the export folder: there is no such folder.")
                                    .arg(QDir::toNativeSeparators(request.exportDir)));
    }
    // The channel's rows of every tile: the other tile of a two-tile set shows its own sprite in the preview.
    std::vector<const SaveTarget*> rows;
    std::vector<QString> names;
    for (const TileConfig& tile : request.config->tiles) {
        rows.push_back(request.config->saveTarget(request.row->channel, tile.side));
        names.push_back(toQString(rows.back()->defaultFileName));
    }
    const auto rowOf = [&](const SaveTarget* row) { return std::size_t(std::ranges::find(rows, row) - rows.begin()); };
    std::optional<ExportFolder> folder;
    try {
        folder.emplace(exportDir, names);
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message() + QStringLiteral(" Nothing was written."));
    }
    const std::size_t row = rowOf(request.row);
    if (!folder->refusal(row).isEmpty())
        return fail(CannotRead, folder->refusal(row) + QStringLiteral(" Nothing was written."));
    if (folder->files(row).empty()) {
        return fail(CannotRead, QStringLiteral("No file named “%1” (in any letter case) in “%2” or its folders; "
                                               "nothing was written.")
                                    .arg(names[row], QDir::toNativeSeparators(folder->root())));
    }
    // Every file is read and composed before any is written: the large one through the screen box, as the editor
    // pastes it, the smaller ones straight from the picture onto their own pixels.
    std::optional<SpriteComposer> composer;
    std::vector<SpriteReplacement> replacements;
    try {
        composer.emplace(*request.config, request.picture, request.framing);
        replacements = folder->compose(row, [&](const ExportedFile& file, const QImage& exported) {
            return composer->compose(*request.row, &exported, file.zoom);
        });
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message() + QStringLiteral(" Nothing was written."));
    }
    try {
        folder->write(row, replacements, request.depth);
    } catch (const PictureError& error) {
        return fail(CannotWrite, error.message());
    }
    // The descriptions that could not be used were passed over: said, though the save went on without them.
    for (const QString& problem : folder->problems())
        writeText(stderr, QStringLiteral("tellura-compose: ") + problem + QStringLiteral(" It was passed over.\n"));
    for (const SpriteReplacement& each : replacements)
        printPath(each.path);

    if (request.preview.isEmpty())
        return Success;
    // Each tile on the first of its row's files that can be read, and its medium and small frames as written.
    std::vector<TileSprite> tiles;
    try {
        for (const TileConfig& tile : request.config->tiles) {
            const std::size_t tileRow = rowOf(request.config->saveTarget(request.row->channel, tile.side));
            std::array<std::optional<QImage>, kZoomCount> exported;
            for (int zoom = 0; zoom < kZoomCount; ++zoom) {
                for (const ExportedFile& file : folder->files(tileRow, zoom)) {
                    try {
                        exported[std::size_t(zoom)] = folder->exportedSprite(file);
                        break;
                    } catch (const PictureError&) {
                        // Shown as the built-in sprite, or the large one reduced; saving says what is wrong.
                    }
                }
            }
            TileSprite sprite = previewTile(request, *composer, tile, exported[0]);
            for (int zoom = 1; zoom < kZoomCount; ++zoom) {
                if (const std::optional<QImage>& frame = exported[std::size_t(zoom)]) {
                    sprite.smallerDrawn[std::size_t(zoom - 1)] = composer->compose(*rows[tileRow], &*frame, zoom);
                    sprite.smallerBase[std::size_t(zoom - 1)] = *frame;
                }
            }
            tiles.push_back(std::move(sprite));
        }
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message());
    }
    return writePreview(request, tiles);
}

// The file a face on a template is saved as: the template's name, as a bitmap.
QString faceOutputName(const QString& templatePath) {
    const QFileInfo info(templatePath);
    if (info.suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
        return info.fileName();
    return info.completeBaseName() + QStringLiteral(".bmp");
}

// --face checked on the sprite it is painted on, whose large frame is `largeSize`; a face that cannot be used there is
// reported as wrong usage, and nothing is returned.
std::optional<Face> faceOn(const Request& request, QSize largeSize) {
    const FaceParse parsed = parseFace(request.face, largeSize);
    if (!parsed.face)
        fail(WrongUsage, parsed.error + QStringLiteral(" See tellura-compose --help."));
    return parsed.face;
}

// --face with --template: the picture on that face of the template (its kept original, when Tellura! replaced it
// before), saved in the output folder under the template's name.
int faceOnTemplate(const Request& request) {
    const QString outputDir = userFilePath(request.outputDir);
    if (!QFileInfo(outputDir).isDir()) {
        return fail(CannotWrite, QStringLiteral("Cannot save into “%1”: there is no such folder.")
                                     .arg(QDir::toNativeSeparators(request.outputDir)));
    }
    const QString templatePath = userFilePath(request.spriteTemplate);
    const QString target = QDir::cleanPath(QDir(outputDir).absoluteFilePath(faceOutputName(templatePath)));
    // Saved over the template itself, the template is an exported sprite being changed in place: its original is kept,
    // once, and read from there ever after, so that running the same command again gives the same file.
    const QFileInfo targetInfo(target);
    const QFileInfo templateInfo(templatePath);
    const bool inPlace = targetInfo.exists() && templateInfo.exists() &&
                         targetInfo.canonicalFilePath() == templateInfo.canonicalFilePath();

    const FaceView view = FaceView::spriteFile(templatePath);
    if (const QString why = view.problem(); !why.isEmpty())
        return fail(CannotRead, why);
    const std::optional<Face> face = faceOn(request, view.largeSize());
    if (!face)
        return WrongUsage;
    PreparedPicture picture;
    try {
        picture = PreparedPicture(LoadPicture(request.picture));
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message());
    }
    try {
        if (inPlace) {
            view.save(*face, picture, request.framing, request.depth);
        } else {
            const FaceFrame& large = *view.large();
            SavePicture(FaceView::painted(large, *face, picture, request.framing), target, request.depth, large.base);
        }
    } catch (const PictureError& error) {
        return fail(CannotWrite, error.message());
    }
    printPath(target);
    return Success;
}

// --face with --export-dir and --sprite: the picture on that face of every zoom of the sprite's view, all or nothing.
int faceIntoExportFolder(const Request& request) {
    const QString exportDir = userFilePath(request.exportDir);
    if (!QFileInfo(exportDir).isDir()) {
        return fail(CannotRead, QStringLiteral("Cannot use “%1” as the export folder: there is no such folder.")
                                    .arg(QDir::toNativeSeparators(request.exportDir)));
    }
    const QString root = QDir::cleanPath(QFileInfo(exportDir).absoluteFilePath());
    std::vector<ExportDescription> descriptions;
    try {
        descriptions = findExportDescriptions(root);
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message() + QStringLiteral(" Nothing was written."));
    }
    if (descriptions.empty()) {
        return fail(CannotRead, QStringLiteral("“%1” holds no export description (the XML file The Sims "
                                               "Transmogrifier writes beside the bitmaps), so its sprites are not "
                                               "known; nothing was written.")
                                    .arg(QDir::toNativeSeparators(request.exportDir)));
    }
    const auto relative = [&](const QString& path) { return QDir(root).relativeFilePath(path); };

    // The sprites of that name, in every description.
    struct Named {
        const ExportDescription* description;
        std::size_t sprite;
    };
    std::vector<Named> named;
    QStringList spriteNames;
    for (const ExportDescription& description : descriptions) {
        for (std::size_t i = 0; i < description.sprites.size(); ++i) {
            const QString& name = description.sprites[i].name;
            if (!spriteNames.contains(name, Qt::CaseInsensitive))
                spriteNames << name;
            if (name.compare(request.spriteName, Qt::CaseInsensitive) == 0)
                named.push_back({&description, i});
        }
    }
    if (named.empty()) {
        return fail(CannotRead,
                    QStringLiteral("No export description in “%1” has a sprite named “%2”; the sprites "
                                   "there are %3. Nothing was written.")
                        .arg(QDir::toNativeSeparators(request.exportDir), request.spriteName, quotedList(spriteNames)));
    }
    if (!request.object.isEmpty()) {
        QStringList objects;
        std::vector<Named> ofObject;
        for (const Named& each : named) {
            objects << each.description->objectName();
            if (each.description->objectName().compare(request.object, Qt::CaseInsensitive) == 0)
                ofObject.push_back(each);
        }
        if (ofObject.empty()) {
            objects.removeDuplicates();
            return fail(CannotRead, QStringLiteral("No object named “%1” has a sprite “%2”; the objects with one are "
                                                   "%3. Nothing was written.")
                                        .arg(request.object, request.spriteName, quotedList(objects)));
        }
        named = std::move(ofObject);
    }
    // A face is drawn on one object's sprite; another object's sprite of the same name may be drawn otherwise.
    if (named.size() > 1) {
        QStringList places;
        for (const Named& each : named) {
            places << QStringLiteral("“%1” in %2 (object “%3”)")
                          .arg(each.description->sprites[each.sprite].name, quoted(relative(each.description->path)),
                               each.description->objectName());
        }
        const QString last = places.takeLast();
        return fail(WrongUsage, QStringLiteral("Several sprites are named “%1”: %2 and %3. Say which object with "
                                               "--object, or export each object into a folder of its own; nothing "
                                               "was written. See tellura-compose --help.")
                                    .arg(request.spriteName, places.join(QStringLiteral(", ")), last));
    }
    const ExportDescription& description = *named.front().description;
    const DescribedSprite& sprite = description.sprites[named.front().sprite];

    // A face lies on a view's large frame: the views that have one, and the one asked for (or the first frame's).
    const std::array<bool, 4> has = viewsWithLargeFrame(sprite);
    QStringList views;
    for (int rotation = 0; rotation < 4; ++rotation) {
        if (has[std::size_t(rotation)])
            views << QString::number(rotation);
    }
    if (views.isEmpty()) {
        return fail(CannotRead, QStringLiteral("The sprite “%1” of %2 has no large frame with a colour file; nothing "
                                               "was written.")
                                    .arg(sprite.name, quoted(relative(description.path))));
    }
    const auto first = std::ranges::find_if(sprite.frames, [](const DescribedFrame& frame) {
        return frame.zoom == 0 && frame.channel('p') && frame.rotation >= 0 && frame.rotation < 4;
    });
    const int rotation = request.rotation.value_or(first->rotation);
    if (!has[std::size_t(rotation)]) {
        return fail(CannotRead, QStringLiteral("The sprite “%1” of %2 has no view %3; its views are %4. Nothing was "
                                               "written.")
                                    .arg(sprite.name, quoted(relative(description.path)))
                                    .arg(rotation)
                                    .arg(views.size() == 1 ? views.front()
                                                           : views.mid(0, views.size() - 1).join(QStringLiteral(", ")) +
                                                                 QStringLiteral(" and ") + views.back()));
    }

    // Every file is read before any is written; each is painted on its original when Tellura! replaced it before.
    const FaceView view = FaceView::described(root, description, named.front().sprite, rotation);
    if (const QString why = view.problem(); !why.isEmpty())
        return fail(CannotRead, why + QStringLiteral(" Nothing was written."));
    const std::optional<Face> face = faceOn(request, view.largeSize());
    if (!face)
        return WrongUsage;
    PreparedPicture picture;
    try {
        picture = PreparedPicture(LoadPicture(request.picture));
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message() + QStringLiteral(" Nothing was written."));
    }
    QStringList written;
    try {
        written = view.save(*face, picture, request.framing, request.depth);
    } catch (const PictureError& error) {
        return fail(CannotWrite, error.message());
    }
    for (const QString& path : written)
        printPath(path);
    return Success;
}

// A television's sprite saved in the output folder under the name the object tool gave it, and its preview.
int televisionSprite(const Request& request) {
    std::optional<QImage> spriteTemplate;
    std::optional<SpriteComposer> composer;
    QImage sprite;
    QImage paintedOn;
    try {
        if (!request.spriteTemplate.isEmpty()) {
            try {
                spriteTemplate = LoadSprite(request.spriteTemplate, kSpriteSize);
            } catch (const SpriteSizeError& error) {
                return fail(CannotRead,
                            QStringLiteral("Cannot use “%1” as a template: it is %2 × %3 pixels, but a television "
                                           "sprite is %4 × %5.")
                                .arg(QDir::toNativeSeparators(request.spriteTemplate))
                                .arg(error.found().width())
                                .arg(error.found().height())
                                .arg(kSpriteSize.width())
                                .arg(kSpriteSize.height()));
            }
        }
        composer.emplace(*request.config, request.picture, request.framing);
        sprite = composer->compose(*request.row, spriteTemplate ? &*spriteTemplate : nullptr);
        // The decoded picture is let go as soon as nothing else needs it, so that its memory serves the encoding.
        if (request.preview.isEmpty())
            composer.reset();
        // The 8-bit table keeps the template's own colours exactly; a 24-bit bitmap keeps every colour anyway.
        if (request.writeSprite && request.depth == BitmapDepth::Indexed8)
            paintedOn = rowTemplate(*request.config, *request.row, spriteTemplate ? &*spriteTemplate : nullptr);
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message());
    }

    if (request.writeSprite) {
        const QString outputDir = userFilePath(request.outputDir);
        if (!QFileInfo(outputDir).isDir()) {
            return fail(CannotWrite, QStringLiteral("Cannot save into “%1”: there is no such folder.")
                                         .arg(QDir::toNativeSeparators(request.outputDir)));
        }
        const QString target =
            QDir::cleanPath(QDir(outputDir).absoluteFilePath(toQString(request.row->defaultFileName)));
        try {
            SavePicture(sprite, target, request.depth, paintedOn);
        } catch (const PictureError& error) {
            return fail(CannotWrite, error.message());
        }
        printPath(target);
    }
    if (request.preview.isEmpty())
        return Success;
    std::vector<TileSprite> tiles;
    try {
        for (const TileConfig& tile : request.config->tiles) {
            const bool own = tile.side == request.row->tile && spriteTemplate;
            tiles.push_back(previewTile(request, *composer, tile, own ? spriteTemplate : std::optional<QImage>()));
        }
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message());
    }
    return writePreview(request, tiles);
}

int run(const QStringList& arguments) {
    CommandLine line;
    try {
        line = parseCommandLine(arguments);
    } catch (const UsageError& error) {
        return fail(WrongUsage, error.message + " See tellura-compose --help.");
    }
    switch (line.action) {
    case CommandLine::Action::Help:
        writeText(stdout, helpText());
        return Success;
    case CommandLine::Action::Version:
        writeText(stdout, QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n');
        return Success;
    case CommandLine::Action::List:
        writeText(stdout, listText());
        return Success;
    case CommandLine::Action::Compose:
        break;
    }

    const Request& request = line.request;
    if (request.isFace())
        return request.exportDir.isEmpty() ? faceOnTemplate(request) : faceIntoExportFolder(request);
    if (!request.exportDir.isEmpty())
        return intoExportFolder(request);
    return televisionSprite(request);
}

} // namespace

int main(int argc, char* argv[]) {
    // Core only: pictures are decoded and encoded without any display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tellura-compose"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TELLURA_VERSION));
    // File names are bytes on Linux and need not be UTF-8; QCoreApplication::arguments() would lose such names.
    return run(argumentsFromNative(argc, argv));
}
