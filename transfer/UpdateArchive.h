// An update package opened for unpacking, checked as a whole first.
//
// Opening refuses a package with an entry that would land outside the
// update folder (an absolute path, a drive, ".."), a symbolic link, two
// entries of the same name (letter case aside, as on Windows), an encrypted
// entry, no "update.ini" at the top, or an "update.ini" naming a file the
// package does not hold. Only a package that passes is unpacked, so a refused
// one leaves nothing behind.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TUpdateArchive
{
public:
    // Throws OmbrolexError saying what is wrong with the package.
    explicit TUpdateArchive(const QString &zipPath);
    ~TUpdateArchive();

    // The package's "update.ini", as parsed lines.
    const QStringList &fileList() const { return m_fileList; }

    // Unpacks every entry below folder, replacing files of the same name.
    // Throws OmbrolexError naming the file that could not be written.
    void extractTo(const QString &folder) const;

private:
    struct Entry
    {
        quint64 index;
        QString path; // safe, "/"-separated
        bool isFolder;
        bool executable;
    };

    QByteArray readEntry(quint64 index) const;

    QString m_zipPath;
    struct ZipCloser { void operator()(void *archive) const; };
    std::unique_ptr<void, ZipCloser> m_archive;
    QList<Entry> m_entries;
    QStringList m_fileList;
};
