// A full disk, for one scope: the process may not write files past the given
// size (RLIMIT_FSIZE), and a write beyond it fails with "File too large"
// instead of killing the process. Write no test output while it holds: the
// test log may be a file too.
#pragma once

#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <cstdint>

// Windows limits no process to a file size, so these tests cannot fill the
// disk there: they skip themselves with this before touching anything.
#define SKIP_WITHOUT_FILE_SIZE_LIMIT() \
    QSKIP("Windows has no per-process file size limit (RLIMIT_FSIZE) to make the disk full with")

using rlim_t = std::uint64_t;
inline constexpr rlim_t RLIM_INFINITY = ~rlim_t(0);

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t) {}
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
};
#else
#include <sys/resource.h>

#include <csignal>

#define SKIP_WITHOUT_FILE_SIZE_LIMIT() \
    do {                               \
    } while (false)

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
};
#endif

// The limits the full-disk tests run under, counted from the size of the file
// the save writes: "full" writes nothing, "4 KB" stops inside it, "one short"
// misses its last byte.
inline rlim_t FileSizeLimitFor(const QString &limit, qint64 newFileSize)
{
    if (limit == QLatin1String("full"))
        return 0;
    if (limit == QLatin1String("4 KB"))
        return 4096;
    return rlim_t(newFileSize - 1);
}
