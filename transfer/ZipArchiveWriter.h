// Writes a ZIP archive from files on disk with libzip: every entry
// Deflate-compressed, its name stored as UTF-8 with the UTF-8 flag (general
// purpose bit 11) where the name is not plain ASCII, and the file's Unix
// permissions kept so that a program stays executable after unpacking.
#pragma once

#include <QList>
#include <QString>

struct TZipEntrySource
{
    QString name;     // path inside the archive, "/" between folders
    QString filePath; // the file on disk
};

// Every file below folder (recursively), named relative to it and sorted by
// name; the file at excludedPath, if any, is left out.
QList<TZipEntrySource> FolderZipEntries(const QString &folder, const QString &excludedPath = {});

// Replaces any file at zipPath. Throws OmbrolexError naming the archive and
// the reason.
void WriteZipArchive(const QString &zipPath, const QList<TZipEntrySource> &entries);
