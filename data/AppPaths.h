// Where the program's files live.
//
// AppDir is the program's own folder (ending with a separator). The user's
// own files - the custom formula file and the picture folder "res" - lie
// beside the program while that folder can be written (a portable copy, or an
// existing user's files where they have always been). When it cannot (an
// installed package, a program under Program Files) they move to the per-user
// data folder, nubexora/Hyetora/ under $XDG_DATA_HOME (~/.local/share by
// default) or %APPDATA% on Windows: QStandardPaths::AppDataLocation of that
// organisation and name, whatever name the process itself carries. Whether
// the folder can be written is decided by writing to it, since permission
// bits do not tell (root writes anyway; a read-only mount refuses anyway).
//
// The settings file lies in the user's roaming application-data folder:
// %APPDATA% on Windows, $XDG_CONFIG_HOME or ~/.config elsewhere, then
// nubexora/Hyetora/options.ini.
#pragma once

#include <QString>

struct TAppPaths
{
    QString AppDir;
    QString OptionsIniPath;
    QString CustomFormulaPath;
    // The picture folder "res", ending with a separator.
    QString PictureDir;
    // Where the user's files go instead of AppDir; empty while AppDir is
    // written to.
    QString UserDataDir;

    // The paths of the running program.
    static TAppPaths standard();
    // The same layout below a given program folder, settings base folder and
    // per-user data base folder (the standard one when not given).
    static TAppPaths under(const QString &appDir, const QString &settingsBaseDir);
    static TAppPaths under(const QString &appDir, const QString &settingsBaseDir, const QString &userDataBaseDir);

    static QString settingsBaseDir();
    static QString userDataBaseDir();
    // Whether a file can be created in the folder, found by creating one.
    static bool isWritableFolder(const QString &folder);

    // Creates the folder of OptionsIniPath and, when the user's files live
    // there, UserDataDir, each with any missing parents.
    bool createOptionsFolder() const;
};
