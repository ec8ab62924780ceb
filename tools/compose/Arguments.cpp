// The composer's command line: the option table, the help made from it, and the parsing into a Request.

#include "Arguments.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QMap>

#include <algorithm>
#include <array>

namespace tellura::composer {

namespace {

// The help, as it prints: the usage forms, what the program does, the options in the order they are listed, and
// the closing notes. Every text is wrapped to fit a terminal of 80 columns (wrapped).
constexpr std::array kOptions{
    Option{"edition", "base|superstar",
           "base (the default) or superstar. Only Superstar has the wall-mount television and the channels discovery, "
           "studio, news and sports."},
    Option{"television", "TV", "the television to make the sprite of: expensive, cheap, moderate or wall-mount."},
    Option{"tile", "left|right",
           "left or right: required for the two-tile televisions (expensive, wall-mount), refused for the others."},
    Option{"channel", "CHANNEL",
           "the channel whose sprite is made: action, horror, romance, cartoon, discovery, studio, news or sports. It "
           "decides the file name."},
    Option{"template", "SPRITE.bmp",
           "paint on this 136 x 384 bitmap (the sprite you exported, RLE-compressed or not) instead of the built-in "
           "sprite. With --face, the sprite to paint on, of any size, taken as a frame of the large zoom; the result "
           "is saved in the output folder under the template's name (ending in .bmp), painted on the template's "
           "original when Tellura! kept one. If that is the template itself, its original is first kept in "
           "tellura-originals/ beside it (or at the top of the export folder it lies in), and every later run paints "
           "on that original again."},
    Option{"face", "X0,Y0,X1,Y1,X2,Y2",
           "X0,Y0,X1,Y1,X2,Y2: paint on this flat face of the sprite instead of a television's screen: where the "
           "picture's top-left, "
           "top-right and bottom-left corners go, in pixels of the large zoom counted from the sprite's top-left "
           "corner (fractions allowed). The medium and small zooms get the face halved and quartered. Needs a "
           "picture, and --template or --export-dir with --sprite; --television, --channel, --tile, --edition and "
           "--preview do not go with it."},
    Option{"framing", "squeeze|fill|fit",
           "squeeze (the default: the whole picture stretched over the screen or face), fill (a part of the picture of "
           "the same shape covers it all; the rest is cut away) or fit (the whole picture, its shape kept, with black "
           "bands beside it)."},
    Option{
        "focus", "FX,FY",
        "FX,FY: with --framing fill, the centre of the part shown, as fractions from 0 to 1 of the picture's width and "
        "height (0.5,0.5 by default). The part never leaves the picture."},
    Option{
        "zoom", "Z",
        "Z: with --framing fill, from 1 (the default: the largest part) to 64: show a part Z times smaller across, as "
        "if closer."},
    Option{"depth", "8|24",
           "8 (the default: an 8-bit bitmap as the object tool writes) or 24 (an exact 24-bit bitmap)."},
    Option{"output-dir", "DIR",
           "the folder to save into (the current folder by default). A file of the same name is replaced."},
    Option{"export-dir", "DIR",
           "the folder you exported the object to with The Sims Transmogrifier. Where the export description (the XML "
           "file the tool writes) names the channel's sprite, every zoom it exported of that view is replaced: the "
           "medium and small frames get the picture painted straight onto them. Without one, every file anywhere in "
           "the folder named as the channel's sprite (in any letter case) is. Each file is composed on its own "
           "pixels, and its original is kept once under DIR/tellura-originals/ at the same relative path. Every file "
           "is checked before any is written: if one cannot be used (or the description cannot, or names a file the "
           "folder lacks), none is changed. Prints each path written. Cannot be combined with --output-dir or "
           "--template."},
    Option{
        "sprite", "NAME",
        "NAME: with --face and --export-dir, the sprite to paint on, as the export description names it (in any letter "
        "case): every zoom of its view is replaced, each original kept once under DIR/tellura-originals/."},
    Option{"rotation", "N",
           "N: the view of --sprite to paint on, 0 to 3 (the description's \"rot\"); by default the view of the "
           "sprite's first large frame."},
    Option{
        "object", "NAME",
        "NAME: the object whose --sprite is meant, when several export descriptions in DIR have a sprite of that name "
        "(without it, that is refused)."},
    Option{"preview", "FILE.png",
           "also write FILE.png: the whole television as the game draws it (both tiles joined, yellow see-through) in "
           "the large, medium and small zooms; with --export-dir, the medium and small frames the export has, as they "
           "are written. Without --output-dir or --export-dir, only the preview is written."},
    Option{"PICTURE", nullptr,
           "a %1 picture, framed as --framing says. Without it the switched-off screen is used (and the framing "
           "options are refused); --face needs one."},
    Option{"list", nullptr,
           "print every television, tile and channel of both editions with its file name and sprite note."},
    Option{"help", nullptr, "print this help.", 'h'},
    Option{"version", nullptr, "print the version of tellura-compose."},
};

// The usage forms, by the options' names: "?name" is optional, and each is written as the table names its value.
constexpr std::array kUsageForms{
    "?edition television ?tile channel ?template ?framing ?focus ?zoom ?depth ?output-dir ?preview ?PICTURE",
    "export-dir ?edition television ?tile channel ?framing ?focus ?zoom ?depth ?preview ?PICTURE",
    "template face ?framing ?focus ?zoom ?depth ?output-dir PICTURE",
    "export-dir sprite ?object ?rotation face ?framing ?focus ?zoom ?depth PICTURE",
    "list",
    "help",
    "version",
};

// The paragraph between the usage forms and the option list; helpText wraps it to the terminal
// width with no indent.
const char* const kAbout =
    "Puts PICTURE on the screen of a television of The Sims, exactly as the screen editors of Tellura! do, and saves "
    "the television's sprite under the file name that The Sims Transmogrifier gave it on export. With --face it puts "
    "the picture on any flat face of any object's sprite instead. Prints each path written.";

// Printed after the options, one wrapped paragraph each, in this order.
constexpr std::array kClosing{
    "Exit status: 0 done, 1 the picture, a template, an export description or an exported file cannot be read or is "
    "missing (or the export folder has no usable file for the channel or sprite), 2 wrong usage (a face or framing "
    "that cannot be used, or a sprite name several objects share), 3 a sprite cannot be written.",
    "A sprite is written whole or not at all; with --export-dir, every file or none.",
};

// A linear search of kOptions by exact long name. It returns nullptr for anything the table lacks,
// including a one-letter alias such as "h".
const Option* findOption(QStringView name) {
    const auto found = std::ranges::find_if(kOptions, [&](const Option& o) { return name == QLatin1String(o.name); });
    return found == kOptions.end() ? nullptr : &*found;
}

// A name starting with an upper-case letter ("PICTURE") is a positional argument, not an option.
// Such entries are never registered with the parser and are printed without "--".
bool isArgument(const Option& option) {
    return QChar(QLatin1Char(option.name[0])).isUpper();
}

/// An option as a usage form or a message writes it: "--tile left|right", "--list", "PICTURE".
QString written(const Option& option) {
    // Positional names print bare; options get "--", and their value name after a space when they
    // take one.
    if (isArgument(option))
        return QString::fromLatin1(option.name);
    QString text = QStringLiteral("--") + QString::fromLatin1(option.name);
    if (option.valueName)
        text += u' ' + QString::fromUtf8(option.valueName);
    return text;
}

/// A usage form of kUsageForms, written out.
QString usageForm(const char* form) {
    // Each token becomes one option as written, with "?" turned into brackets. For example,
    // "?tile" becomes "[--tile left|right]" and "list" becomes "--list".
    QStringList parts;
    for (const QString& token : QString::fromLatin1(form).split(u' ')) {
        const bool optional = token.startsWith(u'?');
        const QStringView name = optional ? QStringView(token).mid(1) : QStringView(token);
        const Option* option = findOption(name);
        // A name the table lacks shows as it is, for the help's test to find.
        const QString shown = option ? written(*option) : QStringLiteral("--") + name.toString();
        parts << (optional ? u'[' + shown + u']' : shown);
    }
    return parts.join(u' ');
}

// Greedy word wrap to 79 columns. `first` prefixes the first line and `rest` each later one. Words
// are split only at spaces outside square brackets, so "[--tile left|right]" never breaks across
// lines.
QString wrapped(const QString& first, const QString& rest, const QString& text) {
    constexpr qsizetype width = 79;
    QStringList words;
    int depth = 0;
    qsizetype start = 0;
    // The pass runs one past the end so the last word is flushed. Consecutive spaces yield no
    // empty word because a word is added only when i > start.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (text[i] == ' ' && depth == 0)) {
            if (i > start)
                words << text.mid(start, i - start);
            start = i + 1;
        } else if (text[i] == '[') {
            ++depth;
        } else if (text[i] == ']') {
            // Clamped at zero so a stray "]" cannot make later spaces count as inside brackets.
            depth = std::max(depth - 1, 0);
        }
    }
    QString result;
    QString line = first;
    bool lineHasWord = false;
    for (const QString& word : words) {
        // A line breaks only once it already holds a word, so a word longer than the room left
        // after the prefix still gets a line of its own, wider than 79.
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

// The words the command line uses, in the catalogue's order.
QString editionWord(ExpansionMode edition) {
    // Any edition other than Base is written "superstar".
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
    // Reached only for a value outside the enumerators; the empty word then matches no typed
    // value.
    return {};
}

QString tileWord(TileSide side) {
    switch (side) {
    case TileSide::Left:
        return "left";
    case TileSide::Right:
        return "right";
    case TileSide::Only:
        // Only shows as "-" in the list; the tiles array in parseTelevisionRequest leaves it out,
        // so --tile can never name it.
        return "-";
    }
    return {};
}

QString channelWord(Channel channel) {
    // The channel's caption, lower-cased, is both what the user types and what --list prints.
    return channelCaption(channel).toLower();
}

// Returns the first candidate whose word equals `value` exactly, so matching is case-sensitive.
// Otherwise it throws, listing every word in `all`'s order. For example, --tile middle gives
// "--tile must be one of left, right, not “middle”.".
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

// The command line split into options and pictures, before their values are understood.
struct Arguments {
    // The pictures, in the order typed; parseRequest refuses more than one.
    QStringList positional;
    // The options that take a value, keyed by long name, holding the value the parser returns for
    // each.
    QMap<QString, QString> values;
    /// The switches given, by their names in the table.
    QStringList switches;

    // Takes the table's long name; splitArguments stores switches under that name even when typed
    // by their letter.
    bool isSet(const char* name) const { return switches.contains(QLatin1String(name)); }
};

// Where the user typed an option the parser refused, so that the message quotes it as given: "--name",
// "--name=value", or for a one-letter name also a word of single-dash letters such as "-x" or "-hx".
qsizetype typedAt(const QStringList& arguments, const QString& name, bool withValueOnly) {
    // Index 0 is skipped as the program name. The search stops at "--" because everything after it
    // is positional, even "--list".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--")
            break;
        // With `withValueOnly` false, both "--name" and "--name=value" match; with it true, only
        // "--name=value" does, which is how a switch given a value is spotted.
        if (argument == "--" + name ? !withValueOnly : argument.startsWith("--" + name + '='))
            return i;
        // A single-dash word may bundle letters. For a value it must hold the letter before an "="
        // ("-h=1"); otherwise any position after the dash counts, so "-hx" is found for "x".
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
    QStringList switches;
    // Every non-positional option is registered, its letter first when it has one. The names of
    // switches, letters included, are collected separately so refused switch values can be located
    // later.
    for (const Option& option : kOptions) {
        if (isArgument(option))
            continue;
        QStringList names{QString::fromLatin1(option.name)};
        if (option.letter)
            names.prepend(QString(QLatin1Char(option.letter)));
        if (option.valueName) {
            parser.addOption(QCommandLineOption(names, QString(), QString::fromUtf8(option.valueName)));
        } else {
            parser.addOption(QCommandLineOption(names));
            switches << names;
        }
    }

    // parse fails on an unknown option, a value given to a switch, or a missing value. The
    // earliest typed offender is quoted, so "--foo --list=yes" reports "--foo".
    if (!parser.parse(arguments)) {
        // Options this program does not know, and switches given a value ("--list=yes"): the first one typed.
        qsizetype first = arguments.size();
        for (const QString& name : parser.unknownOptionNames())
            if (const qsizetype at = typedAt(arguments, name, false); at >= 0)
                first = std::min(first, at);
        for (const QString& name : switches)
            if (const qsizetype at = typedAt(arguments, name, true); at >= 0)
                first = std::min(first, at);
        // If none of the first two causes is found in what was typed, the failure is taken to be
        // the missing-value case.
        if (first < arguments.size())
            throw UsageError{QStringLiteral("unknown option \u201c%1\u201d.").arg(arguments[first])};
        // The only other refusal: the last argument is an option that needs a value.
        throw UsageError{QStringLiteral("--%1 needs a value.").arg(arguments.last().mid(2))};
    }

    Arguments split;
    QStringList seen;
    // A value option named again is refused rather than letting one of the two values silently
    // win. Switches are skipped here and may repeat.
    for (const QString& name : parser.optionNames()) {
        const Option* option = findOption(name);
        if (option && option->valueName) {
            if (seen.contains(name))
                throw UsageError{QStringLiteral("--%1 is given twice.").arg(name)};
            seen << name;
            split.values.insert(name, parser.value(name));
        }
    }
    split.positional = parser.positionalArguments();
    // Switches are recorded by their table names, so "-h" is found by isSet("help").
    for (const Option& option : kOptions) {
        if (!option.valueName && !isArgument(option) && parser.isSet(QString::fromLatin1(option.name)))
            split.switches << QString::fromLatin1(option.name);
    }
    return split;
}

// A number as the command line writes it: a full stop before the decimals, whatever the user's language.
std::optional<double> numberFrom(QStringView text) {
    bool ok = false;
    // The C locale is used so "0.25" reads as a quarter in any user language, while "0,25" is
    // refused. Surrounding blanks are ignored.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// --framing, --focus and --zoom.
FramingChoice parseFraming(const Arguments& args) {
    // Whatever FramingChoice holds by default stands for any of the three options not given.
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
    // A number is refused quoting it as typed: written back from a double, 64.0000001 would read 64.
    if (focus) {
        const QString text = args.values.value("focus");
        const QList<QStringView> parts = QStringView(text).split(u',');
        // A fraction, or nothing (which no fraction is).
        const auto fraction = [&](qsizetype i) {
            // Anything but exactly two parts, a non-number, or a value outside 0..1 becomes -1,
            // which no fraction is. For example, "0.3,0.7" gives (0.3, 0.7), while "0.3" and
            // "1.2,0.5" are refused.
            const std::optional<double> f = parts.size() == 2 ? numberFrom(parts[i]) : std::nullopt;
            return f && *f >= 0 && *f <= 1 ? *f : -1.0;
        };
        const double x = fraction(0), y = fraction(1);
        if (x < 0 || y < 0) {
            throw UsageError{QStringLiteral("--focus is two numbers FX,FY from 0 to 1 (the centre of the part shown, "
                                            "as fractions of the picture's width and height), not “%1”.")
                                 .arg(text)};
        }
        choice.focus = QPointF(x, y);
    }
    // The editors zoom no closer either; a part smaller still would show less than a pixel of a photo.
    if (zoom) {
        const QString text = args.values.value("zoom");
        const std::optional<double> value = numberFrom(text);
        // The negated range test also refuses a NaN, since every comparison with NaN is false.
        if (!value || !(*value >= 1 && *value <= kMaxFramingZoom)) {
            throw UsageError{
                QStringLiteral("--zoom must be a number from 1 to %1, not “%2”.").arg(kMaxFramingZoom).arg(text)};
        }
        choice.zoom = *value;
    }
    // Any further problem framingProblem reports about the assembled choice becomes a usage error
    // with its text.
    if (const QString problem = framingProblem(choice); !problem.isEmpty())
        throw UsageError{problem};
    return choice;
}

// The --face forms: the sprite to paint on is a template or a sprite of an export folder's description.
void parseFaceRequest(const Arguments& args, Request& request) {
    // Television options are refused first, then a preview, then a missing picture, so a command
    // with several faults reports in that order.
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
    // Taken as typed here; its six numbers are not checked in this function.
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
        // With --template only, the export-folder options are refused rather than ignored.
        for (const char* ofFolder : {"sprite", "rotation", "object"}) {
            if (args.values.contains(ofFolder)) {
                throw UsageError{QStringLiteral("--%1 chooses a sprite of an export folder: it goes with --export-dir, "
                                                "not with --template.")
                                     .arg(ofFolder)};
            }
        }
    }
    request.spriteName = args.values.value("sprite");
    // Catches "--sprite=" given an empty value, which contains() alone would accept.
    if (intoFolder && request.spriteName.isEmpty())
        throw UsageError{"--sprite needs a name."};
    request.object = args.values.value("object");
    // --object may be left out, but not given empty.
    if (args.values.contains("object") && request.object.isEmpty())
        throw UsageError{"--object needs a name."};
    if (args.values.contains("rotation")) {
        const QString text = args.values.value("rotation");
        bool ok = false;
        // Only whole numbers 0 to 3 pass: "1.5", "4" and "-1" are all refused.
        const int rotation = text.toInt(&ok);
        if (!ok || rotation < 0 || rotation > 3)
            throw UsageError{
                QStringLiteral("--rotation must be 0, 1, 2 or 3 (a view of the sprite), not “%1”.").arg(text)};
        request.rotation = rotation;
    }
}

// The television forms.
void parseTelevisionRequest(const Arguments& args, Request& request) {
    // These orders are the order in which parseWord lists the allowed words in its error messages.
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
    // Checked before any word is parsed, so this message wins over a misspelled --television or
    // --channel.
    if (args.positional.isEmpty() &&
        (args.values.contains("framing") || args.values.contains("focus") || args.values.contains("zoom")))
        throw UsageError{"--framing, --focus and --zoom frame a picture: without one the switched-off screen is shown "
                         "as it is."};

    // --edition defaults to "base".
    const ExpansionMode edition = parseWord(QStringLiteral("edition"), args.values.value("edition", "base"),
                                            std::span<const ExpansionMode>(editions), &editionWord);
    const TelevisionModel model =
        parseWord(QStringLiteral("television"), args.values.value("television"), televisions, &televisionWord);
    const Channel channel = parseWord(QStringLiteral("channel"), args.values.value("channel"), channels, &channelWord);

    // A null result means the edition lacks that television, e.g. base with wall-mount.
    request.config = findEditorConfig(edition, model);
    if (request.config == nullptr) {
        throw UsageError{QStringLiteral("the %1 game has no %2 television; it comes with --edition superstar.")
                             .arg(editionWord(edition), televisionWord(model))};
    }
    TileSide side = TileSide::Only;
    // --tile is required exactly when the set spans two tiles and refused otherwise; one-tile sets
    // keep TileSide::Only.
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
    // A null row means the edition has no such channel on this television.
    request.row = request.config->saveTarget(channel, side);
    if (request.row == nullptr) {
        throw UsageError{QStringLiteral("the %1 game has no %2 channel; it comes with --edition superstar.")
                             .arg(editionWord(edition), channelWord(channel))};
    }
    // writeSprite is set only when --preview is given; otherwise it keeps the value Request starts
    // with.
    if (args.values.contains("preview")) {
        request.preview = args.values.value("preview");
        if (request.preview.isEmpty())
            throw UsageError{"--preview needs a file name."};
        // A preview on its own is a look, not a save: the sprite is written only where the user said.
        request.writeSprite = args.values.contains("output-dir") || args.values.contains("export-dir");
    }
}

Request parseRequest(const Arguments& args) {
    // Checked before the form is chosen, so it holds for both the television and --face forms.
    if (args.values.contains("export-dir") && (args.values.contains("output-dir") || args.values.contains("template")))
        throw UsageError{"--export-dir cannot be combined with --output-dir or --template: it writes into the files it "
                         "finds, each on its own sprite."};
    if (args.positional.size() > 1)
        throw UsageError{QStringLiteral("only one picture can be given, not %1.").arg(args.positional.size())};

    Request request;
    // --face alone selects the face form; everything else is read as the television form.
    if (args.values.contains("face"))
        parseFaceRequest(args, request);
    else
        parseTelevisionRequest(args, request);
    // Parsed after the form, so form errors (such as framing without a picture) are reported
    // first.
    request.framing = parseFraming(args);

    // An absent --depth reads as "8", which leaves request.depth as Request sets it; only "24"
    // changes it.
    const QString depth = args.values.value("depth", "8");
    if (depth == "24")
        request.depth = BitmapDepth::Rgb24;
    else if (depth != "8")
        throw UsageError{QStringLiteral("--depth must be 8 or 24, not “%1”.").arg(depth)};

    // Empty when no picture was given; the television form then uses the switched-off screen.
    request.picture = args.positional.value(0);
    request.spriteTemplate = args.values.value("template");
    // "." is filled in even when --output-dir is absent.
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

} // namespace

// One line per save row of every editor config: edition, television, tile, channel, file name and
// sprite note, joined by tabs.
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

std::span<const Option> options() {
    return kOptions;
}

// Usage forms wrap under a blank prefix as wide as "  tellura-compose ". Each option name is
// padded to 13 after two spaces, and its text follows two more spaces, so text and continuation
// lines start at column 17.
QString helpText() {
    const QString program = QStringLiteral("  tellura-compose ");
    QString help = QStringLiteral("Usage:\n");
    for (const char* form : kUsageForms)
        help += wrapped(program, QString(program.size(), u' '), usageForm(form));
    help += u'\n' + wrapped(QString(), QString(), QString::fromUtf8(kAbout)) + u'\n';
    // The options' names in a column of their own, their texts beside them.
    constexpr qsizetype nameColumn = 15;
    for (const Option& option : kOptions) {
        const QString name = isArgument(option) ? QString::fromLatin1(option.name)
                                                : QStringLiteral("--") + QString::fromLatin1(option.name);
        help += wrapped(QStringLiteral("  ") + name.leftJustified(nameColumn - 2) + QStringLiteral("  "),
                        QString(nameColumn + 2, u' '),
                        // The kinds of picture this build opens stand in place of %1.
                        QString::fromUtf8(option.help).replace(QStringLiteral("%1"), openablePictureNames()));
    }
    help += u'\n';
    for (const char* paragraph : kClosing)
        help += wrapped(QString(), QString(), QString::fromUtf8(paragraph));
    return help;
}

// Precedence is help, then version, then list. Help and version ignore everything else given,
// while list refuses any value option or picture. Other switches given with --list are not
// checked.
CommandLine parseCommandLine(const QStringList& arguments) {
    const Arguments args = splitArguments(arguments);
    CommandLine line;
    if (args.isSet("help")) {
        line.action = CommandLine::Action::Help;
    } else if (args.isSet("version")) {
        line.action = CommandLine::Action::Version;
    } else if (args.isSet("list")) {
        if (!args.values.isEmpty() || !args.positional.isEmpty())
            throw UsageError{"--list takes no other options and no picture."};
        line.action = CommandLine::Action::List;
    } else {
        line.request = parseRequest(args);
    }
    return line;
}

} // namespace tellura::composer
