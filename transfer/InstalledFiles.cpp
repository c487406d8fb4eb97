/*
 * Reads and writes the sha256sum-style record. read parses it into a case-folded lookup plus the
 * ordered path list, and bytes produces the same format from entries.
 */
#include "InstalledFiles.h"

#include <QDir>
#include <QFile>

namespace {

QString key(const QString &path)
{
    // Backslashes become slashes and case is folded, so "Res\A.PNG" and "res/a.png" find the same
    // digest.
    return QString(path).replace(u'\\', u'/').toCaseFolded();
}

// The record lists a program's files; more is no record of ours.
constexpr qint64 MaximumRecordBytes = 1024 * 1024;

} // namespace

TInstalledFiles TInstalledFiles::read(const QString &appDir)
{
    TInstalledFiles record;
    QFile file(QDir(appDir).filePath(InstalledFilesManifestName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaximumRecordBytes)
        return record;
    record.m_exists = true;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // A line needs 64 hex digits, a space at 64, a mode character at 65 and at least one path
        // character from 66; shorter or malformed lines are skipped.
        if (trimmed.size() < 67 || trimmed.at(64) != ' ')
            continue;
        const QString path = QString::fromUtf8(trimmed.mid(66));
        record.m_digests.insert(key(path), trimmed.left(64).toLower());
        record.m_paths << QString(path).replace(u'\\', u'/');
    }
    return record;
}

QByteArray TInstalledFiles::digest(const QString &relativePath) const
{
    return m_digests.value(key(relativePath));
}

QByteArray TInstalledFiles::bytes(const QList<Entry> &entries)
{
    QByteArray text;
    for (const Entry &entry : entries)
        text += entry.sha256Hex + "  " + QString(entry.path).replace(u'\\', u'/').toUtf8() + '\n';
    return text;
}
