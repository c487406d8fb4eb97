/*
 * Works out where the program's files live. standard() passes the running program's folder and the
 * platform's base folders to the three-argument under(), which builds every path from them.
 * isWritableFolder tests whether the program folder takes a new file, and that decides whether
 * UserDataDir is filled in. createOptionsFolder makes the folders those paths need.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QString CompanyFolder = QStringLiteral("nubexora/Hyetora/");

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
    return under(appDir, settingsBaseDir, userDataBaseDir());
}

TAppPaths TAppPaths::under(const QString &appDir, const QString &settingsBaseDir, const QString &userDataBaseDir)
{
    TAppPaths paths;
    // Paths are turned to forward slashes and given a trailing separator so plain concatenation
    // works: "C:\Prog" becomes "C:/Prog/".
    paths.AppDir = withSeparator(QDir::fromNativeSeparators(appDir));
    paths.OptionsIniPath = withSeparator(QDir::fromNativeSeparators(settingsBaseDir)) + CompanyFolder
                           + QStringLiteral("options.ini");
    // UserDataDir stays empty while the program folder can be written. The next line then falls
    // back to AppDir.
    if (!isWritableFolder(paths.AppDir))
        paths.UserDataDir = withSeparator(QDir::fromNativeSeparators(userDataBaseDir)) + CompanyFolder;
    const QString userFolder = paths.UserDataDir.isEmpty() ? paths.AppDir : paths.UserDataDir;
    paths.CustomFormulaPath = userFolder + QStringLiteral("自定义暴雨强度公式.txt");
    paths.PictureDir = userFolder + QStringLiteral("res/");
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

QString TAppPaths::userDataBaseDir()
{
#ifdef Q_OS_WIN
    // Roaming, beside the settings, as AppDataLocation is there.
    return qEnvironmentVariable("APPDATA");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

bool TAppPaths::isWritableFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // QTemporaryFile fills in the XXXXXX with a unique suffix and removes the probe when it goes
    // out of scope.
    QTemporaryFile probe(withSeparator(folder) + QStringLiteral(".write-probe-XXXXXX"));
    return probe.open();
}

bool TAppPaths::createOptionsFolder() const
{
    if (!QDir().mkpath(QFileInfo(OptionsIniPath).absolutePath()))
        return false;
    // An empty UserDataDir means the user's files live in AppDir, so there is nothing more to
    // create.
    return UserDataDir.isEmpty() || QDir().mkpath(UserDataDir);
}
