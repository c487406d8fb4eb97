#include "UpdateInstallation.h"

#include "OmbrolexError.h"
#include "UpdateArchive.h"
#include "UpdateBatch.h"
#include "UpdateFileList.h"
#include "UpdatePackageVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <filesystem>
#include <system_error>

namespace {

// Qt's own file name encoding; a wide-string path would go through the C
// locale on Unix and fail on Chinese names.
std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool copyReplacing(const QString &source, const QString &target)
{
    std::error_code error;
    return std::filesystem::copy_file(fsPath(source), fsPath(target),
                                      std::filesystem::copy_options::overwrite_existing, error)
        && !error;
}

bool removeEmptyFolder(const QString &path)
{
    return QDir().rmdir(path);
}

} // namespace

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
    TUpdateInstallResult result;
    verifyAndUnpack(advertisedVersion, runningVersion);
    if (!afterStage(Stage::Unpacked))
        return result;
    removeOldFiles();
    if (!afterStage(Stage::OldFilesRemoved))
        return result;
    installNewFiles(&result);
    QDir().rmdir(updateFolder());
    if (!afterStage(Stage::NewFilesInstalled))
        return result;
    removeOldProgram(&result);
    result.completed = true;
    return result;
}

void TUpdateInstallation::discardPackage() const
{
    QFile::remove(packagePath());
    QFile::remove(signaturePath());
}

void TUpdateInstallation::verifyAndUnpack(const QString &advertisedVersion, const QString &runningVersion)
{
    try {
        VerifyUpdatePackage(packagePath(), signaturePath(), advertisedVersion, runningVersion, m_publicKeyHex);
        const TUpdateArchive archive(packagePath());
        archive.extractTo(updateFolder());
    } catch (const OmbrolexError &) {
        discardPackage();
        throw;
    }
    discardPackage();
}

bool TUpdateInstallation::isRunningProgram(const QString &path) const
{
    const Qt::CaseSensitivity sensitivity =
#ifdef Q_OS_WIN
        Qt::CaseInsensitive;
#else
        Qt::CaseSensitive;
#endif
    return QFileInfo(path).absoluteFilePath().compare(QFileInfo(m_paths.runningProgram).absoluteFilePath(),
                                                      sensitivity)
        == 0;
}

bool TUpdateInstallation::isProgramFile(const QString &line, const QString &installedPath) const
{
    if (line.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return true;
#ifdef Q_OS_WIN
    Q_UNUSED(installedPath);
    return false;
#else
    return QFileInfo(installedPath).isExecutable();
#endif
}

void TUpdateInstallation::removeOldFiles()
{
    const QDir appDir(m_paths.appDir);
    for (const QString &line : m_paths.oldFileList) {
        const QString path = SafeRelativePath(line);
        if (path.isEmpty())
            continue;
        const QString file = appDir.filePath(path);
        // The running program goes last, once its successor is in place.
        if (isRunningProgram(file)) {
            m_oldProgramListed = true;
            continue;
        }
        if (QFileInfo(file).isFile())
            QFile::remove(file);
        if (path.contains(u'/'))
            removeEmptyFolder(QFileInfo(file).absolutePath());
    }
}

void TUpdateInstallation::installNewFiles(TUpdateInstallResult *result)
{
    const QDir appDir(m_paths.appDir);
    const QDir updateDir(updateFolder());
    QFile listFile(updateDir.filePath(QStringLiteral("update.ini")));
    if (!listFile.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("新版本的文件清单“%1”无法读取：%2")
                                .arg(QDir::toNativeSeparators(listFile.fileName()), listFile.errorString()));
    const QStringList lines = ParseUpdateFileList(listFile.readAll());
    listFile.close();

    for (const QString &line : lines) {
        const QString path = SafeRelativePath(line);
        if (path.isEmpty())
            continue;
        const QString source = updateDir.filePath(path);
        const QString target = appDir.filePath(path);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            continue;

        const bool replacesRunning = isRunningProgram(target) && QFileInfo::exists(target);
        const QString aside = target + QStringLiteral(".old");
        if (replacesRunning) {
            QFile::remove(aside);
            if (!QFile::rename(target, aside))
                continue;
        }
        if (!copyReplacing(source, target)) {
            if (replacesRunning) {
                QFile::remove(target);
                QFile::rename(aside, target);
            }
            continue;
        }
        if (replacesRunning)
            m_oldProgramToRemove = aside;

        QFile::remove(source);
        if (path.contains(u'/') && !removeEmptyFolder(QFileInfo(source).absolutePath()))
            continue;
        if (result->startedProgram.isEmpty() && isProgramFile(line, target)) {
            result->startedProgram = target;
            m_startProgram(target);
        }
    }

    if (m_oldProgramToRemove.isEmpty() && m_oldProgramListed && QFileInfo::exists(m_paths.runningProgram))
        m_oldProgramToRemove = m_paths.runningProgram;
}

void TUpdateInstallation::removeOldProgram(TUpdateInstallResult *result)
{
    if (m_oldProgramToRemove.isEmpty())
        return;
#ifdef Q_OS_WIN
    // A running program file cannot be deleted here; the batch waits for it.
    result->batchFile = WriteUpdateBatch(m_paths.appDir, m_oldProgramToRemove);
    StartUpdateBatch(result->batchFile);
#else
    Q_UNUSED(result);
    QFile::remove(m_oldProgramToRemove);
#endif
}
