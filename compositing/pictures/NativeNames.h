#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class QUrl;

namespace tellura {

/// File names on Linux are bytes, usually but not always UTF-8 (a name copied from an old disk or archive may be in
/// another encoding). Qt decodes every name as UTF-8 and turns the bytes that are not into U+FFFD, after which the
/// file cannot be found again. These functions keep such names whole: a byte that is not part of valid UTF-8 becomes
/// the lone surrogate U+DC00 + byte, which nativeFileName turns back into the same byte. Valid names are unchanged.

/// The name of a file from the file system's bytes.
QString fileNameFromNative(const QByteArray& bytes);

/// The bytes of a name made by fileNameFromNative (or any other name: UTF-8).
QByteArray nativeFileName(const QString& name);

/// The offset of the first byte of `bytes` that is not part of valid UTF-8 (overlong forms, surrogates and code points
/// above U+10FFFF are not), or -1 when every byte is.
qsizetype firstInvalidUtf8(const QByteArray& bytes);

/// True when `name` holds bytes that are not UTF-8 (see fileNameFromNative).
bool hasNativeBytes(const QString& name);

/// True when Windows opens a file of this name (one part of a path, with or without a suffix) as a device, in whatever
/// folder it is: CON, PRN, AUX, NUL, CONIN$, CONOUT$, and COM and LPT followed by a digit or by a superscript ¹, ² or
/// ³, in any letter case and with any blanks before the suffix ("nul.bmp", "Com² .txt"). Windows refuses such a name
/// for a file of its own, so no file the object tool wrote has one.
bool isWindowsDeviceName(QStringView name);

/// The program's command line with file names decoded as above (on Windows, Qt's own decoding, which is exact).
QStringList argumentsFromNative(int argc, char** argv);

/// The local file a dropped or pasted file: URL names, decoded as above; empty for other URLs.
QString localFileOf(const QUrl& url);

/// The path Qt opens for a user's path (see userFilePath in PictureFiles.h). A name whose bytes are not UTF-8 cannot
/// be given to Qt as a string; on Linux the file is opened by its bytes and reached through /proc/self/fd while this
/// object lives.
class OpenablePath {
public:
    explicit OpenablePath(const QString& path);
    ~OpenablePath();
    OpenablePath(const OpenablePath&) = delete;
    OpenablePath& operator=(const OpenablePath&) = delete;

    /// The path to hand to Qt; empty when the file could not be opened by its bytes.
    const QString& path() const { return m_path; }

    /// Why the file could not be opened by its bytes (an errno value), when path() is empty; 0 otherwise.
    int error() const { return m_error; }

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace tellura
