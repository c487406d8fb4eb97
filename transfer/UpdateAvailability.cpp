/*
 * Chooses the online-update refusal text. It is empty when the build allows updating and
 * UserDataDir is empty; otherwise it is one of two notices.
 */
#include "UpdateAvailability.h"

#include "AppPaths.h"

#include "OmbrolexBuildConfig.h"

#include <QDir>

QString OnlineUpdateRefusal(const TAppPaths &paths)
{
    // Uses the build setting fixed at compile time.
    return OnlineUpdateRefusal(paths, BuildConfig::OnlineUpdate);
}

QString OnlineUpdateRefusal(const TAppPaths &paths, bool builtWithOnlineUpdate)
{
    if (!builtWithOnlineUpdate)
        return QStringLiteral("本程序由系统的软件包管理器安装和更新，不在线更新。请用软件包管理器检查更新（例如 sudo apt upgrade）。");
    if (!paths.UserDataDir.isEmpty())
        return QStringLiteral("程序文件夹 %1 不可写入，无法在线更新。请以能写入该文件夹的用户运行本程序后再检查更新。")
            .arg(QDir::toNativeSeparators(paths.AppDir));
    return {};
}
