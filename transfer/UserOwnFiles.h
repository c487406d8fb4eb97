// The files of the program folder that belong to the user, not to a version
// of the program: the custom formula file and the settings file (with the
// last-used state in it). No update package may carry them, the installer
// never writes or deletes them, and the publisher tool refuses to pack them.
//
// Pictures in "res/" are the user's too once the user added or changed them;
// which ones those are only the program folder can tell (see
// TInstalledFiles), so they are decided at installation time.
#pragma once

#include <QString>

// relativePath: "/" or "\" between folders, as in a file list.
bool IsUserOwnFile(const QString &relativePath);

// Whether the path lies in the picture folder "res/".
bool IsPicturePath(const QString &relativePath);
