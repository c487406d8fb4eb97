#include "data/PictureFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace PictureFolder {
namespace {

bool copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    if (!source.exists())
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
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

void seed(const QString &appDir)
{
    const QDir app(appDir);
    if (app.exists(QStringLiteral("res")))
        return;
    if (!app.mkdir(QStringLiteral("res")))
        return;
    if (!copyTree(app.filePath(QStringLiteral("update/res")), app.filePath(QStringLiteral("res"))))
        return;
    QDir(app.filePath(QStringLiteral("update"))).removeRecursively();
}

} // namespace PictureFolder
