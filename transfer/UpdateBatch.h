// "update.bat", left behind on Windows to delete the old program file once
// the old program has ended and released it, and then itself. Libraries the
// old program had loaded are held the same way; each further file gets the
// same three lines with its own label.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines in GBK, each ended by CR LF, the paths written with backslashes;
// for the program file alone, the five lines "@echo on", ":try", del, if
// exist … goto try, "del %0".
QByteArray UpdateBatchBytes(const QStringList &paths);

// Writes appDir + "update.bat" (replacing one there) and returns its path.
// Throws OmbrolexError when it cannot be written.
QString WriteUpdateBatch(const QString &appDir, const QStringList &paths);

// Starts the batch file in a hidden console without waiting (Windows only;
// elsewhere it does nothing and returns false).
bool StartUpdateBatch(const QString &batchPath);
