#pragma once

// What the tests may ask of the system they run on, the same way on Linux and Windows.

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tellura::testing {

/// Whether taking away a file's or folder's permission bits keeps this process out of it. Root passes every check,
/// and on Windows the bits only toggle a file's read-only attribute.
inline bool permissionsRestrictUs() {
#ifdef Q_OS_UNIX
    return geteuid() != 0;
#else
    return false;
#endif
}

/// While it lives, no file this process writes grows past a given size: every write beyond fails, as on a disk that
/// fills up halfway through a file. Only where the system can limit file sizes (supported()). SIGXFSZ keeps its
/// action: the code under test must not let it end the process.
class FileSizeLimit {
public:
    static bool supported() {
#ifdef Q_OS_UNIX
        return true;
#else
        return false;
#endif
    }

    explicit FileSizeLimit(qint64 bytes) {
#ifdef Q_OS_UNIX
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
#else
        Q_UNUSED(bytes);
#endif
    }
    ~FileSizeLimit() {
#ifdef Q_OS_UNIX
        setrlimit(RLIMIT_FSIZE, &m_saved);
#endif
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
#ifdef Q_OS_UNIX
    rlimit m_saved{};
#endif
};

} // namespace tellura::testing
