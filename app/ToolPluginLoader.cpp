#include "ToolPluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace {

QString &FolderSetting()
{
    static QString folder;
    return folder;
}

} // namespace

QString TToolPluginLoader::folder()
{
    return FolderSetting().isEmpty() ? QCoreApplication::applicationDirPath() : FolderSetting();
}

void TToolPluginLoader::setFolder(const QString &folder)
{
    FolderSetting() = folder;
}

QObject *TToolPluginLoader::instance(const QString &fileName)
{
    // Loaded once and kept: its windows and their code live as long as the
    // program. The loader finds the platform's suffix itself.
    QPluginLoader loader(QDir(folder()).filePath(fileName));
    QObject *plugin = loader.instance();
    if (!plugin)
        throw OmbrolexError(missingText(fileName, loader.errorString()));
    return plugin;
}

QString TToolPluginLoader::missingText(const QString &fileName, const QString &reason)
{
    return QStringLiteral("缺少或无法载入程序文件 %1（%2），请重新安装本程序。").arg(fileName, reason);
}
