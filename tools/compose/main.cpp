// tellura-compose: makes a television sprite, or paints a picture on a face of any object's sprite, without any
// window, with the same code as the editors.

#include "BuiltInPictures.h"
#include "Catalogue.h"
#include "ComposeSprite.h"
#include "Console.h"
#include "ExportDescription.h"
#include "ExportFolder.h"
#include "Face.h"
#include "FaceSampler.h"
#include "Framing.h"
#include "NativeNames.h"
#include "PictureFiles.h"
#include "Preview.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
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
    "[--framing squeeze|fill|fit] [--focus FX,FY] [--zoom Z] [--depth 8|24] [--output-dir DIR] "
    "[--preview FILE.png] [PICTURE]",
    "--export-dir DIR [--edition base|superstar] --television TV [--tile left|right] --channel CHANNEL "
    "[--framing squeeze|fill|fit] [--focus FX,FY] [--zoom Z] [--depth 8|24] [--preview FILE.png] [PICTURE]",
    "--template SPRITE.bmp --face X0,Y0,X1,Y1,X2,Y2 [--framing squeeze|fill|fit] [--focus FX,FY] [--zoom Z] "
    "[--depth 8|24] [--output-dir DIR] PICTURE",
    "--export-dir DIR --sprite NAME [--object NAME] [--rotation N] --face X0,Y0,X1,Y1,X2,Y2 "
    "[--framing squeeze|fill|fit] [--focus FX,FY] [--zoom Z] [--depth 8|24] PICTURE",
    "--list",
    "--help",
    "--version",
};

const char* const kAbout =
    "Puts PICTURE on the screen of a television of The Sims, exactly as the screen editors of Tellura! do, and saves "
    "the television's sprite under the file name that The Sims Transmogrifier gave it on export. With --face it puts "
    "the picture on any flat face of any object's sprite instead. Prints each path written.";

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
    OptionHelp{"--template",
               "paint on this 136 x 384 bitmap (the sprite you exported, RLE-compressed or not) instead of the "
               "built-in sprite. With --face, the sprite to paint on, of any size, taken as a frame of the large "
               "zoom; the result is saved in the output folder under the template's name (ending in .bmp). If that "
               "is the template itself, its original is first kept in tellura-originals/ beside it, and every later "
               "run paints on "
               "that original again."},
    OptionHelp{"--face", "X0,Y0,X1,Y1,X2,Y2: paint on this flat face of the sprite instead of a television's screen: "
                         "where the picture's top-left, top-right and bottom-left corners go, in pixels of the large "
                         "zoom counted from the sprite's top-left corner (fractions allowed). The medium and small "
                         "zooms get the face halved and quartered. Needs a picture, and --template or --export-dir "
                         "with --sprite; --television, --channel, --tile, --edition and --preview do not go with it."},
    OptionHelp{"--framing", "squeeze (the default: the whole picture stretched over the screen or face), fill (a "
                            "part of the picture of the same shape covers it all; the rest is cut away) or fit (the "
                            "whole picture, its shape kept, with black bands beside it)."},
    OptionHelp{"--focus", "FX,FY: with --framing fill, the centre of the part shown, as fractions from 0 to 1 of the "
                          "picture's width and height (0.5,0.5 by default). The part never leaves the picture."},
    OptionHelp{"--zoom", "Z: with --framing fill, from 1 (the default: the largest part) to 64: show a part Z times "
                         "smaller across, as if closer."},
    OptionHelp{"--depth", "8 (the default: an 8-bit bitmap as the object tool writes) or 24 (an exact 24-bit "
                          "bitmap)."},
    OptionHelp{"--output-dir", "the folder to save into (the current folder by default). A file of the same name is "
                               "replaced."},
    OptionHelp{"--export-dir",
               "the folder you exported the object to with The Sims Transmogrifier. Where the export description "
               "(the XML file the tool writes) names the channel's sprite, every zoom it exported of that view is "
               "replaced: the medium and small frames get the picture painted straight onto them. Without one, every "
               "file anywhere in the folder named as the channel's sprite (in any letter case) is. Each file is "
               "composed on its own pixels, and its original is kept once under DIR/tellura-originals/ at the same "
               "relative path. Every file is checked before any is written: if one cannot be used (or the "
               "description cannot, or names a file the folder lacks), none is changed. Prints each path written. "
               "Cannot be combined with --output-dir or --template."},
    OptionHelp{"--sprite", "NAME: with --face and --export-dir, the sprite to paint on, as the export description "
                           "names it (in any letter case): every zoom of its view is replaced, each original kept "
                           "once under DIR/tellura-originals/."},
    OptionHelp{"--rotation", "N: the view of --sprite to paint on, 0 to 3 (the description's \"rot\"); by default the "
                             "view of the sprite's first frame."},
    OptionHelp{"--object", "NAME: the object whose --sprite is meant, when several export descriptions in DIR have a "
                           "sprite of that name (without it, that is refused)."},
    OptionHelp{"--preview", "also write FILE.png: the whole television as the game draws it (both tiles joined, "
                            "yellow see-through) in the large, medium and small zooms; with --export-dir, the "
                            "medium and small frames the export has, as they are written. Without --output-dir or "
                            "--export-dir, only the preview is written."},
    OptionHelp{"PICTURE", "a %1 picture, framed as --framing says. Without it the switched-off screen is used (and "
                          "the framing options are refused); --face needs one."},
    OptionHelp{"--list", "print every television, tile and channel of both editions with its file name and sprite "
                         "note."},
    OptionHelp{"--help", "print this help."},
    OptionHelp{"--version", "print the version of tellura-compose."},
};

constexpr std::array kClosing{
    "Exit status: 0 done, 1 the picture, a template, an export description or an exported file cannot be read or is "
    "missing (or the export folder has no usable file for the channel or sprite), 2 wrong usage (a face or framing "
    "that cannot be used, or a sprite name several objects share), 3 a sprite cannot be written.",
    "A sprite is written whole or not at all; with --export-dir, every file or none.",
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
    /// The television and the row of its save table; null for a face.
    const EditorConfig* config = nullptr;
    const SaveTarget* row = nullptr;
    /// --face as typed: it is checked once the size of the sprite it lies on is known.
    QString face;
    /// --sprite, --rotation and --object: a sprite of an export folder's description.
    QString spriteName;
    std::optional<int> rotation;
    QString object;
    FramingChoice framing;
    QString picture;
    QString spriteTemplate;
    BitmapDepth depth = BitmapDepth::Indexed8;
    QString outputDir;
    QString exportDir;
    QString preview;
    bool writeSprite = true;

    bool isFace() const { return config == nullptr; }
};

// The options that take a value, as the parser knows them; --help, --version and --list are plain switches.
struct ValuedOption {
    const char* name;
    const char* valueName;
};
constexpr std::array kValuedOptions{
    ValuedOption{"edition", "base|superstar"},
    ValuedOption{"television", "model"},
    ValuedOption{"tile", "left|right"},
    ValuedOption{"channel", "channel"},
    ValuedOption{"template", "SPRITE.bmp"},
    ValuedOption{"depth", "8|24"},
    ValuedOption{"output-dir", "DIR"},
    ValuedOption{"export-dir", "DIR"},
    ValuedOption{"preview", "FILE.png"},
    ValuedOption{"face", "X0,Y0,X1,Y1,X2,Y2"},
    ValuedOption{"sprite", "NAME"},
    ValuedOption{"rotation", "N"},
    ValuedOption{"object", "NAME"},
    ValuedOption{"framing", "squeeze|fill|fit"},
    ValuedOption{"focus", "FX,FY"},
    ValuedOption{"zoom", "Z"},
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

// A number as the command line writes it: a full stop before the decimals, whatever the user's language.
std::optional<double> numberFrom(QStringView text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// --framing, --focus and --zoom.
FramingChoice parseFraming(const Arguments& args) {
    FramingChoice choice;
    if (args.values.contains("framing")) {
        const QString name = args.values.value("framing");
        const std::optional<Framing> mode = framingFromName(name);
        if (!mode)
            throw UsageError{QStringLiteral("--framing must be squeeze, fill or fit, not “%1”.").arg(name)};
        choice.mode = *mode;
    }
    const bool focus = args.values.contains("focus");
    const bool zoom = args.values.contains("zoom");
    // Squeeze and fit show the whole picture: a focus or zoom there would be silently lost.
    if ((focus || zoom) && choice.mode != Framing::Fill) {
        throw UsageError{QStringLiteral("--%1 chooses the part of the picture that --framing fill shows; %2 shows the "
                                        "whole picture.")
                             .arg(focus ? "focus" : "zoom", framingName(choice.mode))};
    }
    if (focus) {
        const QString text = args.values.value("focus");
        const QList<QStringView> parts = QStringView(text).split(u',');
        const std::optional<double> x = parts.size() == 2 ? numberFrom(parts[0]) : std::nullopt;
        const std::optional<double> y = parts.size() == 2 ? numberFrom(parts[1]) : std::nullopt;
        if (!x || !y) {
            throw UsageError{QStringLiteral("--focus is two numbers FX,FY (the centre of the part shown, as fractions "
                                            "of the picture's width and height), not “%1”.")
                                 .arg(text)};
        }
        choice.focus = QPointF(*x, *y);
    }
    if (zoom) {
        const QString text = args.values.value("zoom");
        const std::optional<double> value = numberFrom(text);
        if (!value)
            throw UsageError{QStringLiteral("--zoom must be a number from 1 to 64, not “%1”.").arg(text)};
        choice.zoom = *value;
    }
    if (const QString problem = framingProblem(choice); !problem.isEmpty())
        throw UsageError{problem};
    // The editors zoom no closer either; a part smaller still would show less than a pixel of a photo.
    if (choice.zoom > kMaxFramingZoom) {
        throw UsageError{QStringLiteral("The zoom must be at most %1, not %2.").arg(kMaxFramingZoom).arg(choice.zoom)};
    }
    return choice;
}

// The --face forms: the sprite to paint on is a template or a sprite of an export folder's description.
void parseFaceRequest(const Arguments& args, Request& request) {
    for (const char* television : {"television", "channel", "tile", "edition"}) {
        if (args.values.contains(television)) {
            throw UsageError{QStringLiteral("--face paints on a sprite given with --template, or with --export-dir and "
                                            "--sprite; leave out --%1.")
                                 .arg(television)};
        }
    }
    if (args.values.contains("preview"))
        throw UsageError{"--preview shows a television: it cannot be combined with --face."};
    if (args.positional.isEmpty())
        throw UsageError{"--face needs a picture to paint."};
    request.face = args.values.value("face");
    const bool intoFolder = args.values.contains("export-dir");
    if (!intoFolder && !args.values.contains("template")) {
        throw UsageError{"--face needs the sprite to paint on: --template SPRITE.bmp, or --export-dir DIR with "
                         "--sprite NAME."};
    }
    if (intoFolder) {
        if (!args.values.contains("sprite")) {
            throw UsageError{"--face with --export-dir needs --sprite NAME: the sprite to paint on, as the export "
                             "description names it."};
        }
    } else {
        for (const char* ofFolder : {"sprite", "rotation", "object"}) {
            if (args.values.contains(ofFolder)) {
                throw UsageError{QStringLiteral("--%1 chooses a sprite of an export folder: it goes with --export-dir, "
                                                "not with --template.")
                                     .arg(ofFolder)};
            }
        }
    }
    request.spriteName = args.values.value("sprite");
    if (intoFolder && request.spriteName.isEmpty())
        throw UsageError{"--sprite needs a name."};
    request.object = args.values.value("object");
    if (args.values.contains("object") && request.object.isEmpty())
        throw UsageError{"--object needs a name."};
    if (args.values.contains("rotation")) {
        const QString text = args.values.value("rotation");
        bool ok = false;
        const int rotation = text.toInt(&ok);
        if (!ok || rotation < 0 || rotation > 3)
            throw UsageError{
                QStringLiteral("--rotation must be 0, 1, 2 or 3 (a view of the sprite), not “%1”.").arg(text)};
        request.rotation = rotation;
    }
}

// The television forms.
void parseTelevisionRequest(const Arguments& args, Request& request) {
    static constexpr std::array editions{ExpansionMode::Base, ExpansionMode::Superstar};
    static constexpr std::array tiles{TileSide::Left, TileSide::Right};
    // Every television and channel is accepted here; the edition's own lists decide below.
    const auto televisions = modelsFor(ExpansionMode::Superstar);
    const auto channels = channelsFor(ExpansionMode::Superstar);

    for (const char* ofFace : {"sprite", "rotation", "object"}) {
        if (args.values.contains(ofFace)) {
            throw UsageError{QStringLiteral("--%1 goes with --face and --export-dir: it chooses the sprite of any "
                                            "object to paint a face on.")
                                 .arg(ofFace)};
        }
    }
    if (!args.values.contains("television"))
        throw UsageError{"--television is required (expensive, cheap, moderate or wall-mount)."};
    if (!args.values.contains("channel"))
        throw UsageError{
            "--channel is required (action, horror, romance, cartoon, discovery, studio, news or sports)."};
    if (args.positional.isEmpty() &&
        (args.values.contains("framing") || args.values.contains("focus") || args.values.contains("zoom")))
        throw UsageError{"--framing, --focus and --zoom frame a picture: without one the switched-off screen is shown "
                         "as it is."};

    const ExpansionMode edition = parseWord(QStringLiteral("edition"), args.values.value("edition", "base"),
                                            std::span<const ExpansionMode>(editions), &editionWord);
    const TelevisionModel model =
        parseWord(QStringLiteral("television"), args.values.value("television"), televisions, &televisionWord);
    const Channel channel = parseWord(QStringLiteral("channel"), args.values.value("channel"), channels, &channelWord);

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
    if (args.values.contains("preview")) {
        request.preview = args.values.value("preview");
        if (request.preview.isEmpty())
            throw UsageError{"--preview needs a file name."};
        // A preview on its own is a look, not a save: the sprite is written only where the user said.
        request.writeSprite = args.values.contains("output-dir") || args.values.contains("export-dir");
    }
}

Request parseRequest(const Arguments& args) {
    if (args.values.contains("export-dir") && (args.values.contains("output-dir") || args.values.contains("template")))
        throw UsageError{"--export-dir cannot be combined with --output-dir or --template: it writes into the files it "
                         "finds, each on its own sprite."};
    if (args.positional.size() > 1)
        throw UsageError{QStringLiteral("only one picture can be given, not %1.").arg(args.positional.size())};

    Request request;
    if (args.values.contains("face"))
        parseFaceRequest(args, request);
    else
        parseTelevisionRequest(args, request);
    request.framing = parseFraming(args);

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

// --face with --template: the picture on that face of the template, saved in the output folder under the template's
// name.
int faceOnTemplate(const Request& request) {
    const QString outputDir = userFilePath(request.outputDir);
    if (!QFileInfo(outputDir).isDir()) {
        return fail(CannotWrite, QStringLiteral("Cannot save into “%1”: there is no such folder.")
                                     .arg(QDir::toNativeSeparators(request.outputDir)));
    }
    const QString templatePath = userFilePath(request.spriteTemplate);
    const QString target = QDir::cleanPath(QDir(outputDir).absoluteFilePath(faceOutputName(templatePath)));
    // Saved over the template itself, the template is an exported sprite being changed in place: its original is kept
    // beside it, once, and read from there ever after, so that running the same command again gives the same file.
    const QFileInfo targetInfo(target);
    const QFileInfo templateInfo(templatePath);
    const bool inPlace = targetInfo.exists() && templateInfo.exists() &&
                         targetInfo.canonicalFilePath() == templateInfo.canonicalFilePath();
    const QString originalsRoot = targetInfo.absolutePath();

    QImage original;
    try {
        original = LoadPicture(inPlace ? exportedTemplatePath(originalsRoot, target) : templatePath);
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message());
    }
    const std::optional<Face> face = faceOn(request, original.size());
    if (!face)
        return WrongUsage;
    QImage sprite = original.convertToFormat(QImage::Format_RGB32);
    try {
        paintOnFace(sprite, 0, *face, PreparedPicture(LoadPicture(request.picture)), request.framing);
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message());
    }
    try {
        if (inPlace) {
            const SpriteReplacement replacement{target, sprite, originalsRoot, original};
            replaceSpritesKeepingOriginals(std::span(&replacement, 1), request.depth);
        } else {
            SavePicture(sprite, target, request.depth, original);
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
        const DescribedSprite* sprite;
    };
    std::vector<Named> named;
    QStringList spriteNames;
    for (const ExportDescription& description : descriptions) {
        for (const DescribedSprite& sprite : description.sprites) {
            if (!spriteNames.contains(sprite.name, Qt::CaseInsensitive))
                spriteNames << sprite.name;
            if (sprite.name.compare(request.spriteName, Qt::CaseInsensitive) == 0)
                named.push_back({&description, &sprite});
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
                          .arg(each.sprite->name, quoted(relative(each.description->path)),
                               each.description->objectName());
        }
        const QString last = places.takeLast();
        return fail(WrongUsage, QStringLiteral("Several sprites are named “%1”: %2 and %3. Say which object with "
                                               "--object, or export each object into a folder of its own; nothing "
                                               "was written. See tellura-compose --help.")
                                    .arg(request.spriteName, places.join(QStringLiteral(", ")), last));
    }
    const ExportDescription& description = *named.front().description;
    const DescribedSprite& sprite = *named.front().sprite;

    // The views that have a colour file, and the files of the one asked for (or of the first frame's).
    QStringList views;
    for (const DescribedFrame& frame : sprite.frames) {
        if (frame.channel('p') != nullptr && !views.contains(QString::number(frame.rotation)))
            views << QString::number(frame.rotation);
    }
    if (views.isEmpty()) {
        return fail(CannotRead, QStringLiteral("The sprite “%1” of %2 has no frame with a colour file; nothing was "
                                               "written.")
                                    .arg(sprite.name, quoted(relative(description.path))));
    }
    const int rotation = request.rotation.value_or(sprite.frames.front().rotation);
    std::vector<ExportedFile> files;
    for (ExportedFile& file : describedFiles(description, sprite, rotation)) {
        if (file.isMissing() ||
            std::ranges::none_of(files, [&](const ExportedFile& seen) { return seen.path == file.path; }))
            files.push_back(std::move(file));
    }
    if (files.empty()) {
        std::ranges::sort(views);
        return fail(CannotRead, QStringLiteral("The sprite “%1” of %2 has no view %3; its views are %4. Nothing was "
                                               "written.")
                                    .arg(sprite.name, quoted(relative(description.path)))
                                    .arg(rotation)
                                    .arg(views.size() == 1 ? views.front()
                                                           : views.mid(0, views.size() - 1).join(QStringLiteral(", ")) +
                                                                 QStringLiteral(" and ") + views.back()));
    }

    // Every file is read before any is written; each is painted on its original when Tellura! replaced it before.
    std::vector<QImage> originals;
    for (const ExportedFile& file : files) {
        if (file.isMissing()) {
            return fail(CannotRead,
                        QStringLiteral("The export description %1 names %2 for the %3 zoom, but the export "
                                       "folder has no such file. Nothing was written.")
                            .arg(quoted(relative(description.path)), quoted(file.describedName), zoomWord(file.zoom)));
        }
        try {
            originals.push_back(LoadPicture(exportedTemplatePath(root, file.path)));
        } catch (const PictureError& error) {
            return fail(CannotRead, error.message() + QStringLiteral(" Nothing was written."));
        }
    }
    const std::optional<Face> face = faceOn(request, originals.front().size() * zoomFactor(files.front().zoom));
    if (!face)
        return WrongUsage;
    PreparedPicture picture;
    try {
        picture = PreparedPicture(LoadPicture(request.picture));
    } catch (const PictureError& error) {
        return fail(CannotRead, error.message() + QStringLiteral(" Nothing was written."));
    }
    std::vector<SpriteReplacement> replacements;
    for (std::size_t i = 0; i < files.size(); ++i) {
        QImage painted = originals[i].convertToFormat(QImage::Format_RGB32);
        paintOnFace(painted, files[i].zoom, *face, picture, request.framing);
        replacements.push_back({files[i].path, painted, root, originals[i]});
    }
    try {
        replaceSpritesKeepingOriginals(replacements, request.depth);
    } catch (const PictureError& error) {
        return fail(CannotWrite, error.message());
    }
    for (const SpriteReplacement& each : replacements)
        printPath(each.path);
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
