// tellura-compose: makes a television sprite without any window, with the same code as the screen editors.

#include "BuiltInPictures.h"
#include "Catalogue.h"
#include "ComposeSprite.h"
#include "Console.h"
#include "ExportFolder.h"
#include "NativeNames.h"
#include "PictureFiles.h"
#include "Preview.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

using namespace tellura;

namespace {

enum ExitCode { Success = 0, CannotRead = 1, WrongUsage = 2, CannotWrite = 3 };

// The help, as it prints: the usage forms, what the program does, the options in the order they are listed, and
// the closing notes. Every text is wrapped to fit a terminal of 80 columns (helpText); a new option is one more row.
constexpr std::array kUsageForms{
    "[--edition base|superstar] --television TV [--tile left|right] --channel CHANNEL [--template SPRITE.bmp] "
    "[--depth 8|24] [--output-dir DIR] [--preview FILE.png] [PICTURE]",
    "--export-dir DIR [--edition base|superstar] --television TV [--tile left|right] --channel CHANNEL "
    "[--depth 8|24] [--preview FILE.png] [PICTURE]",
    "--list",
    "--help",
    "--version",
};

const char* const kAbout = "Puts PICTURE on the screen of a television of The Sims, exactly as the screen editors of "
                           "Tellura! do, and saves the television's sprite under the file name that The Sims "
                           "Transmogrifier gave it on export. Prints the path written.";

struct OptionHelp {
    const char* name;
    const char* text;
};
constexpr std::array kOptionHelp{
    OptionHelp{"--edition", "base (the default) or superstar. Only Superstar has the wall-mount television and the "
                            "channels discovery, studio, news and sports."},
    OptionHelp{"--television", "the television to make the sprite of: expensive, cheap, moderate or wall-mount."},
    OptionHelp{"--tile", "left or right: required for the two-tile televisions (expensive, wall-mount), refused for "
                         "the others."},
    OptionHelp{"--channel", "the channel whose sprite is made: action, horror, romance, cartoon, discovery, studio, "
                            "news or sports. It decides the file name."},
    OptionHelp{"--template", "paint on this 136 x 384 bitmap (the sprite you exported, RLE-compressed or not) "
                             "instead of the built-in sprite."},
    OptionHelp{"--depth", "8 (the default: an 8-bit bitmap as the object tool writes) or 24 (an exact 24-bit "
                          "bitmap)."},
    OptionHelp{"--output-dir", "the folder to save into (the current folder by default). A file of the same name is "
                               "replaced."},
    OptionHelp{"--export-dir",
               "the folder you exported the television to with The Sims Transmogrifier. Every file anywhere in it "
               "named as the channel's sprite (in any letter case) is replaced, each composed on its own pixels; the "
               "original of each is kept once under DIR/tellura-originals/ at the same relative path. Every file is "
               "checked before any is written: if one cannot be used, none is changed. Prints each path written. "
               "Cannot be combined with --output-dir or --template."},
    OptionHelp{"--preview", "also write FILE.png: the whole television as the game draws it (both tiles joined, "
                            "yellow see-through) in the large, medium and small zooms. Without --output-dir or "
                            "--export-dir, only the preview is written."},
    OptionHelp{"PICTURE", "a %1 picture, squeezed to the screen. Without it the switched-off screen is used."},
    OptionHelp{"--list", "print every television, tile and channel of both editions with its file name and sprite "
                         "note."},
    OptionHelp{"--help", "print this help."},
    OptionHelp{"--version", "print the version of tellura-compose."},
};

constexpr std::array kClosing{
    "Exit status: 0 done, 1 the picture or template cannot be read (or the export folder has no usable file for the "
    "channel), 2 wrong usage, 3 the sprite cannot be written.",
    "Nothing is written unless the whole sprite is.",
};

/// `text` broken at its blanks into lines of at most 79 columns, so that a terminal of 80 shows each line whole. The
/// first line starts with `first`, the others with `rest`. A bracketed group such as "[--tile left|right]" is never
/// broken.
QString wrapped(const QString& first, const QString& rest, const QString& text) {
    constexpr qsizetype width = 79;
    QStringList words;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (text[i] == ' ' && depth == 0)) {
            if (i > start)
                words << text.mid(start, i - start);
            start = i + 1;
        } else if (text[i] == '[') {
            ++depth;
        } else if (text[i] == ']') {
            depth = std::max(depth - 1, 0);
        }
    }
    QString result;
    QString line = first;
    bool lineHasWord = false;
    for (const QString& word : words) {
        if (lineHasWord && line.size() + 1 + word.size() > width) {
            result += line + '\n';
            line = rest;
            lineHasWord = false;
        }
        line += (lineHasWord ? QStringLiteral(" ") : QString()) + word;
        lineHasWord = true;
    }
    return result + line + '\n';
}

QString helpText() {
    const QString program = QStringLiteral("  tellura-compose ");
    QString help = QStringLiteral("Usage:\n");
    for (const char* form : kUsageForms)
        help += wrapped(program, QString(program.size(), ' '), QString::fromUtf8(form));
    help += '\n' + wrapped(QString(), QString(), QString::fromUtf8(kAbout)) + '\n';
    // The options' names in a column of their own, their texts beside them.
    constexpr qsizetype nameColumn = 15;
    for (const OptionHelp& option : kOptionHelp) {
        help += wrapped(QStringLiteral("  ") + QString::fromUtf8(option.name).leftJustified(nameColumn - 2) +
                            QStringLiteral("  "),
                        QString(nameColumn + 2, ' '),
                        // The kinds of picture this build opens stand in place of %1.
                        QString::fromUtf8(option.text).replace(QStringLiteral("%1"), openablePictureNames()));
    }
    help += '\n';
    for (const char* paragraph : kClosing)
        help += wrapped(QString(), QString(), QString::fromUtf8(paragraph));
    return help;
}

// The words the command line uses, in the catalogue's order.
QString editionWord(ExpansionMode edition) {
    return edition == ExpansionMode::Base ? "base" : "superstar";
}

QString televisionWord(TelevisionModel model) {
    switch (model) {
    case TelevisionModel::Expensive:
        return "expensive";
    case TelevisionModel::Cheap:
        return "cheap";
    case TelevisionModel::Moderate:
        return "moderate";
    case TelevisionModel::WallMount:
        return "wall-mount";
    }
    return {};
}

QString tileWord(TileSide side) {
    switch (side) {
    case TileSide::Left:
        return "left";
    case TileSide::Right:
        return "right";
    case TileSide::Only:
        return "-";
    }
    return {};
}

QString channelWord(Channel channel) {
    return channelCaption(channel).toLower();
}

/// Raised for a command line that cannot be carried out; the message goes to stderr as it stands.
struct UsageError {
    QString message;
};

template <typename T>
T parseWord(const QString& option, const QString& value, std::span<const T> all, QString (*word)(T)) {
    QStringList allowed;
    for (T candidate : all) {
        if (word(candidate) == value)
            return candidate;
        allowed << word(candidate);
    }
    throw UsageError{QStringLiteral("--%1 must be one of %2, not “%3”.").arg(option, allowed.join(", "), value)};
}

struct Request {
    const EditorConfig* config = nullptr;
    const SaveTarget* row = nullptr;
    QString picture;
    QString spriteTemplate;
    BitmapDepth depth = BitmapDepth::Indexed8;
    QString outputDir;
    QString exportDir;
    QString preview;
    bool writeSprite = true;
};

// The options that take a value, as the parser knows them; --help, --version and --list are plain switches.
struct ValuedOption {
    const char* name;
    const char* valueName;
};
constexpr std::array kValuedOptions{
    ValuedOption{"edition", "base|superstar"}, ValuedOption{"television", "model"},
    ValuedOption{"tile", "left|right"},        ValuedOption{"channel", "channel"},
    ValuedOption{"template", "SPRITE.bmp"},    ValuedOption{"depth", "8|24"},
    ValuedOption{"output-dir", "DIR"},         ValuedOption{"export-dir", "DIR"},
    ValuedOption{"preview", "FILE.png"},
};

struct Arguments {
    QStringList positional;
    QMap<QString, QString> values;
    bool list = false;
    bool help = false;
    bool version = false;
};

// Where the user typed an option the parser refused, so that the message quotes it as given: "--name",
// "--name=value", or for a one-letter name also a word of single-dash letters such as "-x" or "-hx".
qsizetype typedAt(const QStringList& arguments, const QString& name, bool withValueOnly) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--")
            break;
        if (argument == "--" + name ? !withValueOnly : argument.startsWith("--" + name + '='))
            return i;
        if (name.size() == 1 && argument.size() > 1 && argument[0] == '-' && argument[1] != '-') {
            const QString letters = argument.section('=', 0, 0);
            if (withValueOnly ? letters.contains(name[0]) && letters.size() < argument.size()
                              : argument.indexOf(name[0], 1) > 0)
                return i;
        }
    }
    return -1;
}

Arguments splitArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    // Everything after "--" is a picture, even if it starts with a dash.
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption list(QStringLiteral("list"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(list);
    for (const ValuedOption& option : kValuedOptions)
        parser.addOption(QCommandLineOption(option.name, QString(), option.valueName));

    if (!parser.parse(arguments)) {
        // Options this program does not know, and switches given a value ("--list=yes"): the first one typed.
        qsizetype first = arguments.size();
        for (const QString& name : parser.unknownOptionNames())
            if (const qsizetype at = typedAt(arguments, name, false); at >= 0)
                first = std::min(first, at);
        for (const char* flag : {"h", "help", "version", "list"})
            if (const qsizetype at = typedAt(arguments, flag, true); at >= 0)
                first = std::min(first, at);
        if (first < arguments.size())
            throw UsageError{QStringLiteral("unknown option “%1”.").arg(arguments[first])};
        // The only other refusal: the last argument is an option that needs a value.
        throw UsageError{QStringLiteral("--%1 needs a value.").arg(arguments.last().mid(2))};
    }

    Arguments split;
    QStringList seen;
    for (const QString& name : parser.optionNames()) {
        if (std::any_of(kValuedOptions.begin(), kValuedOptions.end(),
                        [&](const ValuedOption& option) { return name == option.name; })) {
            if (seen.contains(name))
                throw UsageError{QStringLiteral("--%1 is given twice.").arg(name)};
            seen << name;
            split.values.insert(name, parser.value(name));
        }
    }
    split.positional = parser.positionalArguments();
    split.help = parser.isSet(help);
    split.version = parser.isSet(version);
    split.list = parser.isSet(list);
    return split;
}

Request parseRequest(const Arguments& args) {
    static constexpr std::array editions{ExpansionMode::Base, ExpansionMode::Superstar};
    static constexpr std::array tiles{TileSide::Left, TileSide::Right};
    // Every television and channel is accepted here; the edition's own lists decide below.
    const auto televisions = modelsFor(ExpansionMode::Superstar);
    const auto channels = channelsFor(ExpansionMode::Superstar);

    if (args.values.contains("export-dir") && (args.values.contains("output-dir") || args.values.contains("template")))
        throw UsageError{"--export-dir cannot be combined with --output-dir or --template: it writes into the files it "
                         "finds, each on its own sprite."};
    if (!args.values.contains("television"))
        throw UsageError{"--television is required (expensive, cheap, moderate or wall-mount)."};
    if (!args.values.contains("channel"))
        throw UsageError{
            "--channel is required (action, horror, romance, cartoon, discovery, studio, news or sports)."};
    if (args.positional.size() > 1)
        throw UsageError{QStringLiteral("only one picture can be given, not %1.").arg(args.positional.size())};

    const ExpansionMode edition = parseWord(QStringLiteral("edition"), args.values.value("edition", "base"),
                                            std::span<const ExpansionMode>(editions), &editionWord);
    const TelevisionModel model =
        parseWord(QStringLiteral("television"), args.values.value("television"), televisions, &televisionWord);
    const Channel channel = parseWord(QStringLiteral("channel"), args.values.value("channel"), channels, &channelWord);

    Request request;
    request.config = findEditorConfig(edition, model);
    if (request.config == nullptr) {
        throw UsageError{QStringLiteral("the %1 game has no %2 television; it comes with --edition superstar.")
                             .arg(editionWord(edition), televisionWord(model))};
    }
    TileSide side = TileSide::Only;
    if (request.config->isTwoTile()) {
        if (!args.values.contains("tile")) {
            throw UsageError{QStringLiteral("the %1 television stands on two tiles: give --tile left or --tile right.")
                                 .arg(televisionWord(model))};
        }
        side =
            parseWord(QStringLiteral("tile"), args.values.value("tile"), std::span<const TileSide>(tiles), &tileWord);
    } else if (args.values.contains("tile")) {
        throw UsageError{
            QStringLiteral("the %1 television stands on one tile: leave out --tile.").arg(televisionWord(model))};
    }
    request.row = request.config->saveTarget(channel, side);
    if (request.row == nullptr) {
        throw UsageError{QStringLiteral("the %1 game has no %2 channel; it comes with --edition superstar.")
                             .arg(editionWord(edition), channelWord(channel))};
    }

    const QString depth = args.values.value("depth", "8");
    if (depth == "24")
        request.depth = BitmapDepth::Rgb24;
    else if (depth != "8")
        throw UsageError{QStringLiteral("--depth must be 8 or 24, not “%1”.").arg(depth)};

    request.picture = args.positional.value(0);
    request.spriteTemplate = args.values.value("template");
    request.outputDir = args.values.value("output-dir", ".");
    if (args.values.contains("template") && request.spriteTemplate.isEmpty())
        throw UsageError{"--template needs a file name."};
    if (args.values.contains("output-dir") && request.outputDir.isEmpty())
        throw UsageError{"--output-dir needs a folder name."};
    if (args.values.contains("export-dir")) {
        request.exportDir = args.values.value("export-dir");
        if (request.exportDir.isEmpty())
            throw UsageError{"--export-dir needs a folder name."};
    }
    if (args.values.contains("preview")) {
        request.preview = args.values.value("preview");
        if (request.preview.isEmpty())
            throw UsageError{"--preview needs a file name."};
        // A preview on its own is a look, not a save: the sprite is written only where the user said.
        request.writeSprite = args.values.contains("output-dir") || args.values.contains("export-dir");
    }
    return request;
}

QString listText() {
    // Tab-separated so that scripts can split it; the sprite notes contain blanks and commas.
    QString list;
    for (const EditorConfig& config : allEditorConfigs()) {
        for (const SaveTarget& row : config.saveTable) {
            list += QStringList{editionWord(config.edition), televisionWord(config.model),   tileWord(row.tile),
                                channelWord(row.channel),    toQString(row.defaultFileName), toQString(row.spriteNote)}
                        .join('\t') +
                    '\n';
        }
    }
    return list;
}

// A printed path, one to a line.
void printPath(const QString& path) {
    writeText(stdout, QDir::toNativeSeparators(path) + '\n');
}

int fail(int code, const QString& message) {
    writeText(stderr, QStringLiteral("tellura-compose: ") + message + '\n');
    return code;
}

// Writes the preview of the request's channel: every tile composed on `templateFor(side)` when it gives a sprite,
// on the built-in one otherwise.
template <typename TemplateFor>
int writePreview(const Request& request, TemplateFor templateFor) {
    std::vector<TileSprite> tiles;
    try {
        for (const TileConfig& tile : request.config->tiles) {
            const SaveTarget* row = request.config->saveTarget(request.row->channel, tile.side);
            const std::optional<QImage> spriteTemplate = templateFor(tile.side);
            const QImage base = spriteTemplate ? *spriteTemplate : builtInPicture(tile.templateResource);
            tiles.push_back({tile.side, composeSprite(*request.config, *row, request.picture, &base), base});
        }
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message());
    }
    const QImage preview = previewPicture(*request.config, tiles);
    QSaveFile file(request.preview);
    if (!file.open(QIODevice::WriteOnly) || !preview.save(&file, "PNG") || !file.commit()) {
        return fail(CannotWrite, QStringLiteral("Cannot save the preview “%1”: %2.")
                                     .arg(QDir::toNativeSeparators(request.preview), file.errorString()));
    }
    printPath(QFileInfo(request.preview).absoluteFilePath());
    return Success;
}

// --export-dir: replaces every file of the export folder that belongs to the request's save row, all or nothing.
int intoExportFolder(const Request& request) {
    if (!QFileInfo(request.exportDir).isDir()) {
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
        folder.emplace(request.exportDir, names);
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message());
    }
    const std::size_t row = rowOf(request.row);
    if (folder->files(row).empty()) {
        return fail(CannotRead, QStringLiteral("No file named “%1” (in any letter case) in “%2” or its folders; "
                                               "nothing was written.")
                                    .arg(names[row], QDir::toNativeSeparators(folder->root())));
    }
    // Every file is read and composed before any is written.
    std::vector<SpriteReplacement> replacements;
    try {
        replacements = folder->compose(row, [&](const ExportedFile&, const QImage& exported) {
            return composeSprite(*request.config, *request.row, request.picture, &exported);
        });
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message() + QStringLiteral(" Nothing was written."));
    }
    try {
        folder->write(row, replacements, request.depth);
    } catch (const PictureError& error) {
        return fail(CannotWrite, error.message());
    }
    for (const SpriteReplacement& each : replacements)
        printPath(each.path);

    if (request.preview.isEmpty())
        return Success;
    const auto templateFor = [&](TileSide side) -> std::optional<QImage> {
        const std::vector<ExportedFile>& files =
            folder->files(rowOf(request.config->saveTarget(request.row->channel, side)));
        if (files.empty())
            return std::nullopt;
        return folder->exportedSprite(files.front());
    };
    return writePreview(request, templateFor);
}

int run(const QStringList& arguments) {
    Request request;
    try {
        const Arguments args = splitArguments(arguments);
        if (args.help) {
            writeText(stdout, helpText());
            return Success;
        }
        if (args.version) {
            writeText(stdout,
                      QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n');
            return Success;
        }
        if (args.list) {
            if (!args.values.isEmpty() || !args.positional.isEmpty())
                throw UsageError{"--list takes no other options and no picture."};
            writeText(stdout, listText());
            return Success;
        }
        request = parseRequest(args);
    } catch (const UsageError& error) {
        return fail(WrongUsage, error.message + " See tellura-compose --help.");
    }

    if (!request.exportDir.isEmpty())
        return intoExportFolder(request);

    std::optional<QImage> spriteTemplate;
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
        sprite =
            composeSprite(*request.config, *request.row, request.picture, spriteTemplate ? &*spriteTemplate : nullptr);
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
    if (!request.preview.isEmpty()) {
        const auto templateFor = [&](TileSide side) -> std::optional<QImage> {
            if (side == request.row->tile && spriteTemplate)
                return spriteTemplate;
            return std::nullopt;
        };
        return writePreview(request, templateFor);
    }
    return Success;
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
