// File names the program suggests, cut to what file systems take.
#pragma once

#include <QString>

// stem + suffix, the stem cut at the end by whole characters so that the name
// takes at most 255 bytes in UTF-8: the limit of Linux file systems, and
// within Windows' 255 UTF-16 units. A formula's long title would otherwise
// make the save fail with "File name too long".
QString FitFileName(const QString &stem, const QString &suffix);
