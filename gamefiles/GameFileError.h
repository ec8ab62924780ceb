#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <stdexcept>

namespace tellura::game {

/// How a file is named to the user: its file name, and for a file inside a FAR archive the archive's file name too.
struct FileLabel {
    QString name;    ///< "NoPetSign.iff", "FloorJadeTile.flr"
    QString archive; ///< "NoPetSign.far" for an archive's entry; empty for a file of its own

    /// “NoPetSign.iff” or “NoPetSign.iff” in “NoPetSign.far”, with the quotation marks.
    QString quoted() const;
};

/// Raised by every reader and writer of the game's files. message() is a sentence for the user naming the file, the
/// chunk where there is one, and what is wrong, e.g.
/// "Cannot read “NoPetSign.iff” in “NoPetSign.far”: sprite chunk SPR2 #128: frame 3 runs past the end of the chunk."
class GameFileError : public std::runtime_error {
public:
    enum class Action { Read, Write };

    /// `reason` is the part after the colon, without the final full stop: "the chunk list runs past the end of the
    /// file", "sprite chunk SPR2 #128: frame 3 runs past the end of the chunk".
    GameFileError(const FileLabel& file, const QString& reason, Action action = Action::Read);

    const FileLabel& file() const { return m_file; }
    const QString& reason() const { return m_reason; }
    Action action() const { return m_action; }
    const QString& message() const { return m_message; }

private:
    FileLabel m_file;
    QString m_reason;
    Action m_action;
    QString m_message;
};

/// The game's text (chunk labels, archive entry names) is Windows-1252: Latin-1 but for 0x80–0x9F, which hold the
/// euro sign, curly quotes, dashes and a few letters. Qt Core alone has no Windows-1252 codec.
QString fromWindows1252(QByteArrayView bytes);

} // namespace tellura::game
