/*
 * Builds the user-facing text of file errors and decodes the game's single-byte text.
 * GameFileError composes its sentence through composeMessage, which wraps FileLabel::quoted, and
 * gives the same text to std::runtime_error, so what() and message() agree; fromWindows1252 maps
 * each byte to exactly one character.
 */
#include "GameFileError.h"

#include <array>

namespace tellura::game {

QString FileLabel::quoted() const {
    // A file of its own has an empty archive name and is named alone; otherwise both names appear.
    if (archive.isEmpty())
        return QStringLiteral("“%1”").arg(name);
    return QStringLiteral("“%1” in “%2”").arg(name, archive);
}

namespace {

QString composeMessage(const FileLabel& file, const QString& reason, GameFileError::Action action) {
    const QString verb =
        action == GameFileError::Action::Read ? QStringLiteral("Cannot read") : QStringLiteral("Cannot write");
    return QStringLiteral("%1 %2: %3.").arg(verb, file.quoted(), reason);
}

} // namespace

GameFileError::GameFileError(const FileLabel& file, const QString& reason, Action action)
    : std::runtime_error(composeMessage(file, reason, action).toStdString())
    , m_file(file)
    , m_reason(reason)
    , m_action(action)
    , m_message(composeMessage(file, reason, action)) {}

QString fromWindows1252(QByteArrayView bytes) {
    // 0x80–0x9F; the five bytes Windows-1252 leaves undefined keep their Latin-1 control characters.
    static constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Only 0x80–0x9F go through the table, with 0x80 at index 0; every other byte is taken as
        // its Latin-1 code point, so 0x41 becomes U+0041.
        out[i] = byte >= 0x80 && byte < 0xA0 ? QChar(kHigh[byte - 0x80]) : QChar(byte);
    }
    return text;
}

} // namespace tellura::game
