/*
 * Keeps a text journal in the program folder of the file swaps an update makes, so that a later
 * start can either finish an interrupted swap or undo it. write records the entries in the
 * swapping state, and markInstalled rewrites them in the installed state. repair, holding the
 * update lock, reads the journal back and decides by SHA-256 digests whether every new file is
 * present. Old files are kept under UpdateSetAsideSuffix and new ones wait under
 * UpdateStagedSuffix. Every move goes through rename or putBack.
 */
#include "UpdateJournal.h"
#include "FilesystemPath.h"

#include "FileErrorText.h"
#include "FileWriting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The file's first line is this heading and the second is one of the two state lines; entry lines
// follow, one per line.
const QByteArray Heading = "ombrolex-update-journal";
const QByteArray Swapping = "state swapping";
const QByteArray Installed = "state installed";

// A journal lists a program's files; more is no journal of ours.
constexpr qint64 MaximumJournalBytes = 4 * 1024 * 1024;

QString journalPath(const QString &appDir)
{
    return QDir(appDir).filePath(UpdateJournalName);
}

// An unreadable or missing file gives an empty digest, which cannot equal a replace or add digest,
// since read demands 64 digits for those.
QByteArray sha256Hex(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// Only paths below the program folder; the journal is read before anything
// else could vouch for it.
bool isInside(const QString &path)
{
    // Rejects absolute paths, drive paths and backslashes; splitting then rejects empty, . and ..
    // parts, so "a//b" and "a/../b" fail while "res/a b.png" passes.
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u':') || path.contains(u'\\'))
        return false;
    const QStringList parts = path.split(u'/');
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString &part) { return part.isEmpty() || part == u"." || part == u".."; });
}

// valid stays false unless every line parsed, so one bad line discards the whole journal.
struct Journal
{
    bool valid = false;
    bool installed = false;
    QList<TUpdateJournal::Entry> entries;
    QStringList folders;
};

QByteArray text(bool installed, const QList<TUpdateJournal::Entry> &entries, const QStringList &folders)
{
    QByteArray bytes = Heading + '\n' + (installed ? Installed : Swapping) + '\n';
    for (const TUpdateJournal::Entry &entry : entries) {
        const char *kind = entry.kind == TUpdateJournal::Entry::Kind::Replace ? "replace"
                           : entry.kind == TUpdateJournal::Entry::Kind::Add   ? "add"
                                                                              : "remove";
        // Folders follow with "-" in the digest place, so they parse like entries.
        bytes += QByteArray(kind) + ' ' + (entry.sha256Hex.isEmpty() ? QByteArray("-") : entry.sha256Hex) + ' '
                 + entry.path.toUtf8() + '\n';
    }
    for (const QString &folder : folders)
        bytes += "folder - " + folder.toUtf8() + '\n';
    return bytes;
}

Journal read(const QString &appDir)
{
    Journal journal;
    QFile file(journalPath(appDir));
    // A journal that cannot be opened or is over the size limit reads as invalid.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaximumJournalBytes)
        return journal;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines[0] != Heading || (lines[1] != Swapping && lines[1] != Installed))
        return journal;
    journal.installed = lines[1] == Installed;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() < 3)
            return journal;
        // The path is everything after the first two fields and their two spaces, so spaces inside
        // it survive: in "add <64 digits> res/a b.png" it starts at 3 + 64 + 2 = 69.
        const QString path = QString::fromUtf8(lines[i].mid(fields[0].size() + fields[1].size() + 2));
        if (!isInside(path))
            return journal;
        const QByteArray digest = fields[1] == "-" ? QByteArray() : fields[1];
        if (fields[0] == "folder") {
            journal.folders << path;
            continue;
        }
        TUpdateJournal::Entry entry;
        entry.path = path;
        entry.sha256Hex = digest;
        if (fields[0] == "replace")
            entry.kind = TUpdateJournal::Entry::Kind::Replace;
        else if (fields[0] == "add")
            entry.kind = TUpdateJournal::Entry::Kind::Add;
        else if (fields[0] == "remove")
            entry.kind = TUpdateJournal::Entry::Kind::Remove;
        else
            return journal;
        // Replace and add entries need a full digest to be compared later; remove entries may
        // carry "-".
        if (entry.kind != TUpdateJournal::Entry::Kind::Remove && digest.size() != 64)
            return journal;
        journal.entries << entry;
    }
    journal.valid = true;
    return journal;
}

bool exists(const QString &path)
{
    std::error_code error;
    // symlink_status counts a link itself as present, even a dangling one; an error reads as
    // absent.
    return std::filesystem::exists(std::filesystem::symlink_status(FilesystemPath(path), error));
}

bool removeFile(const QString &path)
{
    return !exists(path) || QFile::remove(path);
}

// Removes every set-aside file; true when none is left.
bool removeSetAside(const QString &appDir, const Journal &journal)
{
    bool all = true;
    for (const TUpdateJournal::Entry &entry : journal.entries) {
        if (entry.kind != TUpdateJournal::Entry::Kind::Add)
            all = removeFile(QDir(appDir).filePath(entry.path) + UpdateSetAsideSuffix) && all;
    }
    return all;
}

// Completes the swap in journal order. A failed rename stops it at once and returns false, so
// repair keeps the journal for another try.
bool finishSwap(const QString &appDir, const Journal &journal)
{
    const QDir dir(appDir);
    for (const TUpdateJournal::Entry &entry : journal.entries) {
        const QString target = dir.filePath(entry.path);
        if (entry.kind == TUpdateJournal::Entry::Kind::Remove) {
            if (exists(target) && !TUpdateJournal::rename(target, target + UpdateSetAsideSuffix).isEmpty())
                return false;
            continue;
        }
        // A target that already holds the new digest was swapped before the interruption; only a
        // leftover staged copy is removed.
        if (sha256Hex(target) == entry.sha256Hex) {
            removeFile(target + UpdateStagedSuffix);
            continue;
        }
        // The old file is set aside before the staged one takes its name, so rollBack can still
        // restore it.
        if (exists(target) && !TUpdateJournal::rename(target, target + UpdateSetAsideSuffix).isEmpty())
            return false;
        if (!TUpdateJournal::rename(target + UpdateStagedSuffix, target).isEmpty())
            return false;
    }
    return removeSetAside(appDir, journal);
}

// Undoes the entries in reverse order and keeps going past failures; returns false when any step
// failed.
bool rollBack(const QString &appDir, const Journal &journal)
{
    const QDir dir(appDir);
    bool all = true;
    for (auto it = journal.entries.crbegin(); it != journal.entries.crend(); ++it) {
        const QString target = dir.filePath(it->path);
        const QString aside = target + UpdateSetAsideSuffix;
        switch (it->kind) {
        case TUpdateJournal::Entry::Kind::Replace:
            if (exists(aside))
                all = TUpdateJournal::putBack(aside, target) && all;
            break;
        case TUpdateJournal::Entry::Kind::Add:
            // An added file is deleted only when it is the new one, so a file of the same name
            // with other content stays.
            if (sha256Hex(target) == it->sha256Hex)
                all = removeFile(target) && all;
            break;
        case TUpdateJournal::Entry::Kind::Remove:
            // The set-aside file returns only to a free name; whatever now occupies the target is
            // kept.
            if (exists(aside) && !exists(target))
                all = TUpdateJournal::rename(aside, target).isEmpty() && all;
            break;
        }
        all = removeFile(target + UpdateStagedSuffix) && all;
    }
    QStringList folders = journal.folders;
    // Longest paths first, so nested folders go before their parents: "res/a" (5) before "res"
    // (3). rmdir leaves any folder that is not empty.
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : std::as_const(folders))
        QDir().rmdir(dir.filePath(folder));
    return all;
}

} // namespace

QString TUpdateJournal::rename(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(FilesystemPath(from), FilesystemPath(to), error);
    // Empty on success, otherwise the system's reason as text; callers test isEmpty.
    return FileErrorText::fromErrorCode(error);
}

QString TUpdateJournal::write(const QString &appDir, const QList<Entry> &entries, const QStringList &createdFolders)
{
    QStringList folders;
    for (const QString &folder : createdFolders)
        folders << QDir(appDir).relativeFilePath(folder);
    return FileWriting::saveWholeFile(journalPath(appDir), text(false, entries, folders));
}

QString TUpdateJournal::markInstalled(const QString &appDir)
{
    // Rewrites what read finds, with only the state line changed.
    const Journal journal = read(appDir);
    return FileWriting::saveWholeFile(journalPath(appDir), text(true, journal.entries, journal.folders));
}

void TUpdateJournal::remove(const QString &appDir)
{
    QFile::remove(journalPath(appDir));
}

bool TUpdateJournal::putBack(const QString &aside, const QString &target)
{
    // A rename between two names of one file does nothing.
    std::error_code error;
    if (std::filesystem::equivalent(FilesystemPath(aside), FilesystemPath(target), error))
        return QFile::remove(aside);
    return rename(aside, target).isEmpty();
}

TUpdateJournal::Repair TUpdateJournal::repair(const QString &appDir)
{
    if (!QFileInfo::exists(journalPath(appDir)))
        return Repair::NothingToDo;
    QLockFile lock(QDir(appDir).filePath(UpdateLockName));
    lock.setStaleLockTime(0);
    // When another process holds the lock, an update may be running now, so the journal is left
    // alone without waiting.
    if (!lock.tryLock(0))
        return Repair::NothingToDo;
    const Journal journal = read(appDir);
    // A journal that does not parse changes no file and is kept.
    if (!journal.valid)
        return Repair::Failed;
    // All files are already new and only the set-aside old ones remain; the journal is deleted
    // once none of them is left.
    if (journal.installed) {
        if (removeSetAside(appDir, journal))
            remove(appDir);
        return Repair::NothingToDo;
    }
    const QDir dir(appDir);
    // The swap goes forward when each replaced or added file has its new digest in place or in its
    // staged copy; otherwise the new version is incomplete and the old one is put back.
    const bool complete = std::all_of(journal.entries.begin(), journal.entries.end(), [&](const Entry &entry) {
        if (entry.kind == Entry::Kind::Remove)
            return true;
        const QString target = dir.filePath(entry.path);
        return sha256Hex(target) == entry.sha256Hex || sha256Hex(target + UpdateStagedSuffix) == entry.sha256Hex;
    });
    if (complete) {
        if (!finishSwap(appDir, journal))
            return Repair::Failed;
        remove(appDir);
        return Repair::Completed;
    }
    if (!rollBack(appDir, journal))
        return Repair::Failed;
    remove(appDir);
    return Repair::RolledBack;
}

QString TUpdateJournal::repairMessage(Repair repair)
{
    switch (repair) {
    // NothingToDo gives empty text: there is nothing to show.
    case Repair::NothingToDo:
        return {};
    case Repair::Completed:
        return QStringLiteral("上次的更新在安装中途被中断，现已补完：程序文件夹里全部是新版本的文件。"
                              "请重新启动本程序，以使用新版本。");
    case Repair::RolledBack:
        return QStringLiteral("上次的更新在安装中途被中断，新版本的文件不全，已恢复原来的版本：程序文件夹里全部是原来的文件。"
                              "可以重新检查更新。");
    case Repair::Failed:
        return QStringLiteral("上次的更新在安装中途被中断，程序文件夹无法自动恢复（记录在“%1”中）。"
                              "请关闭其他正在使用程序文件夹的程序后重新启动本程序，或重新安装本程序。")
            .arg(UpdateJournalName);
    }
    return {};
}
