#include "UserOwnFiles.h"

#include "InstalledFiles.h"

#include <QStringList>

namespace {

// The names TAppPaths gives these files beside the program.
const QStringList UserFileNames = {QStringLiteral("自定义暴雨强度公式.txt"), QStringLiteral("options.ini")};

QString unified(const QString &path)
{
    QString text = path.trimmed();
    text.replace(u'\\', u'/');
    while (text.startsWith(QStringLiteral("./")))
        text.remove(0, 2);
    return text;
}

} // namespace

bool IsUserOwnFile(const QString &relativePath)
{
    const QString path = unified(relativePath);
    // Letter case aside: on Windows "OPTIONS.INI" is the same file.
    for (const QString &name : UserFileNames) {
        if (path.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return path.compare(InstalledFilesManifestName, Qt::CaseInsensitive) == 0;
}

bool IsPicturePath(const QString &relativePath)
{
    return unified(relativePath).startsWith(QStringLiteral("res/"), Qt::CaseInsensitive);
}
