#include "data/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

TAppPaths TAppPaths::standard()
{
    return under(QCoreApplication::applicationDirPath(), settingsBaseDir());
}

TAppPaths TAppPaths::under(const QString &appDir, const QString &settingsBaseDir)
{
    TAppPaths paths;
    paths.AppDir = withSeparator(QDir::fromNativeSeparators(appDir));
    paths.OptionsIniPath = withSeparator(QDir::fromNativeSeparators(settingsBaseDir))
                           + QStringLiteral("nubexora/Hyetora/options.ini");
    paths.CustomFormulaPath = paths.AppDir + QStringLiteral("自定义暴雨强度公式.txt");
    return paths;
}

QString TAppPaths::settingsBaseDir()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA");
#else
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
#endif
}

bool TAppPaths::createOptionsFolder() const
{
    return QDir().mkpath(QFileInfo(OptionsIniPath).absolutePath());
}
