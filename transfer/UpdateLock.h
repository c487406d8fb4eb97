// One update at a time per program folder: a lock file ("update.lock")
// beside the program, held while a package downloads and while one installs.
// A second update (another copy of the program, a second window) is told
// that one is running, before it touches the update folder, instead of
// deleting the first one's package under it.
#pragma once

#include <QLockFile>
#include <QString>

class TUpdateLock
{
public:
    // Throws OmbrolexError when another update holds the lock.
    explicit TUpdateLock(const QString &appDir);

private:
    QLockFile m_lock;
};
