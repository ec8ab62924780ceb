#pragma once

// The composer's command line: its options in one table, the help built from that table, and a command line parsed
// into what to do.

#include "Catalogue.h"
#include "Framing.h"
#include "PictureFiles.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace tellura::composer {

/// One option of the command line, as the help lists it.
struct Option {
    /// The name without its dashes ("television"); a word in capitals ("PICTURE") is an argument in its place.
    const char* name;
    /// What its value is called ("TV"); null for a switch.
    const char* valueName;
    /// Its text in the help; "%1" stands for the kinds of picture this build opens.
    const char* help;
    /// A one-letter name it also has ('h' for help), or 0.
    char letter = 0;
};

/// Every option, in the order the help lists them. A new option is one more row here, and its parsing.
std::span<const Option> options();

/// Raised for a command line that cannot be carried out: `message` is one sentence for the user, naming the option
/// or the value as it was typed.
struct UsageError {
    QString message;
};

/// What a command line asks for.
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
    /// False when only a preview is asked for.
    bool writeSprite = true;

    bool isFace() const { return config == nullptr; }
};

/// What the program is to do.
struct CommandLine {
    enum class Action { Compose, Help, Version, List };
    Action action = Action::Compose;
    /// For Compose.
    Request request;
};

/// Parses `arguments` (the program's name first, as QCoreApplication gives them). Throws UsageError for an option it
/// does not know, a switch given a value, an option without its value or given twice, a value that cannot be used,
/// and options that do not go together.
CommandLine parseCommandLine(const QStringList& arguments);

/// The help, every line of at most 79 columns: the usage forms, what the program does, every option of options()
/// and the closing notes.
QString helpText();

/// Every television, tile and channel of both editions with its file name and sprite note, one a line, tab-separated.
QString listText();

} // namespace tellura::composer
