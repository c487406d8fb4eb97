#include "data/TemporaryDatabase.h"

#include "data/OmbrolexError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

TTemporaryDatabase::~TTemporaryDatabase()
{
    remove();
}

QString TTemporaryDatabase::extract(const QString &resourcePath)
{
    QFile resource(resourcePath);
    if (!resource.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("%1: %2").arg(resourcePath, resource.errorString()));

    // QTemporaryFile creates the file with owner-only permissions.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        throw OmbrolexError(QStringLiteral("无法创建临时文件：%1").arg(file.errorString()));
    m_path = QFileInfo(file.fileName()).absoluteFilePath();
    if (file.write(resource.readAll()) < 0 || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        remove();
        throw OmbrolexError(QStringLiteral("无法写入临时文件：%1").arg(reason));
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
