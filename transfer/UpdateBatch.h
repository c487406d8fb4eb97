// "update.bat", left behind on Windows to delete the old program file once
// the old program has ended and released it, and then itself. Libraries the
// old program had loaded are held the same way. Each file is tried once a
// second, UpdateBatchMaximumTries times in all; once every file is gone the
// update's journal goes too, else it stays for the next start to finish.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr int UpdateBatchMaximumTries = 120;

// UTF-8 lines run under code page 65001, each ended by CR LF; files in
// appDir are named from the batch's own folder ("%~dp0"), so the batch works
// whatever the console's code page and wherever the folder lies.
QByteArray UpdateBatchBytes(const QString &appDir, const QStringList &paths);

// Writes appDir + "update.bat" (replacing one there) and returns its path.
// Throws OmbrolexError when it cannot be written.
QString WriteUpdateBatch(const QString &appDir, const QStringList &paths);

// Starts the batch file in a hidden console without waiting (Windows only;
// elsewhere it does nothing and returns false).
bool StartUpdateBatch(const QString &batchPath);
