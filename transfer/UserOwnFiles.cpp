#include "UserOwnFiles.h"

#include "InstalledFiles.h"
#include "UpdateJournal.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// The names TAppPaths gives these files beside the program.
const QStringList UserFileNames = {QStringLiteral("自定义暴雨强度公式.txt"), QStringLiteral("options.ini")};

// The name as Windows resolves it: "options.ini." and "options.ini " are
// "options.ini" there, so trailing dots and spaces of every part go.
QString unified(const QString &path)
{
    QString text = path.trimmed();
    text.replace(u'\\', u'/');
    QStringList parts;
    for (QString part : text.split(u'/')) {
        while (!part.isEmpty() && (part.endsWith(u'.') || part.endsWith(u' ')))
            part.chop(1);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u'/');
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
    return path.compare(InstalledFilesManifestName, Qt::CaseInsensitive) == 0
           || path.compare(UpdateJournalName, Qt::CaseInsensitive) == 0;
}

bool IsShortFileNameForm(const QString &relativePath)
{
    // "OPTION~1.INI": up to seven characters, "~", a number, up to three.
    static const QRegularExpression shortName(QStringLiteral("^[^.~]{1,7}~[0-9]+(\\.[^.]{0,3})?$"));
    const QStringList parts = QString(relativePath).replace(u'\\', u'/').split(u'/');
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString &part) { return shortName.match(part.trimmed()).hasMatch(); });
}

bool IsPicturePath(const QString &relativePath)
{
    return unified(relativePath).startsWith(QStringLiteral("res/"), Qt::CaseInsensitive);
}
