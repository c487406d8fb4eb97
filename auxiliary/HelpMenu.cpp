/*
 * Opens the user manual found beside the program, or the discussion group's address, through
 * DesktopServices, which tells the user when nothing could open them.
 */
#include "HelpMenu.h"
#include "DesktopServices.h"

#include "OmbrolexBuildConfig.h"

#include <QDir>
#include <QUrl>

QString FindUserManual(const QString &appDir)
{
    const QDir folder(appDir);
    // Only readable files match, sorted by name, and the first one is taken.
    const QStringList manuals =
        folder.entryList({QStringLiteral("软件说明书*.pdf")}, QDir::Files | QDir::Readable, QDir::Name);
    return manuals.isEmpty() ? QString() : folder.filePath(manuals.first());
}

void OpenUserManual(const QString &appDir, QWidget *parent)
{
    const QString manual = FindUserManual(appDir);
    if (!manual.isEmpty())
        DesktopServices::openUrl(QUrl::fromLocalFile(manual), parent);
}

void OpenDiscussionGroup(QWidget *parent)
{
    DesktopServices::openUrl(QUrl(QString::fromUtf8(BuildConfig::DiscussionGroupAddress)), parent);
}
