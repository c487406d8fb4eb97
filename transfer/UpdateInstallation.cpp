/*
 * Installs a downloaded update package into the program folder as one transaction. install() holds
 * the update lock and runs verifying, unpacking, planning, staging and swapping in that order; it
 * turns any exception into an OmbrolexError after cleaning up. plan() fills m_planned from the
 * package's update.ini and m_removed from the running version's manifest. stage() copies each
 * planned file beside its target. swap() writes the journal and moves old files aside and staged
 * ones into place; rollBack() undoes this using the staged, setAside and placed flags. finish()
 * deletes what was set aside and the unpacked copies.
 */
#include "UpdateInstallation.h"
#include "FilesystemPath.h"

#include "FileErrorText.h"
#include "OmbrolexError.h"
#include "InstalledFiles.h"
#include "OpenPackageFile.h"
#include "UpdateArchive.h"
#include "UpdateBatch.h"
#include "UpdateFileList.h"
#include "UpdateJournal.h"
#include "UpdateLock.h"
#include "UpdatePackageVerifier.h"
#include "UpdateSignature.h"
#include "UserOwnFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

const QString &StagedSuffix = UpdateStagedSuffix;
const QString &SetAsideSuffix = UpdateSetAsideSuffix;

// A picture changed this long after the program file was installed is the
// user's; copies of one installation lie well within it.
constexpr qint64 InstallationSpreadSeconds = 120;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Empty on success, else the system's reason.
QString copyFile(const QString &source, const QString &target)
{
    std::error_code error;
    if (!QFileInfo(source).isFile())
        return QStringLiteral("解压出的“%1”不是文件").arg(native(source));
    // overwrite_existing lets a staged copy left by an earlier attempt be replaced. The error
    // comes back as text rather than as an exception.
    std::filesystem::copy_file(FilesystemPath(source), FilesystemPath(target), std::filesystem::copy_options::overwrite_existing,
                               error);
    return FileErrorText::fromErrorCode(error);
}

QString renameFile(const QString &from, const QString &to)
{
    return TUpdateJournal::rename(from, to);
}

// On Windows the comparison ignores case, so "App.exe" and "app.exe" name the same file.
bool sameFileName(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

QString keepFolderMessage()
{
    return QStringLiteral("更新没有安装，程序文件夹保持原样。");
}

// The files the running version installed: its built-in list and, where the
// installer or an earlier update left one, the record of what was installed,
// which alone names every DLL, plugin and translation of a Windows package.
// Paths that would leave the program folder are dropped.
QStringList runningManifest(const TUpdateInstallPaths &paths)
{
    QStringList manifest;
    QSet<QString> seen;
    // The built-in list comes first, so a path that is also in the record keeps the built-in
    // spelling. Duplicates are matched by their case-folded form.
    for (const QString &line : paths.oldFileList + TInstalledFiles::read(paths.appDir).paths()) {
        const QString path = SafeRelativePath(line);
        if (!path.isEmpty() && !seen.contains(path.toCaseFolded())) {
            seen.insert(path.toCaseFolded());
            manifest << path;
        }
    }
    return manifest;
}

} // namespace

// The default starter launches the new program detached, with the program's own folder as its
// working directory.
TUpdateInstallation::TUpdateInstallation(TUpdateInstallPaths paths, QByteArray publicKeyHex)
    : m_paths(std::move(paths)), m_publicKeyHex(std::move(publicKeyHex)),
      m_startProgram([](const QString &program) { QProcess::startDetached(program, {}, QFileInfo(program).absolutePath()); })
{
}

QString TUpdateInstallation::updateFolder() const
{
    return QDir(m_paths.appDir).filePath(QStringLiteral("update"));
}

QString TUpdateInstallation::packagePath() const
{
    return QDir(updateFolder()).filePath(QStringLiteral("update.zip"));
}

QString TUpdateInstallation::signaturePath() const
{
    return packagePath() + QStringLiteral(".sig");
}

TUpdateInstallResult TUpdateInstallation::install(const QString &advertisedVersion, const QString &runningVersion,
                                                  const std::function<bool(Stage)> &afterStage)
{
    // Before anything is touched: the package may be another update's.
    const TUpdateLock lock(m_paths.appDir);
    // Every failure ends here, whatever its kind, so that no half-done
    // installation is left behind and the caller always gets a message.
    try {
        return run(advertisedVersion, runningVersion, afterStage);
    } catch (const OmbrolexError &) {
        cleanUpAfterFailure();
        // An OmbrolexError already says what failed, so it passes on unchanged once the folder is
        // cleaned up.
        throw;
    } catch (const std::bad_alloc &) {
        cleanUpAfterFailure();
        throw OmbrolexError(QStringLiteral("安装更新时内存不足。") + keepFolderMessage());
    } catch (const std::exception &error) {
        cleanUpAfterFailure();
        throw OmbrolexError(QStringLiteral("安装更新时出错（%1）。").arg(QString::fromLocal8Bit(error.what()))
                            + keepFolderMessage());
    }
}

TUpdateInstallResult TUpdateInstallation::run(const QString &advertisedVersion, const QString &runningVersion,
                                              const std::function<bool(Stage)> &afterStage)
{
    TUpdateInstallResult result;
    // A false answer after verifying leaves only the package and signature to delete, because
    // nothing has been unpacked yet.
    if (!verifyAndUnpack(advertisedVersion, runningVersion, afterStage)) {
        discardPackage();
        return result;
    }
    if (!afterStage(Stage::Unpacked))
        return result;
    plan(&result);
    stage();
    // A false answer after staging removes the staged copies and any folders made for them. The
    // program folder's own files are still untouched.
    if (!afterStage(Stage::Staged)) {
        discardStaged();
        return result;
    }
    swap();
    finish(&result);
    // The answer is ignored here: once the files are swapped, the installation goes on to start
    // the program.
    afterStage(Stage::NewFilesInstalled);
    result.startedProgram = m_mainProgram;
    m_startProgram(m_mainProgram);
    // completed is set only after the starter has returned. A starter that throws is cleaned up
    // through install() instead.
    result.completed = true;
    return result;
}

void TUpdateInstallation::discardPackage() const
{
    QFile::remove(packagePath());
    QFile::remove(signaturePath());
}

bool TUpdateInstallation::verifyAndUnpack(const QString &advertisedVersion, const QString &runningVersion,
                                          const std::function<bool(Stage)> &afterStage)
{
    // The file stays open from its digest to its last entry: what is
    // unpacked is what was verified, whatever happens to the name meanwhile.
    TOpenPackageFile package(packagePath());
    VerifyUpdatePackage(package.sha256Hex(), signaturePath(), advertisedVersion, runningVersion, m_publicKeyHex);
    if (!afterStage(Stage::Verified))
        return false;
    {
        // The archive takes the open file from the package via release(). m_unpacked collects
        // every extracted path for cleanUpAfterFailure(). The inner scope closes the archive
        // before the package file is deleted.
        const TUpdateArchive archive(package.release(), m_unpackedSizeLimit);
        archive.extractTo(updateFolder(), &m_unpacked);
    }
    discardPackage();
    return true;
}

bool TUpdateInstallation::isRunningProgram(const QString &path) const
{
    // Both paths are made absolute first, so a relative runningProgram still matches a target in
    // the program folder.
    return sameFileName(QFileInfo(path).absoluteFilePath(), QFileInfo(m_paths.runningProgram).absoluteFilePath());
}

bool TUpdateInstallation::isUsersPicture(const QString &path, const QString &target,
                                         const QStringList &oldPaths) const
{
    const QFileInfo file(target);
    // Only an existing picture file can be the user's; every other listed file is replaced.
    if (!IsPicturePath(path) || !file.isFile())
        return false;
    const TInstalledFiles record = TInstalledFiles::read(m_paths.appDir);
    if (record.exists()) {
        const QByteArray recorded = record.digest(path);
        // With the record, a picture counts as the user's when the record has no digest for it
        // (the user added it) or its bytes differ from the recorded digest (the user changed it).
        return recorded.isEmpty() || recorded != FileSha256Hex(target);
    }
    const bool listed = std::any_of(oldPaths.begin(), oldPaths.end(),
                                    [&](const QString &old) { return old.compare(path, Qt::CaseInsensitive) == 0; });
    // Without the record, a picture the running version never listed was not installed by it, so
    // it is the user's.
    if (!listed)
        return true;
    // A copy that kept its original date passes this; keepUsersCopy() then
    // saves it beside the new picture.
    const QDateTime installed = QFileInfo(m_paths.runningProgram).lastModified();
    // With the program file dated 10:00:00, a picture dated 10:01:30 counts as installed, while
    // one dated 10:02:01 is past the 120-second spread and is the user's. An unreadable program
    // date marks nothing as the user's.
    return installed.isValid() && file.lastModified() > installed.addSecs(InstallationSpreadSeconds);
}

void TUpdateInstallation::keepUsersCopy(const QString &path, const QString &target, TUpdateInstallResult *result)
{
    // Without the record nothing tells the picture this version shipped from
    // one the user put in its place; unless its bytes are the new version's,
    // it is kept as "<name>用户版.<suffix>" (never over another file).
    if (!IsPicturePath(path) || !QFileInfo(target).isFile() || TInstalledFiles::read(m_paths.appDir).exists())
        return;
    const QString source = QDir(updateFolder()).filePath(path);
    // A picture whose bytes already equal the new version's needs no copy.
    if (!QFileInfo(source).isFile() || FileSha256Hex(target) == FileSha256Hex(source))
        return;
    const QFileInfo info(path);
    // For "res/a.png" the folder is "res/" and the suffix is ".png". For "logo" at the top level
    // both are empty.
    const QString folder = info.path() == u"." ? QString() : info.path() + u'/';
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString copyPath;
    // Candidate names run "a用户版.png", "a用户版2.png" and so on. Any name that is taken in the program
    // folder, or as a staged file, is skipped.
    for (int n = 1;; ++n) {
        copyPath = folder + info.completeBaseName() + QStringLiteral("用户版") + (n > 1 ? QString::number(n) : QString())
                   + suffix;
        const QString copyTarget = QDir(m_paths.appDir).filePath(copyPath);
        if (!QFileInfo::exists(copyTarget) && !QFileInfo::exists(copyTarget + StagedSuffix))
            break;
    }
    PlannedFile copy;
    copy.path = copyPath;
    // The copy's source is the user's current file in the program folder. stage() copies those
    // bytes under the new name before swap() replaces the original.
    copy.source = target;
    copy.target = QDir(m_paths.appDir).filePath(copyPath);
    copy.usersCopy = true;
    m_planned.append(copy);
    result->usersCopies << copyPath;
}

void TUpdateInstallation::plan(TUpdateInstallResult *result)
{
    const QDir appDir(m_paths.appDir);
    const QDir updateDir(updateFolder());
    QFile listFile(updateDir.filePath(QStringLiteral("update.ini")));
    // update.ini is read from the unpacked update folder, not from the package, so it is the list
    // that was verified and extracted.
    if (!listFile.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("新版本的文件清单“update.ini”无法读取（%1）。").arg(listFile.errorString())
                            + keepFolderMessage());
    const QStringList lines = ParseUpdateFileList(listFile.readAll());
    listFile.close();

    const QStringList oldPaths = runningManifest(m_paths);

    QSet<QString> listed;
    QString firstExe;
    for (const QString &line : lines) {
        // Lines that would leave the program folder are skipped.
        const QString path = SafeRelativePath(line);
        // Entries are compared after case folding, so "Res\A.png" and "res/a.png" are planned
        // once.
        if (path.isEmpty() || listed.contains(path.toCaseFolded()))
            continue;
        listed.insert(path.toCaseFolded());
        // One user-owned entry refuses the whole package before anything is staged.
        if (IsUserOwnFile(path))
            throw OmbrolexError(QStringLiteral("更新包无法安装：其中的“%1”是用户自己的文件，更新不能改写它").arg(line));
        const QString target = appDir.filePath(path);
        const QFileInfo existing(target);
        // A folder or a symbolic link at a listed name stops the installation rather than being
        // replaced.
        if (existing.exists() && (!existing.isFile() || existing.isSymLink()))
            throw OmbrolexError(QStringLiteral("程序文件夹中的“%1”不是普通文件，无法替换。").arg(native(target))
                                + keepFolderMessage());
        // The user's picture is not planned at all, so it is never staged, swapped or rolled back.
        if (isUsersPicture(path, target, oldPaths)) {
            result->keptFiles << path;
            continue;
        }
        keepUsersCopy(path, target, result);
        PlannedFile file;
        file.path = path;
        file.source = updateDir.filePath(path);
        file.target = target;
        file.existed = existing.exists();
        m_planned.append(file);
        // The listed file at the running program's place becomes the program to start. Otherwise
        // the first ".exe" in list order is remembered as the fallback.
        if (isRunningProgram(target))
            m_mainProgram = target;
        else if (firstExe.isEmpty() && path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
            firstExe = target;
    }
    if (m_mainProgram.isEmpty())
        m_mainProgram = firstExe;
    if (m_mainProgram.isEmpty())
        throw OmbrolexError(QStringLiteral("更新包无法安装：其中没有主程序“%1”")
                                .arg(QFileInfo(m_paths.runningProgram).fileName()));

    // Files the running version installed but the new list omits are planned for removal.
    // User-owned files, anything that is not a regular file, and the user's pictures are left out.
    for (const QString &path : oldPaths) {
        const QString target = appDir.filePath(path);
        if (listed.contains(path.toCaseFolded()) || IsUserOwnFile(path))
            continue;
        const QFileInfo existing(target);
        if (!existing.isFile() || existing.isSymLink() || isUsersPicture(path, target, oldPaths))
            continue;
        // Without the record a dropped picture may be the user's: it stays.
        if (IsPicturePath(path) && !TInstalledFiles::read(m_paths.appDir).exists())
            continue;
        m_removed.append({path, target});
    }

    // The installed-files record is planned last and has no source. stage() therefore writes it
    // after every other file's digest is known.
    PlannedFile record;
    record.path = InstalledFilesManifestName;
    record.target = appDir.filePath(InstalledFilesManifestName);
    record.existed = QFileInfo::exists(record.target);
    m_planned.append(record);
}

void TUpdateInstallation::stage()
{
    QList<TInstalledFiles::Entry> installed;
    for (PlannedFile &file : m_planned) {
        const QString folder = QFileInfo(file.target).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            // Made one level at a time, so that a rollback can take away
            // exactly what was made.
            QStringList missing;
            // If "/app" exists and "/app/a/b" is missing, missing becomes ["/app/a", "/app/a/b"],
            // so the outer folder is made first.
            for (QString at = folder; !QFileInfo(at).exists(); at = QFileInfo(at).absolutePath())
                missing.prepend(at);
            for (const QString &level : missing) {
                if (!QDir().mkdir(level))
                    throw OmbrolexError(QStringLiteral("文件夹“%1”无法创建。").arg(native(level)) + keepFolderMessage());
                // Recorded in creation order, so discardStaged() can remove them innermost first.
                m_createdFolders << level;
            }
        }
        const QString staged = file.target + StagedSuffix;
        if (file.source.isEmpty()) {
            // installed lists the files staged so far. Because the record is the last planned
            // file, this covers every staged file except the users' copies.
            file.contents = TInstalledFiles::bytes(installed);
            file.sha256Hex = QCryptographicHash::hash(file.contents, QCryptographicHash::Sha256).toHex();
            QSaveFile save(staged);
            if (!save.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                || save.write(file.contents) != file.contents.size() || !save.commit())
                throw OmbrolexError(QStringLiteral("文件“%1”无法写入：%2。")
                                        .arg(native(staged), FileErrorText::fromSystemText(save.errorString()))
                                    + keepFolderMessage());
            file.staged = true;
            continue;
        }
        // A failed copy deletes whatever partial staged file it left before throwing.
        const QString failure = copyFile(file.source, staged);
        if (!failure.isEmpty()) {
            QFile::remove(staged);
            throw OmbrolexError(QStringLiteral("新版本的文件“%1”无法复制到程序文件夹（%2）。").arg(file.path, failure)
                                + keepFolderMessage());
        }
        file.staged = true;
        // The digest is taken from the staged copy, the exact bytes that will be placed, and feeds
        // both the record and the journal.
        file.sha256Hex = FileSha256Hex(staged);
        if (!file.usersCopy)
            installed.append({file.path, file.sha256Hex});
    }
}

void TUpdateInstallation::writeJournal()
{
    QList<TUpdateJournal::Entry> entries;
    // The entry kind follows whether the target existed at planning time. Removal entries carry no
    // digest. The created folders go into the journal as well.
    for (const PlannedFile &file : std::as_const(m_planned))
        entries.append({file.existed ? TUpdateJournal::Entry::Kind::Replace : TUpdateJournal::Entry::Kind::Add,
                        file.path, file.sha256Hex});
    for (const RemovedFile &file : std::as_const(m_removed))
        entries.append({TUpdateJournal::Entry::Kind::Remove, file.path, {}});
    const QString failure = TUpdateJournal::write(m_paths.appDir, entries, m_createdFolders);
    if (!failure.isEmpty()) {
        // A journal failure happens before any rename, so deleting the staged copies restores
        // everything.
        discardStaged();
        throw OmbrolexError(QStringLiteral("更新记录“%1”无法写入（%2）。").arg(UpdateJournalName, failure)
                            + keepFolderMessage());
    }
}

QString TUpdateInstallation::swapFile(PlannedFile &file)
{
    // A new file only needs its staged copy renamed into place; nothing is set aside.
    if (!file.existed) {
        const QString failure = renameFile(file.target + StagedSuffix, file.target);
        file.placed = failure.isEmpty();
        return failure;
    }
    // A set-aside file left from an earlier attempt is deleted first, so the name is free for this
    // one.
    QFile::remove(file.target + SetAsideSuffix);
#ifndef Q_OS_WIN
    // The old file keeps a second name and the new one replaces it in one
    // step, so the name is never missing, not even for a moment.
    std::error_code linkError;
    // If the hard link cannot be made, the code falls back to the two renames below, during which
    // the name is briefly missing.
    std::filesystem::create_hard_link(FilesystemPath(file.target), FilesystemPath(file.target + SetAsideSuffix), linkError);
    if (!linkError) {
        file.setAside = true;
        const QString failure = renameFile(file.target + StagedSuffix, file.target);
        file.placed = failure.isEmpty();
        return failure;
    }
#endif
    QString failure = renameFile(file.target, file.target + SetAsideSuffix);
    // setAside is recorded before the second rename, so rollBack() puts the old file back even
    // when placing the new one fails.
    file.setAside = failure.isEmpty();
    if (failure.isEmpty()) {
        failure = renameFile(file.target + StagedSuffix, file.target);
        file.placed = failure.isEmpty();
    }
    return failure;
}

void TUpdateInstallation::swap()
{
    writeJournal();
    // The running program goes last: until then an interrupted update leaves
    // a program that starts and repairs the folder from the journal.
    QList<PlannedFile *> order;
    PlannedFile *program = nullptr;
    for (PlannedFile &file : m_planned) {
        if (isRunningProgram(file.target))
            program = &file;
        else
            order.append(&file);
    }
    if (program)
        order.append(program);
    for (PlannedFile *file : std::as_const(order)) {
        const QString failure = swapFile(*file);
        if (!failure.isEmpty()) {
            // Any failure undoes every file moved so far before throwing.
            rollBack();
            throw OmbrolexError(QStringLiteral("文件“%1”无法替换（%2）。").arg(file->path, failure)
                                + keepFolderMessage());
        }
    }
    // Removal is a rename to the set-aside name, so rollBack() can restore the file until finish()
    // deletes it.
    for (RemovedFile &file : m_removed) {
        QFile::remove(file.target + SetAsideSuffix);
        const QString failure = renameFile(file.target, file.target + SetAsideSuffix);
        if (!failure.isEmpty()) {
            rollBack();
            throw OmbrolexError(QStringLiteral("旧版本的文件“%1”无法移除（%2）。").arg(file.path, failure)
                                + keepFolderMessage());
        }
        file.setAside = true;
    }
    // Marking the journal installed is the last step that can still roll back.
    const QString failure = TUpdateJournal::markInstalled(m_paths.appDir);
    if (!failure.isEmpty()) {
        rollBack();
        throw OmbrolexError(QStringLiteral("更新记录“%1”无法写入（%2）。").arg(UpdateJournalName, failure)
                            + keepFolderMessage());
    }
}

void TUpdateInstallation::rollBack()
{
    for (auto it = m_removed.rbegin(); it != m_removed.rend(); ++it) {
        // Removed files go back first, in reverse order. A flag stays set when the rename back
        // fails.
        if (it->setAside && renameFile(it->target + SetAsideSuffix, it->target).isEmpty())
            it->setAside = false;
    }
    for (auto it = m_planned.rbegin(); it != m_planned.rend(); ++it) {
        if (it->placed) {
            // A placed file with nothing set aside was new, so it is deleted. One with setAside is
            // restored below by putBack().
            if (!it->setAside)
                QFile::remove(it->target);
            it->placed = false;
        }
        if (it->setAside && TUpdateJournal::putBack(it->target + SetAsideSuffix, it->target))
            it->setAside = false;
    }
    // The journal is deleted only after the files are restored and the staged copies are gone.
    discardStaged();
    TUpdateJournal::remove(m_paths.appDir);
}

void TUpdateInstallation::discardStaged()
{
    for (PlannedFile &file : m_planned) {
        // A placed file has no staged copy any more, so only unplaced ones are deleted.
        if (file.staged && !file.placed)
            QFile::remove(file.target + StagedSuffix);
        file.staged = false;
    }
    // rmdir fails on a folder that is not empty, so a folder that now holds other files stays.
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
        QDir().rmdir(*it);
    m_createdFolders.clear();
}

void TUpdateInstallation::finish(TUpdateInstallResult *result)
{
    // Set-aside files still held open: the running program's, and on Windows
    // the libraries it has loaded, which can be renamed but not deleted.
    QStringList heldFiles;
    auto removeSetAside = [&](const QString &target) {
        const QString aside = target + SetAsideSuffix;
        // Deleting the running program's set-aside file is not even tried; it goes to the front of
        // heldFiles. A failed delete of any other file counts as held only while the file still
        // exists.
        if (isRunningProgram(target))
            heldFiles.prepend(aside);
        else if (!QFile::remove(aside) && QFileInfo::exists(aside))
            heldFiles.append(aside);
    };
    for (const PlannedFile &file : m_planned) {
        if (file.setAside)
            removeSetAside(file.target);
    }
    // For a removed "plugins/x.dll", rmdir afterwards takes the folder away only when it has
    // become empty.
    for (const RemovedFile &file : m_removed) {
        removeSetAside(file.target);
        // A folder goes with its last file; the user's own keep it.
        if (file.path.contains(u'/'))
            QDir().rmdir(QFileInfo(file.target).absolutePath());
    }
    // After a successful swap the same cleanup deletes the unpacked copies, the package and the
    // empty update folder.
    cleanUpAfterFailure(); // the unpacked copies are no longer needed
    if (heldFiles.isEmpty()) {
        // The journal goes only when nothing set aside remains.
        TUpdateJournal::remove(m_paths.appDir);
        return;
    }
#ifdef Q_OS_WIN
    // The batch deletes them once the program has ended. Without the batch
    // they merely stay (the next update removes them); the update stands.
    try {
        // A failure to write or start the batch is swallowed and the journal stays. The
        // installation still counts as done.
        result->batchFile = WriteUpdateBatch(m_paths.appDir, heldFiles);
        StartUpdateBatch(result->batchFile);
    } catch (const OmbrolexError &) {
    }
#else
    Q_UNUSED(result);
    // Outside Windows, held files, the running program's included, are deleted at once.
    for (const QString &file : std::as_const(heldFiles))
        QFile::remove(file);
    TUpdateJournal::remove(m_paths.appDir);
#endif
}

void TUpdateInstallation::cleanUpAfterFailure()
{
    discardStaged();
    discardPackage();
    const QString root = QFileInfo(updateFolder()).absoluteFilePath() + u'/';
    QSet<QString> folders;
    for (const QString &file : std::as_const(m_unpacked)) {
        QFile::remove(file);
        // For each unpacked file, every ancestor folder inside the update folder is collected:
        // "update/res/icons/a.png" yields ".../update/res/icons" and ".../update/res".
        for (QString at = QFileInfo(file).absolutePath(); (at + u'/').startsWith(root) && at.size() >= root.size();
             at = QFileInfo(at).absolutePath())
            folders.insert(at);
    }
    m_unpacked.clear();
    QStringList deepestFirst(folders.begin(), folders.end());
    // Longer paths come first, so child folders are emptied and removed before their parents.
    std::sort(deepestFirst.begin(), deepestFirst.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : deepestFirst)
        QDir().rmdir(folder);
    // The update folder itself goes last, and only when nothing is left in it.
    QDir().rmdir(updateFolder());
}
