/*
 * Creates the picture folder on first run by copying the shipped update/res tree into it; a folder
 * already there, even an empty one, is left alone.
 */
#include "PictureFolder.h"
#include "AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace PictureFolder {
namespace {

// Walks the tree with QDirIterator and mirrors each relative path under to; returns false at the
// first folder or file that cannot be made, leaving what was copied so far.
bool copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    if (!source.exists())
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

} // namespace

void seed(const TAppPaths &paths)
{
    const QDir app(paths.AppDir);
    if (QFileInfo::exists(paths.PictureDir))
        return;
    if (!QDir().mkpath(paths.PictureDir))
        return;
    if (!copyTree(app.filePath(QStringLiteral("update/res")), paths.PictureDir))
        return;
    // With no per-user data folder, update is removed; otherwise it stays for the other users.
    if (paths.UserDataDir.isEmpty())
        QDir(app.filePath(QStringLiteral("update"))).removeRecursively();
}

void seed(const QString &appDir)
{
    seed(TAppPaths::under(appDir, TAppPaths::settingsBaseDir()));
}

} // namespace PictureFolder
