// Replacing a file so that it is never half-written: a temporary file beside the target, every step of the write
// checked, and a rename over the target at the very end. QSaveFile does the same but does not report a failing
// fsync or close, which is where a full network share or a failing disk says so.

#include "FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tellura::detail {

namespace {

/// True when the test's fault says this step fails; then `code` is the error to report.
bool injected(const std::optional<ReplaceFault>& failure, ReplaceStep step, int& code) {
    if (!failure || failure->step != step)
        return false;
    code = failure->code;
    return true;
}

ReplaceFailure failureAt(ReplaceStep step, int code) {
    return ReplaceFailure{step, code, qt_error_string(code)};
}

/// A name for the temporary file beside `target`, hidden on POSIX systems so that a file manager showing the folder
/// does not flash it.
QString temporaryName(const QString& target) {
    const QFileInfo info(target);
    const quint64 random = QRandomGenerator::global()->generate64();
    return info.dir().filePath(QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(random, 16, 16, QLatin1Char('0')));
}

constexpr int kNameAttempts = 64;

} // namespace

PendingFile::~PendingFile() {
    discard();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : m_target(std::move(other.m_target))
    , m_temporary(std::exchange(other.m_temporary, QString())) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        discard();
        m_target = std::move(other.m_target);
        m_temporary = std::exchange(other.m_temporary, QString());
    }
    return *this;
}

std::optional<ReplaceFailure> replaceFile(const QString& target, const QByteArray& bytes,
                                          std::optional<unsigned> keepPermissions, std::optional<ReplaceFault> fault) {
    PendingFile pending;
    if (std::optional<ReplaceFailure> failure = writeBeside(target, bytes, keepPermissions, fault, pending))
        return failure;
    if (std::optional<ReplaceFailure> failure = pending.commit(fault))
        return failure;
    syncFolder(QFileInfo(target).absolutePath());
    return std::nullopt;
}

#if defined(Q_OS_WIN)

void PendingFile::discard() {
    if (!m_temporary.isEmpty())
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_temporary.utf16()));
    m_temporary.clear();
}

std::optional<ReplaceFailure> writeBeside(const QString& target, const QByteArray& bytes,
                                          std::optional<unsigned> /*keepPermissions: Windows files carry ACLs*/,
                                          std::optional<ReplaceFault> failure, PendingFile& pending) {
    int code = 0;
    QString temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kNameAttempts && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = QDir::toNativeSeparators(temporaryName(target));
        handle = CreateFileW(reinterpret_cast<const wchar_t*>(temporary.utf16()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return failureAt(ReplaceStep::Create, int(GetLastError()));
    }
    if (handle == INVALID_HANDLE_VALUE)
        return failureAt(ReplaceStep::Create, int(ERROR_FILE_EXISTS));
    const auto abandon = [&](ReplaceStep step, int error) {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        DeleteFileW(reinterpret_cast<const wchar_t*>(temporary.utf16()));
        return failureAt(step, error);
    };
    if (injected(failure, ReplaceStep::Create, code))
        return abandon(ReplaceStep::Create, code);

    qint64 written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = DWORD(std::min<qint64>(bytes.size() - written, 1 << 30));
        DWORD step = 0;
        if (!WriteFile(handle, bytes.constData() + written, chunk, &step, nullptr))
            return abandon(ReplaceStep::Write, int(GetLastError()));
        if (step == 0)
            return abandon(ReplaceStep::Write, int(ERROR_WRITE_FAULT));
        written += step;
    }
    if (injected(failure, ReplaceStep::Write, code))
        return abandon(ReplaceStep::Write, code);
    if (!FlushFileBuffers(handle))
        return abandon(ReplaceStep::Flush, int(GetLastError()));
    if (injected(failure, ReplaceStep::Flush, code))
        return abandon(ReplaceStep::Flush, code);
    const BOOL closed = CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    if (!closed)
        return abandon(ReplaceStep::Close, int(GetLastError()));
    if (injected(failure, ReplaceStep::Close, code))
        return abandon(ReplaceStep::Close, code);

    pending = PendingFile();
    pending.m_target = target;
    pending.m_temporary = temporary;
    return std::nullopt;
}

namespace {

/// Puts `temporary` in the place of `target` in one step: 0, or the system's error code.
int moveOver(const QString& temporary, const QString& target) {
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(temporary.utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(target).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return int(GetLastError());
}

/// Puts `from` at `to` in one step when nothing is at `to`: 0, or the system's error code.
int moveAsNew(const QString& from, const QString& to) {
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()), MOVEFILE_WRITE_THROUGH))
        return 0;
    return int(GetLastError());
}

bool isNameTaken(int code) {
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
}

} // namespace

void syncFolder(const QString&) {
    // MOVEFILE_WRITE_THROUGH has put each rename on the disk already.
}

#else

namespace {

/// Writing past a file-size limit (ulimit -f) raises SIGXFSZ, whose default action ends the program without a word.
/// Ignored, the write fails with EFBIG instead and the save says so. A handler someone else installed stays.
void ignoreFileSizeSignal() {
    static std::atomic<bool> done{false};
    if (done.exchange(true))
        return;
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

} // namespace

void PendingFile::discard() {
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

std::optional<ReplaceFailure> writeBeside(const QString& target, const QByteArray& bytes,
                                          std::optional<unsigned> keepPermissions, std::optional<ReplaceFault> failure,
                                          PendingFile& pending) {
    ignoreFileSizeSignal();
    int code = 0;

    // Until it gets the old file's permissions, the new file is private; a file of a new name gets 0666 less the
    // umask, as any program's new file does.
    const mode_t createMode = keepPermissions ? 0600 : 0666;
    QString temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary = temporaryName(target);
        fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            return failureAt(ReplaceStep::Create, errno);
    }
    if (fd < 0)
        return failureAt(ReplaceStep::Create, EEXIST);
    const auto abandon = [&](ReplaceStep step, int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(QFile::encodeName(temporary).constData());
        return failureAt(step, error);
    };
    if (injected(failure, ReplaceStep::Create, code))
        return abandon(ReplaceStep::Create, code);
    // Best effort: some file systems (FAT on a memory stick) have no permission bits to keep.
    if (keepPermissions)
        ::fchmod(fd, mode_t(*keepPermissions & 0777));

    qint64 written = 0;
    while (written < bytes.size()) { // a write may stop short; the next one then tells why
        const ssize_t step = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return abandon(ReplaceStep::Write, errno);
        if (step == 0)
            return abandon(ReplaceStep::Write, EIO);
        written += step;
    }
    if (injected(failure, ReplaceStep::Write, code))
        return abandon(ReplaceStep::Write, code);

    // A file system that cannot flush (EINVAL) has nothing of ours held back.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return abandon(ReplaceStep::Flush, errno);
    if (injected(failure, ReplaceStep::Flush, code))
        return abandon(ReplaceStep::Flush, code);

    // close() frees the descriptor even when it reports an error, so it is never called twice; EINTR says nothing
    // about the data, which fsync has already put on the disk.
    const int closed = ::close(fd);
    const int closeError = errno;
    fd = -1;
    if (closed != 0 && closeError != EINTR)
        return abandon(ReplaceStep::Close, closeError);
    if (injected(failure, ReplaceStep::Close, code))
        return abandon(ReplaceStep::Close, code);

    pending = PendingFile();
    pending.m_target = target;
    pending.m_temporary = temporary;
    return std::nullopt;
}

namespace {

/// Puts `temporary` in the place of `target` in one step: 0, or the system's error code.
int moveOver(const QString& temporary, const QString& target) {
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0 ? 0 : errno;
}

/// Puts `from` at `to` in one step when nothing is at `to`: 0, or the system's error code.
int moveAsNew(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Some file systems (and older kernels) do not know the flag; the ways below do the same.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
#endif
    // A hard link is made only where no entry of its name is, a link to nothing included.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // A file system without hard links (FAT on a memory stick): the name is looked at, then taken.
    struct stat there {};
    if (::lstat(target.constData(), &there) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

bool isNameTaken(int code) {
    return code == EEXIST;
}

} // namespace

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#endif

bool ReplaceFailure::nameTaken() const {
    return step == ReplaceStep::Replace && isNameTaken(code);
}

std::optional<ReplaceFailure> moveWithoutReplacing(const QString& from, const QString& to) {
    if (const int code = moveAsNew(from, to); code != 0)
        return failureAt(ReplaceStep::Replace, code);
    return std::nullopt;
}

std::optional<ReplaceFailure> PendingFile::commitAsNew(std::optional<ReplaceFault> failure) {
    int code = 0;
    const bool failed = injected(failure, ReplaceStep::Replace, code) || (code = moveAsNew(m_temporary, m_target)) != 0;
    if (failed) {
        discard();
        return failureAt(ReplaceStep::Replace, code);
    }
    m_temporary.clear();
    return std::nullopt;
}

std::optional<ReplaceFailure> writeNewFile(const QString& target, const QByteArray& bytes,
                                           std::optional<ReplaceFault> fault) {
    PendingFile pending;
    if (std::optional<ReplaceFailure> failure = writeBeside(target, bytes, std::nullopt, fault, pending))
        return failure;
    if (std::optional<ReplaceFailure> failure = pending.commitAsNew(fault))
        return failure;
    syncFolder(QFileInfo(target).absolutePath());
    return std::nullopt;
}

std::optional<ReplaceFailure> PendingFile::commit(std::optional<ReplaceFault> failure) {
    int code = 0;
    const bool failed = injected(failure, ReplaceStep::Replace, code) || (code = moveOver(m_temporary, m_target)) != 0;
    if (failed) {
        discard();
        return failureAt(ReplaceStep::Replace, code);
    }
    m_temporary.clear();
    return std::nullopt;
}

} // namespace tellura::detail
