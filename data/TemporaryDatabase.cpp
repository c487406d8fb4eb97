#include "TemporaryDatabase.h"

#include "FileErrorText.h"
#include "FileWriting.h"
#include "OmbrolexError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// The folder the system names for temporary files. Qt gives an empty path
// for a folder that does not exist, and a file pattern built on that would
// land in the root folder.
QString temporaryFolder()
{
    const QString folder = QDir::tempPath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
#ifdef Q_OS_WIN
    const QString named = qEnvironmentVariable("TMP", qEnvironmentVariable("TEMP"));
#else
    const QString named = qEnvironmentVariable("TMPDIR");
#endif
    throw OmbrolexError(QStringLiteral("临时文件夹“%1”不存在，无法存放公式数据库。请检查临时文件夹的设置后重新启动程序。")
                            .arg(QDir::toNativeSeparators(named.isEmpty() ? folder : named)));
}

// Unbuffered, so that the write that meets a full disk is the one that fails
// and carries the system's reason.
class UnbufferedTemporaryFile : public QTemporaryFile
{
public:
    using QTemporaryFile::QTemporaryFile;
    bool openUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

} // namespace

TTemporaryDatabase::~TTemporaryDatabase()
{
    remove();
}

QString TTemporaryDatabase::extract(const QString &resourcePath)
{
    QFile resource(resourcePath);
    if (!resource.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("%1: %2").arg(resourcePath, FileErrorText::fromSystemText(resource.errorString())));
    const QByteArray bytes = resource.readAll();

    const QString folder = temporaryFolder();
    const QString shownFolder = QDir::toNativeSeparators(folder);
    // QTemporaryFile creates the file with owner-only permissions.
    UnbufferedTemporaryFile file(folder + QStringLiteral("/tmpXXXXXX"));
    file.setAutoRemove(false);
    if (!file.openUnbuffered())
        throw OmbrolexError(QStringLiteral("无法在临时文件夹“%1”中创建公式数据库文件：%2")
                                .arg(shownFolder, FileErrorText::fromSystemText(file.errorString())));
    m_path = QFileInfo(file.fileName()).absoluteFilePath();
    // A copy cut short by a full disk would open as a damaged database.
    if (!FileWriting::writeAll(file, bytes)) {
        const QString reason = FileErrorText::fromSystemText(file.errorString());
        file.close();
        remove();
        throw OmbrolexError(QStringLiteral("无法把公式数据库写入临时文件夹“%1”：%2。请检查该文件夹（是否已满、能否写入）后重新启动程序。")
                                .arg(shownFolder, reason));
    }
    file.close();
    return m_path;
}

bool TTemporaryDatabase::remove()
{
    if (m_path.isEmpty())
        return true;
    if (QFile::exists(m_path) && !QFile::remove(m_path))
        return false;
    m_path.clear();
    return true;
}
