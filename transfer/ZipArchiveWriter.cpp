/*
 * Writes ZIP archives from files on disk with libzip, and lists a folder's files as archive
 * entries. FolderZipEntries collects and sorts the entries. WriteZipArchive opens the target
 * truncated and adds each entry as a file source with Deflate and Unix permissions; everything is
 * read and written only at zip_close. Every failure discards the archive and throws one error that
 * names it.
 */
#include "ZipArchiveWriter.h"

#include "OmbrolexError.h"
#include "ZipFileName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>

namespace {

// Marked noreturn, so callers need no return path after an error.
[[noreturn]] void throwZipError(const QString &zipPath, const QString &reason)
{
    throw OmbrolexError(QStringLiteral("压缩包“%1”无法写入：%2").arg(QDir::toNativeSeparators(zipPath), reason));
}

quint32 unixMode(const QString &filePath)
{
    const QFileDevice::Permissions permissions = QFileInfo(filePath).permissions();
    // Octal S_IFREG bits. An owner with read and write, and group and others with read only, gives
    // 0100644; WriteZipArchive shifts this into the high 16 bits of the external attributes.
    quint32 mode = 0100000; // regular file
    if (permissions & QFileDevice::ReadOwner) mode |= 0400;
    if (permissions & QFileDevice::WriteOwner) mode |= 0200;
    if (permissions & QFileDevice::ExeOwner) mode |= 0100;
    if (permissions & QFileDevice::ReadGroup) mode |= 0040;
    if (permissions & QFileDevice::WriteGroup) mode |= 0020;
    if (permissions & QFileDevice::ExeGroup) mode |= 0010;
    if (permissions & QFileDevice::ReadOther) mode |= 0004;
    if (permissions & QFileDevice::WriteOther) mode |= 0002;
    if (permissions & QFileDevice::ExeOther) mode |= 0001;
    return mode;
}

} // namespace

QList<TZipEntrySource> FolderZipEntries(const QString &folder, const QString &excludedPath)
{
    const QDir root(folder);
    // Both sides are absolute paths, so an archive written inside the folder itself can be left
    // out, whatever form excludedPath was given in.
    const QString excluded = excludedPath.isEmpty() ? QString() : QFileInfo(excludedPath).absoluteFilePath();
    QList<TZipEntrySource> entries;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        if (path == excluded)
            continue;
        entries.append({root.relativeFilePath(path), path});
    }
    // Sorting by name makes the entry order independent of the directory listing. QString
    // comparison goes by code unit, so the order is case-sensitive.
    std::sort(entries.begin(), entries.end(),
              [](const TZipEntrySource &a, const TZipEntrySource &b) { return a.name < b.name; });
    return entries;
}

void WriteZipArchive(const QString &zipPath, const QList<TZipEntrySource> &entries)
{
    int errorCode = 0;
    zip_t *archive = zip_open(ZipFileName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throwZipError(zipPath, reason);
    }

    for (const TZipEntrySource &entry : entries) {
        // Offset 0 and length -1 take the whole file.
        zip_source_t *source = zip_source_file(archive, ZipFileName(entry.filePath).constData(), 0, -1);
        if (!source) {
            const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            throwZipError(zipPath, QStringLiteral("“%1”：%2").arg(entry.filePath, reason));
        }
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
            // zip_file_add did not take this source, so it is freed here; a source that was added
            // belongs to the archive.
            zip_source_free(source);
            zip_discard(archive);
            throwZipError(zipPath, QStringLiteral("“%1”：%2").arg(entry.name, reason));
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0
            || zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                unixMode(entry.filePath) << 16) != 0) {
            const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            throwZipError(zipPath, reason);
        }
    }

    // The files are read and the archive written only here, through a
    // temporary file that replaces zipPath when complete.
    if (zip_close(archive) != 0) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        throwZipError(zipPath, reason);
    }
}
