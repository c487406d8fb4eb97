#include "UpdateLock.h"

#include "OmbrolexError.h"
#include "UpdateJournal.h"

#include <QDir>

TUpdateLock::TUpdateLock(const QString &appDir) : m_lock(QDir(appDir).filePath(UpdateLockName))
{
    // A lock whose holder died is taken over (QLockFile checks the process).
    m_lock.setStaleLockTime(0);
    if (m_lock.tryLock(0))
        return;
    if (m_lock.error() == QLockFile::LockFailedError)
        throw OmbrolexError(QStringLiteral("另一个更新正在进行，请等它结束后再试"));
    throw OmbrolexError(QStringLiteral("程序文件夹中无法建立更新锁文件“update.lock”，更新没有进行"));
}
