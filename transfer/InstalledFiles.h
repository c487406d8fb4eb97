// The record of what the last installation put into the program folder:
// "installed-files.sha256" beside the program, one line per file in the
// format sha256sum writes ("<64 hex digits>  <relative path>"), the path
// with "/" between folders.
//
// An update compares a picture in "res/" with this record to tell the
// publisher's picture (unchanged since it was installed, so it may be
// replaced or removed) from one the user added or changed (kept). A folder
// without a record (a version installed before the record existed) falls
// back to the files' times: a listed picture changed well after the program
// file was installed is taken as the user's.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString InstalledFilesManifestName = QStringLiteral("installed-files.sha256");

class TInstalledFiles
{
public:
    // Reads the record in appDir; an absent or unreadable one is empty.
    static TInstalledFiles read(const QString &appDir);

    bool exists() const { return m_exists; }
    // Every recorded path, "/" between folders, in the record's order.
    QStringList paths() const { return m_paths; }
    // Lower-case hex, or empty when the path is not recorded.
    QByteArray digest(const QString &relativePath) const;

    struct Entry
    {
        QString path;
        QByteArray sha256Hex;
    };
    static QByteArray bytes(const QList<Entry> &entries);

private:
    bool m_exists = false;
    QHash<QString, QByteArray> m_digests; // by case-folded path
    QStringList m_paths;
};
