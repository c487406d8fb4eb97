// The picture folder "res" beside the program, seeded once from the folder
// "update/res" that an installation or update leaves behind.
#pragma once

#include <QString>

namespace PictureFolder {

// When appDir holds no "res": create it, copy "update/res" into it, then
// delete "update". Stops silently at the first failure.
void seed(const QString &appDir);

} // namespace PictureFolder
