// "update.bat", left behind on Windows to delete the old program file once
// the old program has ended and released it, and then itself.
#pragma once

#include <QByteArray>
#include <QString>

// The five lines in GBK, each ended by CR LF; programPath is written with
// backslashes.
QByteArray UpdateBatchBytes(const QString &programPath);

// Writes appDir + "update.bat" (replacing one there) and returns its path.
// Throws OmbrolexError when it cannot be written.
QString WriteUpdateBatch(const QString &appDir, const QString &programPath);

// Starts the batch file in a hidden console without waiting (Windows only;
// elsewhere it does nothing and returns false).
bool StartUpdateBatch(const QString &batchPath);
