// Writing a picture file so that a full disk or a missing folder fails
// loudly instead of leaving a truncated picture behind.
#pragma once

#include <QImage>
#include <QString>

// Saves as PNG; a failure raises OmbrolexError naming the file.
void SavePngPicture(const QImage &image, const QString &path);
