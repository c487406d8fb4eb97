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

// relativePath: "/" or "\" between folders, as in a file list. Names are
// compared as Windows resolves them: letter case aside, trailing dots and
// spaces dropped. The update's journal and record count too: no package
// may write them.
bool IsUserOwnFile(const QString &relativePath);

// Whether a part of the path has the form of a Windows 8.3 short name
// ("OPTION~1.INI"), which on Windows may name another file; no package
// carries one.
bool IsShortFileNameForm(const QString &relativePath);

// Whether the path lies in the picture folder "res/".
bool IsPicturePath(const QString &relativePath);
