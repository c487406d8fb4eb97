// The picture folder "res", seeded once from the folder "update/res" that an
// installation or update leaves beside the program. The picture folder lies
// where TAppPaths puts it: beside the program, or in the per-user data folder
// when the program folder is read-only (then "update" stays where it is, for
// every user of the machine).
#pragma once

#include <QString>

struct TAppPaths;

namespace PictureFolder {

// When paths.PictureDir does not exist: create it, copy AppDir "update/res"
// into it, then delete AppDir "update". Stops silently at the first failure.
void seed(const TAppPaths &paths);
// The same for the paths of a program in appDir.
void seed(const QString &appDir);

} // namespace PictureFolder
