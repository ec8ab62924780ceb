// The composer's command line, parsed without running the composer: what each form of it asks for, which command
// lines are refused and what the refusal names, and the help made from the option table.

#include "Arguments.h"

#include "Catalogue.h"
#include "Framing.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QTest>

using namespace tellura;
using namespace tellura::composer;

namespace {

// Puts the program name in front so that the list reads like the process's whole command line,
// with element 0 the program; each test row then holds only what follows the name.
CommandLine parsed(QStringList arguments) {
    arguments.prepend(QStringLiteral("tellura-compose"));
    return parseCommandLine(arguments);
}

/// Why the command line is refused; empty when it is not.
QString refusal(const QStringList& arguments) {
    // Only a UsageError counts as a refusal here; any other exception leaves this function and
    // fails the test that called it.
    try {
        parsed(arguments);
    } catch (const UsageError& error) {
        // A refusal with an empty message gets a placeholder text instead, because the callers
        // treat an empty result as "accepted" and would otherwise miss it.
        return error.message.isEmpty() ? QStringLiteral("(refused without a word)") : error.message;
    }
    // Parsing went through without a UsageError, so the empty string marks the command line as
    // accepted.
    return {};
}

/// What a command line asks for, in one line: the action, or what is composed and how, field by field.
QString described(const CommandLine& line) {
    // The three actions other than Compose each describe themselves in one word; Compose leaves
    // the switch and is described field by field below.
    switch (line.action) {
    case CommandLine::Action::Help:
        return QStringLiteral("help");
    case CommandLine::Action::Version:
        return QStringLiteral("version");
    case CommandLine::Action::List:
        return QStringLiteral("list");
    case CommandLine::Action::Compose:
        break;
    }
    const Request& r = line.request;
    QStringList parts;
    // A face request names its face and its optional sprite, rotation and object; any other
    // request is a television, and the else branch reads row and config without checking them, so
    // it relies on the parser filling both for every such request.
    if (r.isFace()) {
        parts << QStringLiteral("face ") + r.face;
        if (!r.spriteName.isEmpty())
            parts << QStringLiteral("sprite ") + r.spriteName;
        if (r.rotation)
            parts << QStringLiteral("rotation %1").arg(*r.rotation);
        if (!r.object.isEmpty())
            parts << QStringLiteral("object ") + r.object;
    } else {
        // The window name is copied from its data and size, not read up to a terminator;
        // "--television cheap --channel action" gives "TS_Form4 Action", and "--tile right" on an
        // expensive set appends " right" ("TS_Form3 Horror right").
        const TileSide side = r.row->tile;
        parts << QStringLiteral("%1 %2%3").arg(
            QString::fromLatin1(r.config->windowName.data(), qsizetype(r.config->windowName.size())),
            channelCaption(r.row->channel),
            side == TileSide::Left    ? QStringLiteral(" left")
            : side == TileSide::Right ? QStringLiteral(" right")
                                      : QString());
    }
    // An empty picture is shown as "no picture", as in the row that composes the switched-off
    // screen.
    parts << (r.picture.isEmpty() ? QStringLiteral("no picture") : r.picture);
    // Focus and zoom appear only for Fill. With "--focus 0.2,0.7 --zoom 2.5" this gives "fill
    // 0.2,0.7 x2.5"; with no focus given, the defaults show as "0.5,0.5".
    QString framing = framingName(r.framing.mode);
    if (r.framing.mode == Framing::Fill)
        framing += QStringLiteral(" %1,%2 x%3").arg(r.framing.focus.x()).arg(r.framing.focus.y()).arg(r.framing.zoom);
    parts << framing;
    // Any depth other than Rgb24 is printed as 8-bit, which the rows expect when no --depth is
    // given.
    parts << (r.depth == BitmapDepth::Rgb24 ? QStringLiteral("24-bit") : QStringLiteral("8-bit"));
    if (!r.spriteTemplate.isEmpty())
        parts << QStringLiteral("on ") + r.spriteTemplate;
    // An export folder takes the place of the output folder; with neither option the rows expect
    // "into .", the parser's default folder.
    if (!r.exportDir.isEmpty())
        parts << QStringLiteral("into the export ") + r.exportDir;
    else
        parts << QStringLiteral("into ") + r.outputDir;
    if (!r.preview.isEmpty())
        parts << QStringLiteral("preview ") + r.preview;
    // When no sprite is written, the description ends in "preview only", as for a --preview
    // without a picture.
    if (!r.writeSprite)
        parts << QStringLiteral("preview only");
    // The parts are joined with " | ", which is exactly the form the expected strings in
    // parsesTo_data use.
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// The data-driven slots take their rows from the matching _data slot; the other two go through the
// option table that the parser and the help share.
class TestComposeArguments : public QObject {
    Q_OBJECT
private slots:
    void parsesTo_data();
    void parsesTo();
    void refused_data();
    void refused();
    void everyOptionOfTheTableIsParsed();
    void helpListsTheTable();
};

// Each row pairs the arguments after the program name with the one-line description that
// described() must give for them.
void TestComposeArguments::parsesTo_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("asks");

    // A television row that gives only the required options shows the defaults: squeeze framing,
    // 8-bit depth and the current folder.
    QTest::newRow("a television, everything else as it comes")
        << QStringList{"--television", "cheap", "--channel", "action", "photo.png"}
        << "TS_Form4 Action | photo.png | squeeze | 8-bit | into .";
    QTest::newRow("no picture: the switched-off screen")
        << QStringList{"--edition", "superstar", "--television", "moderate", "--channel", "studio"}
        << "SS_Form5 Studio | no picture | squeeze | 8-bit | into .";
    QTest::newRow("a tile of a two-tile set, in a folder, on a template")
        << QStringList{"--television", "expensive",  "--tile",   "right",   "--channel", "horror",   "--output-dir",
                       "out",          "--template", "mine.bmp", "--depth", "24",        "photo.png"}
        << "TS_Form3 Horror right | photo.png | squeeze | 24-bit | on mine.bmp | into out";
    // Order does not matter, and "--name=value" works like "--name value"; --edition superstar
    // turns the TS_ window names into SS_ ones.
    QTest::newRow("the options in another order, with =")
        << QStringList{"photo.png", "--channel=news", "--edition=superstar", "--television=wall-mount", "--tile=left"}
        << "SS_Form6 News left | photo.png | squeeze | 8-bit | into .";
    QTest::newRow("fill at a focus, zoomed in")
        << QStringList{"--television", "cheap",    "--channel", "action", "--framing", "FILL",
                       "--focus",      "0.2, 0.7", "--zoom",    "2.5",    "photo.png"}
        << "TS_Form4 Action | photo.png | fill 0.2,0.7 x2.5 | 8-bit | into .";
    // 64 is accepted here as the largest zoom, while the refused rows turn away anything above it,
    // even 64.0000001.
    QTest::newRow("fill zoomed in as far as it goes")
        << QStringList{"--television", "cheap", "--channel", "action", "--framing", "fill", "--zoom", "64", "p.png"}
        << "TS_Form4 Action | p.png | fill 0.5,0.5 x64 | 8-bit | into .";
    QTest::newRow("a preview alone writes no sprite")
        << QStringList{"--television", "cheap", "--channel", "action", "--preview", "p.png"}
        << "TS_Form4 Action | no picture | squeeze | 8-bit | into . | preview p.png | preview only";
    QTest::newRow("into an export folder, with its preview")
        << QStringList{"--export-dir", "export", "--television", "cheap", "--channel", "action",
                       "--preview",    "p.png",  "--framing",    "fit",   "photo.png"}
        << "TS_Form4 Action | photo.png | fit | 8-bit | into the export export | preview p.png";
    // After "--" a word starting with a dash is taken as the picture rather than as an option.
    QTest::newRow("a picture after -- that starts with a dash")
        << QStringList{"--television", "cheap", "--channel", "action", "--", "-photo.png"}
        << "TS_Form4 Action | -photo.png | squeeze | 8-bit | into .";
    QTest::newRow("a face on a template")
        << QStringList{"--template", "Sign.bmp", "--face", "10,45,70,15,10,75", "--output-dir", "out", "photo.png"}
        << "face 10,45,70,15,10,75 | photo.png | squeeze | 8-bit | on Sign.bmp | into out";
    QTest::newRow("a face of a sprite of an export folder")
        << QStringList{"--export-dir", "export", "--sprite",    "canvas",  "--rotation", "2",        "--object",
                       "Easel",        "--face", "1,2,3,4,5,6", "--depth", "24",         "photo.png"}
        << "face 1,2,3,4,5,6 | sprite canvas | rotation 2 | object Easel | photo.png | squeeze | 24-bit | into the "
           "export export";
    QTest::newRow("help") << QStringList{"--help"} << "help";
    QTest::newRow("help, short") << QStringList{"-h"} << "help";
    // Help wins even over a television that would be refused on its own ("plasma" is refused in
    // refused_data).
    QTest::newRow("help comes first") << QStringList{"--television", "plasma", "--help"} << "help";
    QTest::newRow("version") << QStringList{"--version"} << "version";
    QTest::newRow("list") << QStringList{"--list"} << "list";
}

// A UsageError is caught and turned into a test failure that shows its message; otherwise the
// exception would leave the slot without saying which row failed.
void TestComposeArguments::parsesTo() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, asks);
    try {
        QCOMPARE(described(parsed(arguments)), asks);
    } catch (const UsageError& error) {
        QFAIL(qPrintable(error.message));
    }
}

// Each row gives a command line that must be refused, together with a text that the refusal must
// contain.
void TestComposeArguments::refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // the option or the value the refusal names, as typed; empty: only refused

    // Three base lines build on each other: cheap is a valid command line without a picture,
    // picture adds one, and fill adds "--framing fill". The focus and zoom rows therefore fail
    // only on their own values.
    const QStringList cheap{"--television", "cheap", "--channel", "action"};
    const QStringList picture = QStringList(cheap) << "photo.png";
    const QStringList fill = picture + QStringList{"--framing", "fill"};
    // With nothing given, the refusal must name the first required option.
    QTest::newRow("nothing") << QStringList() << "--television";
    QTest::newRow("no television") << QStringList{"--channel", "action"} << "--television";
    QTest::newRow("no channel") << QStringList{"--television", "cheap"} << "--channel";
    // Curly quotes in the expected text check that the refusal quotes the exact word as typed, not
    // just that the word appears somewhere.
    QTest::newRow("unknown option") << (cheap + QStringList{"--colour", "red"}) << "\u201c--colour\u201d";
    QTest::newRow("unknown option with its value")
        << (cheap + QStringList{"--colour=red"}) << "\u201c--colour=red\u201d";
    QTest::newRow("single-dash word") << QStringList{"-television", "cheap", "--channel", "action"}
                                      << "\u201c-television\u201d";
    QTest::newRow("letters of which one is unknown") << (cheap + QStringList{"-hx"}) << "\u201c-hx\u201d";
    QTest::newRow("switch given a value") << QStringList{"--list=all"} << "\u201c--list=all\u201d";
    // Here the option is named without quotes, so only the option's name must appear somewhere in
    // the message.
    QTest::newRow("option without its value") << (cheap + QStringList{"--depth"}) << "--depth";
    QTest::newRow("option given twice") << (cheap + QStringList{"--channel", "horror"}) << "--channel";
    // An empty expected text is contained in every message, so this row checks only that the
    // command line is refused.
    QTest::newRow("two pictures") << (cheap + QStringList{"a.png", "b.png"}) << QString();
    QTest::newRow("--list with a television") << QStringList{"--list", "--television", "cheap"} << "--list";

    QTest::newRow("unknown television") << QStringList{"--television", "plasma", "--channel", "action"}
                                        << "\u201cplasma\u201d";
    QTest::newRow("unknown channel") << QStringList{"--television", "cheap", "--channel", "weather"}
                                     << "\u201cweather\u201d";
    QTest::newRow("unknown edition") << (cheap + QStringList{"--edition", "hot-date"}) << "\u201chot-date\u201d";
    // Without --edition the base game applies, and it has neither this television nor the news
    // channel.
    QTest::newRow("the base game has no wall mount")
        << QStringList{"--television", "wall-mount", "--tile", "left", "--channel", "action"} << "wall-mount";
    QTest::newRow("the base game has no news") << QStringList{"--television", "cheap", "--channel", "news"} << "news";
    QTest::newRow("two-tile set without --tile")
        << QStringList{"--television", "expensive", "--channel", "action"} << "--tile";
    QTest::newRow("one-tile set with --tile") << (cheap + QStringList{"--tile", "left"}) << "--tile";
    QTest::newRow("tile neither left nor right")
        << QStringList{"--television", "expensive", "--tile", "middle", "--channel", "action"} << "\u201cmiddle\u201d";
    QTest::newRow("depth 16") << (cheap + QStringList{"--depth", "16"}) << "\u201c16\u201d";
    QTest::newRow("--export-dir with --output-dir")
        << (cheap + QStringList{"--export-dir", "e", "--output-dir", "o"}) << "--output-dir";
    QTest::newRow("--export-dir with --template")
        << (cheap + QStringList{"--export-dir", "e", "--template", "t.bmp"}) << "--template";
    QTest::newRow("--export-dir without a name") << (cheap + QStringList{"--export-dir", ""}) << "--export-dir";
    QTest::newRow("--preview without a name") << (cheap + QStringList{"--preview", ""}) << "--preview";

    QTest::newRow("--framing of no such name")
        << (picture + QStringList{"--framing", "stretch"}) << "\u201cstretch\u201d";
    // Framing needs a picture. --focus works only with fill and --zoom only with fill, so these
    // rows refuse them with squeeze and with fit.
    QTest::newRow("--framing without a picture") << (cheap + QStringList{"--framing", "fit"}) << "--framing";
    QTest::newRow("--focus with squeeze") << (picture + QStringList{"--focus", "0.2,0.5"}) << "--focus";
    QTest::newRow("--zoom with fit") << (picture + QStringList{"--framing", "fit", "--zoom", "2"}) << "--zoom";
    QTest::newRow("--focus of one number") << (fill + QStringList{"--focus", "0.5"}) << "\u201c0.5\u201d";
    QTest::newRow("--focus of a word") << (fill + QStringList{"--focus", "left,0.5"}) << "\u201cleft,0.5\u201d";
    QTest::newRow("--focus with a decimal comma")
        << (fill + QStringList{"--focus", "0,3,0,5"}) << "\u201c0,3,0,5\u201d";
    QTest::newRow("--focus off the picture") << (fill + QStringList{"--focus", "1.5,0.5"}) << "\u201c1.5,0.5\u201d";
    // Focus coordinates lie between 0 and 1 and zoom between 1 and 64. These rows show that even
    // the smallest overshoot is refused, and that nan and inf are refused too.
    QTest::newRow("--focus a hair off the picture")
        << (fill + QStringList{"--focus", "1.0000000001,0.5"}) << "\u201c1.0000000001,0.5\u201d";
    QTest::newRow("--focus not a number") << (fill + QStringList{"--focus", "nan,0.5"}) << "\u201cnan,0.5\u201d";
    QTest::newRow("--zoom below 1") << (fill + QStringList{"--zoom", "0.5"}) << "\u201c0.5\u201d";
    QTest::newRow("--zoom a hair below 1")
        << (fill + QStringList{"--zoom", "0.9999999999"}) << "\u201c0.9999999999\u201d";
    QTest::newRow("--zoom infinite") << (fill + QStringList{"--zoom", "inf"}) << "\u201cinf\u201d";
    QTest::newRow("--zoom beyond 64") << (fill + QStringList{"--zoom", "100"}) << "\u201c100\u201d";
    QTest::newRow("--zoom a hair beyond 64")
        << (fill + QStringList{"--zoom", "64.0000001"}) << "\u201c64.0000001\u201d";

    const QStringList face{"--face", "10,100,120,40,10,300"};
    // picture includes --television, so this row checks that a face and a television exclude each
    // other.
    QTest::newRow("--face with --television") << (picture + face) << "--television";
    QTest::newRow("--face without a sprite") << (face + QStringList{"photo.png"}) << "--face";
    QTest::newRow("--face without a picture") << (face + QStringList{"--template", "t.bmp"}) << "--face";
    QTest::newRow("--face with --preview")
        << (face + QStringList{"--template", "t.bmp", "--preview", "p.png", "photo.png"}) << "--preview";
    QTest::newRow("--sprite with --template")
        << (face + QStringList{"--template", "t.bmp", "--sprite", "news", "photo.png"}) << "--sprite";
    QTest::newRow("--rotation without --face") << (cheap + QStringList{"--rotation", "1"}) << "--rotation";
    // A face into an export folder, to which the rows below add --sprite, --object and --rotation.
    const QStringList intoExport = face + QStringList{"--export-dir", "e", "photo.png"};
    QTest::newRow("--face with --export-dir without --sprite") << intoExport << "--sprite";
    QTest::newRow("--sprite without a name") << (intoExport + QStringList{"--sprite", ""}) << "--sprite";
    QTest::newRow("--object without a name")
        << (intoExport + QStringList{"--sprite", "s", "--object", ""}) << "--object";
    // Rotation 4 is refused, while rotation 2 is accepted in parsesTo_data.
    QTest::newRow("--rotation beyond the views")
        << (intoExport + QStringList{"--sprite", "s", "--rotation", "4"}) << "\u201c4\u201d";
}

void TestComposeArguments::refused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const QString message = refusal(arguments);
    QVERIFY2(!message.isEmpty(), "accepted");
    // The message must name the expected option or value and fit on one line.
    QVERIFY2(message.contains(named), qPrintable(message));
    // One line, so that the composer prints it as one.
    QVERIFY2(!message.contains(u'\n'), qPrintable(message));
}

// A new option is a row of the table and its parsing: the parser knows every row, and none is refused as unknown.
void TestComposeArguments::everyOptionOfTheTableIsParsed() {
    // Names starting with a capital letter are listed in the help without dashes (see
    // helpListsTheTable), so they are not tried here as "--name".
    for (const Option& option : options()) {
        const QString name = QString::fromLatin1(option.name);
        if (name.front().isUpper())
            continue;
        QStringList arguments{QStringLiteral("--") + name};
        // Options that take a value get "1". The command line may still be refused for other
        // reasons, such as a missing --television. What must not appear is the quoted "“--name"
        // that marks an unknown option.
        if (option.valueName)
            arguments << QStringLiteral("1");
        const QString message = refusal(arguments);
        QVERIFY2(!message.contains(QStringLiteral("\u201c--") + name), qPrintable(message));
        if (option.valueName) {
            // Appending the list to itself gives, for example, "--depth 1 --depth 1", and the
            // refusal must name the option as given twice.
            arguments.append(arguments);
            QVERIFY2(refusal(arguments).contains(QStringLiteral("--") + name), qPrintable(name)); // given twice
        }
    }
}

// Checks that every option of the table is listed, that only known options are mentioned, the
// picture formats sentence and that each line is at most 79 characters wide.
void TestComposeArguments::helpListsTheTable() {
    const QString help = helpText();
    // Each option of the table, at the start of its line in the list of options.
    for (const Option& option : options()) {
        const QString name = QString::fromLatin1(option.name);
        // Options are listed as "--name", and names with a capital letter as they stand.
        const QString listed = (name.front().isUpper() ? QString() : QStringLiteral("--")) + name;
        // Each entry must start a line with a two-space indent and be followed by a space, so that
        // a name does not match as the start of a longer name.
        QVERIFY2(help.contains(QStringLiteral("\n  ") + listed + u' '), qPrintable(listed));
    }
    // Every option the help mentions, in its usage forms and its texts alike, is one of the table.
    QStringList known;
    for (const Option& option : options())
        known << QString::fromLatin1(option.name);
    // Collects every "--word" starting with a lowercase letter anywhere in the help, usage lines
    // included.
    QRegularExpressionMatchIterator mentioned =
        QRegularExpression(QStringLiteral("--([a-z][a-z-]*)")).globalMatch(help);
    while (mentioned.hasNext()) {
        const QString name = mentioned.next().captured(1);
        // Any such word that is missing from the table fails the test, and the failure message is
        // the word itself.
        QVERIFY2(known.contains(name), qPrintable(QStringLiteral("--") + name));
    }
    // The kinds of picture this build opens, WebP only where it reads it (the help may wrap the sentence).
    QVERIFY2(help.simplified().contains(QImageReader::supportedImageFormats().contains("webp")
                                            ? "a BMP, GIF, JPEG, PNG or WebP picture"
                                            : "a BMP, GIF, JPEG or PNG picture"),
             qPrintable(help));
    // A terminal of 80 columns shows every line whole.
    for (const QString& line : help.split(u'\n'))
        QVERIFY2(line.size() <= 79, qPrintable(line));
}

// Runs the slots in a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestComposeArguments)
#include "tst_composearguments.moc"
