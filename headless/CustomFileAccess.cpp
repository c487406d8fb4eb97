/*
 * Checks the custom formula file before the core reads it; any refusal throws TCalcFailure with
 * WrongInput. On Unix the check stats the name's native bytes, and elsewhere QFileInfo checks the
 * shown text. The core path starts as the shown text. On Linux, when that text does not encode
 * back to the given bytes, the file is opened by those bytes and the core path becomes a /proc
 * descriptor path; the descriptor stays open until the destructor runs. shownMessage turns that
 * path back into the user's name.
 */
#include "CustomFileAccess.h"

#include "CalcExit.h"
#include "FileErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void Refuse(const QString &message)
{
    throw TCalcFailure{CalcExit::WrongInput, message};
}

} // namespace

TCustomFileAccess::TCustomFileAccess(const TPathArgument &file)
    : m_corePath(file.shown), m_shownPath(QDir::toNativeSeparators(file.shown))
{
#ifdef Q_OS_UNIX
    struct stat status = {};
    if (::stat(file.native.constData(), &status) != 0) {
        // A missing file or a missing directory on the way counts as not found; any other errno is
        // named by its text.
        if (errno == ENOENT || errno == ENOTDIR)
            Refuse(QStringLiteral("找不到自定义公式文件：%1").arg(m_shownPath));
        Refuse(QStringLiteral("无法访问自定义公式文件“%1”：%2").arg(m_shownPath, FileErrorText::fromErrno(errno)));
    }
    if (S_ISDIR(status.st_mode))
        Refuse(QStringLiteral("自定义公式文件“%1”是文件夹，不是文件。").arg(m_shownPath));
    if (!S_ISREG(status.st_mode))
        Refuse(QStringLiteral("自定义公式文件“%1”不是普通文件。").arg(m_shownPath));
    // The shown text reproduces the bytes, so the core can open the file by its name and no
    // descriptor is needed.
    if (QFile::encodeName(file.shown) == file.native)
        return;
#ifdef Q_OS_LINUX
    // The core opens files by text, which cannot hold these bytes; reopening
    // the descriptor through /proc reads the same file from its start.
    m_descriptor = ::open(file.native.constData(), O_RDONLY | O_CLOEXEC);
    if (m_descriptor < 0)
        Refuse(QStringLiteral("无法读取自定义公式文件“%1”：%2").arg(m_shownPath, FileErrorText::fromErrno(errno)));
    // The path stays valid only while m_descriptor is open, which is the object's lifetime.
    m_corePath = QStringLiteral("/proc/self/fd/%1").arg(m_descriptor);
#endif
#else
    const QFileInfo info(file.shown);
    if (!info.exists())
        Refuse(QStringLiteral("找不到自定义公式文件：%1").arg(m_shownPath));
    if (info.isDir())
        Refuse(QStringLiteral("自定义公式文件“%1”是文件夹，不是文件。").arg(m_shownPath));
    if (!info.isFile())
        Refuse(QStringLiteral("自定义公式文件“%1”不是普通文件。").arg(m_shownPath));
#endif
}

TCustomFileAccess::~TCustomFileAccess()
{
#ifdef Q_OS_UNIX
    if (m_descriptor >= 0)
        ::close(m_descriptor);
#endif
}

QString TCustomFileAccess::shownMessage(QString message) const
{
    // Compared with native separators on both sides, since m_shownPath already has them; for
    // example "/proc/self/fd/5" in a core message becomes the name the user gave.
    const QString core = QDir::toNativeSeparators(m_corePath);
    if (core != m_shownPath)
        message.replace(core, m_shownPath);
    return message;
}
