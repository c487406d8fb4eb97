// Whether this copy of the program may update itself online. A build for a
// package manager (OMBROLEX_ONLINE_UPDATE off) leaves updates to the package
// manager, and a program folder the user cannot write would be left half
// replaced; in both cases the update command shows the refusal instead of
// starting a check.
#pragma once

#include <QString>

struct TAppPaths;

// Empty when the online update may run; otherwise the notice to show.
QString OnlineUpdateRefusal(const TAppPaths &paths);
// The same for a build with or without the online update.
QString OnlineUpdateRefusal(const TAppPaths &paths, bool builtWithOnlineUpdate);
