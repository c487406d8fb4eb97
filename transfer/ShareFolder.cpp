#include "ShareFolder.h"

#include "OmbrolexError.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool removeFolder(const QString &path)
{
    QDir folder(path);
    return !folder.exists() || folder.removeRecursively();
}

} // namespace

QString TShareFolder::folderIn(const QString &baseFolder)
{
    const QFileInfo base(baseFolder);
    const QString longForm = base.canonicalFilePath().isEmpty() ? base.absoluteFilePath() : base.canonicalFilePath();
    return QDir(longForm).filePath(QStringLiteral("formula_share")) + u'/';
}

TShareFolder::TShareFolder(const QString &baseFolder) : m_path(folderIn(baseFolder))
{
    if (!removeFolder(m_path))
        throw OmbrolexError(QStringLiteral("无法清除上次分享留下的临时文件夹“%1”，请关闭正在使用其中文件的程序后重试")
                                .arg(QDir::toNativeSeparators(m_path)));
    if (!QDir().mkpath(m_path))
        throw OmbrolexError(QStringLiteral("无法创建分享用的临时文件夹“%1”").arg(QDir::toNativeSeparators(m_path)));
}

TShareFolder::~TShareFolder()
{
    if (!m_removed)
        removeFolder(m_path);
}

void TShareFolder::remove()
{
    m_removed = true;
    if (!removeFolder(m_path))
        throw OmbrolexError(QStringLiteral("分享用的临时文件夹“%1”无法删除").arg(QDir::toNativeSeparators(m_path)));
}
