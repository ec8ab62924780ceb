/*
 * Converts file names between the file system's bytes and QString without loss. Valid UTF-8
 * decodes as usual, and each byte outside a valid sequence becomes the lone surrogate U+DC00 +
 * byte, which nativeFileName turns back into that byte. sequenceLength is the strict validator
 * that both fileNameFromNative and firstInvalidUtf8 step through. isEscapedByte recognises the
 * escapes for hasNativeBytes and nativeFileName. The argument, URL and OpenablePath helpers apply
 * this decoding off Windows; on Linux, OpenablePath opens an escaped name by its bytes and hands
 * Qt a /proc/self/fd path that stays valid until it is destroyed.
 */
#include "NativeNames.h"

#include "PictureFiles.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUtf8StringView>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tellura {

namespace {

// True only when a byte exists at `at` and lies in [low, high]; callers narrow the range to reject
// overlong, surrogate and too-large second bytes.
bool continuation(const QByteArray& bytes, qsizetype at, int low = 0x80, int high = 0xbf) {
    if (at >= bytes.size())
        return false;
    const int b = quint8(bytes[at]);
    return b >= low && b <= high;
}

/// The length of the valid UTF-8 sequence starting at `at`; 0 when it is not one (overlong forms, surrogates and
/// code points above U+10FFFF included).
int sequenceLength(const QByteArray& bytes, qsizetype at) {
    const int b = quint8(bytes[at]);
    if (b < 0x80)
        return 1;
    if (b >= 0xc2 && b <= 0xdf)
        return continuation(bytes, at + 1) ? 2 : 0;
    if (b >= 0xe0 && b <= 0xef) {
        // After E0 the second byte must be A0..BF, or the form is overlong; after ED it must be
        // 80..9F, or it encodes a surrogate (ED A0 80 gives 0).
        const int low = b == 0xe0 ? 0xa0 : 0x80, high = b == 0xed ? 0x9f : 0xbf;
        return continuation(bytes, at + 1, low, high) && continuation(bytes, at + 2) ? 3 : 0;
    }
    if (b >= 0xf0 && b <= 0xf4) {
        // F0 needs 90..BF to avoid overlong forms; F4 needs 80..8F to stay at or below U+10FFFF.
        const int low = b == 0xf0 ? 0x90 : 0x80, high = b == 0xf4 ? 0x8f : 0xbf;
        return continuation(bytes, at + 1, low, high) && continuation(bytes, at + 2) && continuation(bytes, at + 3) ? 4
                                                                                                                    : 0;
    }
    // Reached for stray continuation bytes 80..BF, overlong leads C0 and C1, and F5..FF.
    return 0;
}

bool isEscapedByte(const QString& name, qsizetype at) {
    const char16_t c = name[at].unicode();
    // A low surrogate preceded by a high one is half of a real pair, not an escape; only
    // DC80..DCFF occur because bytes below 0x80 are always valid.
    return c >= 0xdc80 && c <= 0xdcff && (at == 0 || !name[at - 1].isHighSurrogate());
}

} // namespace

QString fileNameFromNative(const QByteArray& bytes) {
    if (QUtf8StringView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = sequenceLength(bytes, at);
        if (length > 0) {
            name += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        } else {
            // Only bytes 0x80..0xFF get here, since ASCII always has length 1; a lone E9 becomes
            // U+DCE9.
            name += QChar(char16_t(0xdc00 + quint8(bytes[at])));
            ++at;
        }
    }
    return name;
}

qsizetype firstInvalidUtf8(const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        if (quint8(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const int length = sequenceLength(bytes, at);
        if (length == 0)
            return at;
        at += length;
    }
    return -1;
}

bool hasNativeBytes(const QString& name) {
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (isEscapedByte(name, at))
            return true;
    }
    return false;
}

QByteArray nativeFileName(const QString& name) {
    if (!hasNativeBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (!isEscapedByte(name, at))
            continue;
        // Flushes the text since the previous escape as UTF-8, then the raw byte: "caf" + U+DCE9
        // gives 63 61 66 E9.
        bytes += QStringView(name).mid(runStart, at - runStart).toUtf8();
        bytes += char(name[at].unicode() - 0xdc00);
        runStart = at + 1;
    }
    return bytes + QStringView(name).mid(runStart).toUtf8();
}

bool isWindowsDeviceName(QStringView name) {
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // Only the part before the first dot counts, trimmed, so "Com² .txt" is checked as "Com²".
    const QStringView stem = (dot < 0 ? name : name.left(dot)).trimmed();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (stem.compare(QLatin1StringView(device), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (stem.size() != 4)
        return false;
    const QStringView port = stem.left(3);
    if (port.compare(QLatin1StringView("COM"), Qt::CaseInsensitive) != 0 &&
        port.compare(QLatin1StringView("LPT"), Qt::CaseInsensitive) != 0)
        return false;
    const char16_t digit = stem[3].unicode();
    return (digit >= u'0' && digit <= u'9') || digit == u'\u00b9' || digit == u'\u00b2' || digit == u'\u00b3';
}

QStringList argumentsFromNative(int argc, char** argv) {
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments();
#else
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fileNameFromNative(QByteArray(argv[i]));
    return arguments;
#endif
}

QString localFileOf(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
#ifdef Q_OS_WIN
    return url.toLocalFile();
#else
    // A URL naming a host is left to Qt's own conversion.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    // QUrl keeps bytes that are not UTF-8 percent-encoded; toLocalFile() would turn them into U+FFFD.
    return fileNameFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}

OpenablePath::OpenablePath(const QString& path)
    : m_path(userFilePath(path)) {
#ifdef Q_OS_LINUX
    if (!hasNativeBytes(path))
        return;
    // Non-blocking, so that a named pipe given for a picture does not hang here; LoadPicture refuses it.
    m_fd = ::open(nativeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // errno is read right after open, before another call can change it.
    m_error = m_fd < 0 ? errno : 0;
    // On success Qt reaches the file through the open descriptor, so the path works only until the
    // destructor closes it.
    m_path = m_fd < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(m_fd);
#endif
}

OpenablePath::~OpenablePath() {
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

} // namespace tellura
