/*
 * Creates a QTemporaryDir under the base folder and exposes its path with a trailing slash. remove
 * reports a failure; otherwise the QTemporaryDir destructor removes the folder.
 */
#include "ShareFolder.h"

#include "OmbrolexError.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString folderTemplate(const QString &baseFolder)
{
    const QFileInfo base(baseFolder);
    // The canonical path resolves links but is empty for a folder that does not exist, in which
    // case the absolute path is used.
    const QString longForm = base.canonicalFilePath().isEmpty() ? base.absoluteFilePath() : base.canonicalFilePath();
    return QDir(longForm).filePath(QStringLiteral("formula_share-XXXXXX"));
}

} // namespace

TShareFolder::TShareFolder(const QString &baseFolder) : m_folder(folderTemplate(baseFolder))
{
    if (!m_folder.isValid())
        throw OmbrolexError(QStringLiteral("无法创建分享用的临时文件夹（%1）：%2")
                                .arg(QDir::toNativeSeparators(baseFolder), m_folder.errorString()));
    m_path = m_folder.path() + u'/';
}

void TShareFolder::remove()
{
    if (!m_folder.remove())
        throw OmbrolexError(QStringLiteral("分享用的临时文件夹“%1”无法删除").arg(QDir::toNativeSeparators(m_path)));
}
