// An update package opened for unpacking, checked as a whole first.
//
// Opening refuses a package with an entry that would land outside the
// update folder (an absolute path, a drive, ".."), a symbolic link, two
// entries of the same name (letter case aside, as on Windows), an encrypted
// entry, no "update.ini" at the top, or an "update.ini" naming a file the
// package does not hold, or entries that claim to unpack to more than the
// size limit. Only a package that passes is unpacked, so a refused one leaves
// nothing behind.
//
// Unpacking streams each entry to its file in small pieces and counts what
// really comes out, since a ZIP's own sizes can lie: a package that unpacks
// to more than the limit (a "decompression bomb") is stopped there, and the
// files written so far are named to the caller for removal.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

inline constexpr qint64 UpdateUnpackedMaximumBytes = qint64(1024) * 1024 * 1024;

class TUpdateArchive
{
public:
    // Throws OmbrolexError saying what is wrong with the package.
    explicit TUpdateArchive(const QString &zipPath, qint64 unpackedSizeLimit = UpdateUnpackedMaximumBytes);
    // Reads the package from an open file, which it takes over and closes.
    explicit TUpdateArchive(std::FILE *package, qint64 unpackedSizeLimit = UpdateUnpackedMaximumBytes);
    ~TUpdateArchive();

    // The package's "update.ini", as parsed lines.
    const QStringList &fileList() const { return m_fileList; }

    // Unpacks every entry below folder, replacing files of the same name;
    // every file it created or replaced is added to written, also when it
    // throws. Throws OmbrolexError naming the file that could not be written,
    // or saying the package unpacks to more than the limit.
    void extractTo(const QString &folder, QStringList *written) const;

private:
    struct Entry
    {
        quint64 index;
        QString path; // safe, "/"-separated
        bool isFolder;
        bool executable;
    };

    void readEntries();
    QByteArray readEntry(quint64 index, qint64 limit) const;
    // Feeds the entry's bytes to write piece by piece; returns how many.
    qint64 streamEntry(quint64 index, qint64 limit, const std::function<bool(const char *, qint64)> &write) const;

    struct ZipCloser { void operator()(void *archive) const; };
    std::unique_ptr<void, ZipCloser> m_archive;
    QList<Entry> m_entries;
    QStringList m_fileList;
    qint64 m_unpackedSizeLimit;
};
