/*
 * Holds an update package open with C stdio, computes its SHA-256 from that same handle, and can
 * pass the handle on. The destructor closes it unless release took it first.
 */
#include "OpenPackageFile.h"

#include "FileErrorText.h"
#include "OmbrolexError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>

TOpenPackageFile::TOpenPackageFile(const QString &path) : m_path(path)
{
#ifdef Q_OS_WIN
    // _wfopen takes the UTF-16 path, so non-ASCII paths open on Windows.
    m_file = _wfopen(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), L"rb");
#else
    m_file = std::fopen(QFile::encodeName(path).constData(), "rb");
#endif
    if (!m_file)
        throw OmbrolexError(QStringLiteral("更新包“%1”无法打开：%2")
                                .arg(QDir::toNativeSeparators(path), FileErrorText::fromErrno(errno)));
}

TOpenPackageFile::~TOpenPackageFile()
{
    if (m_file)
        std::fclose(m_file);
}

QByteArray TOpenPackageFile::sha256Hex()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::rewind(m_file);
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
        hash.addData(QByteArrayView(buffer, qsizetype(got)));
    // ferror and errno are read before rewind, which clears the error indicator.
    const bool failed = std::ferror(m_file);
    const int reason = errno;
    std::rewind(m_file);
    if (failed)
        throw OmbrolexError(QStringLiteral("更新包“%1”无法读取：%2")
                                .arg(QDir::toNativeSeparators(m_path), FileErrorText::fromErrno(reason)));
    return hash.result().toHex();
}

std::FILE *TOpenPackageFile::release()
{
    // Nulling m_file keeps the destructor from closing a handle now owned elsewhere.
    return std::exchange(m_file, nullptr);
}
