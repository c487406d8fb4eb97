// The journal of an update's swap, so that a program folder left half
// swapped (the process killed, the power gone) is made wholly new or wholly
// old at the next start.
//
// Before its first rename the installation writes "update-journal.txt" into
// the program folder: every file it puts in place with the SHA-256 of the new
// bytes (whether an old file stood there), every file it sets aside for good,
// and every folder it made. Once all files are in place it marks the journal
// installed, and removes it when the set-aside files are gone. Starting, the
// program (and the Windows batch file, for what it can) calls repair():
//
//   - a journal still swapping is finished when every new file is there,
//     in place or staged beside it ("<file>.ombrolex-new") with the bytes
//     the journal names; otherwise every old file goes back and every new
//     one goes;
//   - an installed journal only has its set-aside files removed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString UpdateStagedSuffix = QStringLiteral(".ombrolex-new");
inline const QString UpdateSetAsideSuffix = QStringLiteral(".ombrolex-old");
inline const QString UpdateJournalName = QStringLiteral("update-journal.txt");
// Held (QLockFile) by the update running in the folder, if any.
inline const QString UpdateLockName = QStringLiteral("update.lock");

class TUpdateJournal
{
public:
    struct Entry
    {
        enum class Kind { Replace, Add, Remove };
        Kind kind = Kind::Replace;
        QString path;        // relative, "/"-separated
        QByteArray sha256Hex; // the new bytes; empty for Remove
    };

    enum class Repair { NothingToDo, Completed, RolledBack, Failed };

    // Empty on success, else the system's reason.
    static QString write(const QString &appDir, const QList<Entry> &entries, const QStringList &createdFolders);
    static QString markInstalled(const QString &appDir);
    static void remove(const QString &appDir);

    // Nothing is done while another process's update holds the lock; a lock
    // left by a killed one is taken over and removed.
    static Repair repair(const QString &appDir);
    // What the user is told after a repair; empty when nothing was done.
    static QString repairMessage(Repair repair);

    // Renames, replacing what is at to; empty on success, else the reason.
    static QString rename(const QString &from, const QString &to);
    // The set-aside file back at target; when it is still a second name of
    // the file at target (the new one never arrived) it merely goes.
    static bool putBack(const QString &aside, const QString &target);
};
