// Where the program's files live.
//
// AppDir is the program's own folder (ending with a separator); the custom
// formula file lies there. The settings file lies in the user's roaming
// application-data folder: %APPDATA% on Windows, $XDG_CONFIG_HOME or
// ~/.config elsewhere, then nubexora/Hyetora/options.ini.
#pragma once

#include <QString>

struct TAppPaths
{
    QString AppDir;
    QString OptionsIniPath;
    QString CustomFormulaPath;

    // The paths of the running program.
    static TAppPaths standard();
    // The same layout below a given program folder and settings base folder.
    static TAppPaths under(const QString &appDir, const QString &settingsBaseDir);

    static QString settingsBaseDir();
    // Creates the folder of OptionsIniPath with any missing parents.
    bool createOptionsFolder() const;
};
