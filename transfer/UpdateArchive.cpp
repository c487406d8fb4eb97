/*
 * Opens a ZIP update package through libzip and checks every entry before anything is unpacked.
 * Both constructors open the archive read-only with consistency checks and call readEntries(),
 * which refuses unsafe names, symbolic links, encrypted or duplicate entries and oversized claimed
 * totals, records each entry, and parses update.ini. extractTo() then walks the recorded entries
 * in archive order, streaming each through streamEntry() into a QSaveFile while one shared byte
 * budget shrinks. Every refusal is thrown as OmbrolexError with its reason.
 */
#include "UpdateArchive.h"

#include "OmbrolexError.h"
#include "FileErrorText.h"
#include "UpdateFileList.h"
#include "UserOwnFiles.h"
#include "ZipFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>

#include <optional>

#include <zip.h>

namespace {

const QString FileListName = QStringLiteral("update.ini");

zip_t *zipOf(void *archive) { return static_cast<zip_t *>(archive); }

[[noreturn]] void refuse(const QString &reason)
{
    throw OmbrolexError(QStringLiteral("更新包无法安装：%1").arg(reason));
}

QString unpackedTooLarge(qint64 limit)
{
    return QStringLiteral("解压后超过 %1 MB，不是正常的更新包").arg(limit / (1024 * 1024));
}

// A list of a few hundred lines; more is no list of ours.
constexpr qint64 FileListMaximumBytes = 1024 * 1024;

// The upper 16 bits of a Unix-made entry's external attributes hold its st_mode. These pick out
// the file type, and the symbolic-link type within it.
constexpr quint32 UnixTypeMask = 0170000;
constexpr quint32 UnixSymbolicLink = 0120000;

// An entry's name. Without the UTF-8 flag a ZIP's names are in the packer's
// code page, which for a Chinese Windows zipper is GBK, not the CP437 the
// format names; names that are valid UTF-8 are taken as such (zippers on
// Unix write UTF-8 without the flag).
std::optional<QString> nameOf(zip_t *archive, zip_uint64_t index)
{
    const char *raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return std::nullopt;
    const QByteArray bytes(raw);
    const char *strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    // Flagged UTF-8, or plain ASCII: the strict reading changes nothing.
    if (strict && bytes == strict)
        return QString::fromUtf8(bytes);
    QStringDecoder utf8(QStringConverter::Utf8);
    // A name that decodes as UTF-8 without error is kept. Only invalid UTF-8 falls through to GBK.
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return asUtf8;
    QStringDecoder gbk("GBK");
    return QString(gbk.decode(bytes));
}

} // namespace

void TUpdateArchive::ZipCloser::operator()(void *archive) const
{
    zip_discard(zipOf(archive));
}

TUpdateArchive::TUpdateArchive(const QString &zipPath, qint64 unpackedSizeLimit)
    : m_unpackedSizeLimit(unpackedSizeLimit)
{
    int errorCode = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks on opening, so more damaged
    // packages fail here rather than partway through unpacking.
    zip_t *archive = zip_open(ZipFileName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        refuse(QStringLiteral("不是有效的压缩包（%1）").arg(reason));
    }
    m_archive.reset(archive);
    readEntries();
}

TUpdateArchive::TUpdateArchive(std::FILE *package, qint64 unpackedSizeLimit) : m_unpackedSizeLimit(unpackedSizeLimit)
{
    zip_error_t error;
    zip_error_init(&error);
    const auto finish = qScopeGuard([&error] { zip_error_fini(&error); });
    zip_source_t *source = zip_source_filep_create(package, 0, -1, &error);
    if (!source) {
        // The source was never made, so nothing else owns package, and it is closed here before
        // refusing.
        std::fclose(package);
        refuse(QStringLiteral("不是有效的压缩包（%1）").arg(QString::fromLocal8Bit(zip_error_strerror(&error))));
    }
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        // The source is freed only when opening fails. On success the archive owns it.
        zip_source_free(source);
        refuse(QStringLiteral("不是有效的压缩包（%1）").arg(QString::fromLocal8Bit(zip_error_strerror(&error))));
    }
    m_archive.reset(archive);
    readEntries();
}

void TUpdateArchive::readEntries()
{
    zip_t *archive = zipOf(m_archive.get());
    QSet<QString> seen;
    qint64 fileListIndex = -1;
    quint64 claimedSize = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::optional<QString> entryName = nameOf(archive, zip_uint64_t(i));
        if (!entryName)
            refuse(QStringLiteral("第 %1 个文件的名称无法读取").arg(i + 1));
        const QString name = *entryName;
        // SafeRelativePath gives an empty result for a name that would leave the update folder.
        // The path it returns is the one extraction writes to.
        const QString path = SafeRelativePath(name);
        if (path.isEmpty())
            refuse(QStringLiteral("其中的“%1”会解压到更新文件夹之外").arg(name));
        if (IsShortFileNameForm(path))
            refuse(QStringLiteral("其中的“%1”是 Windows 短文件名的形式，在 Windows 上可能指向别的文件").arg(name));

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // For Unix-made entries the mode sits in the high 16 bits, e.g. 0120777 for a link or
        // 0100755 for an executable file.
        const quint32 mode = attributes >> 16;
        if (system == ZIP_OPSYS_UNIX && (mode & UnixTypeMask) == UnixSymbolicLink)
            refuse(QStringLiteral("其中的“%1”是符号链接").arg(name));

        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            refuse(QStringLiteral("其中的“%1”无法读取").arg(name));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            refuse(QStringLiteral("其中的“%1”是加密的").arg(name));
        // Sizes count only when libzip knows them. The running sum refuses as soon as it passes
        // the limit, e.g. two 600 MiB entries against the 1 GiB default.
        if (stat.valid & ZIP_STAT_SIZE) {
            claimedSize += stat.size;
            if (claimedSize > quint64(m_unpackedSizeLimit))
                refuse(unpackedTooLarge(m_unpackedSizeLimit));
        }

        // Folder entries are told apart by a trailing slash or backslash and are left out of the
        // duplicate and file-list checks.
        const bool isFolder = name.endsWith(u'/') || name.endsWith(u'\\');
        if (!isFolder) {
            // Case folding makes "A.txt" and "a.TXT" one key, so entries that would collide on
            // Windows are refused. update.ini is found the same way, whatever its case.
            const QString key = path.toCaseFolded();
            if (seen.contains(key))
                refuse(QStringLiteral("其中的“%1”出现了不止一次").arg(path));
            seen.insert(key);
            if (key == FileListName)
                fileListIndex = i;
        }
        // Any of the three execute bits marks the entry, and extractTo later adds execute
        // permission for everyone to its file.
        const bool executable = system == ZIP_OPSYS_UNIX && (mode & 0111);
        m_entries.append({quint64(i), path, isFolder, executable});
    }

    if (fileListIndex < 0)
        refuse(QStringLiteral("缺少文件清单 update.ini"));
    // The list is read with a 1 MiB cap, so an oversized update.ini is refused rather than loaded
    // whole.
    m_fileList = ParseUpdateFileList(readEntry(quint64(fileListIndex), FileListMaximumBytes));
    // Every listed path must match a file entry, compared case-folded like the entries themselves.
    for (const QString &line : m_fileList) {
        const QString path = SafeRelativePath(line);
        // Lines that would leave the program folder are skipped when installing.
        if (!path.isEmpty() && !seen.contains(path.toCaseFolded()))
            refuse(QStringLiteral("update.ini 列出的“%1”不在更新包中").arg(line));
    }
}

TUpdateArchive::~TUpdateArchive() = default;

qint64 TUpdateArchive::streamEntry(quint64 index, qint64 limit,
                                  const std::function<bool(const char *, qint64)> &write) const
{
    zip_file_t *file = zip_fopen_index(zipOf(m_archive.get()), index, 0);
    if (!file)
        refuse(QString::fromLocal8Bit(zip_strerror(zipOf(m_archive.get()))));
    const auto close = qScopeGuard([file] { zip_fclose(file); });
    char buffer[65536];
    qint64 total = 0;
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        total += got;
        // Counts bytes actually decompressed, checked after each piece. The message names the
        // overall limit even when limit is a smaller remaining budget.
        if (total > limit)
            refuse(unpackedTooLarge(m_unpackedSizeLimit));
        // A write callback returning false stops the stream at once and yields -1, leaving the
        // caller to report the failure.
        if (!write(buffer, qint64(got)))
            return -1;
    }
    if (got < 0)
        refuse(QStringLiteral("解压出错（%1）").arg(QString::fromLocal8Bit(zip_file_strerror(file))));
    return total;
}

QByteArray TUpdateArchive::readEntry(quint64 index, qint64 limit) const
{
    QByteArray bytes;
    streamEntry(index, limit, [&bytes](const char *data, qint64 size) {
        bytes.append(data, qsizetype(size));
        return true;
    });
    return bytes;
}

void TUpdateArchive::extractTo(const QString &folder, QStringList *written) const
{
    const QDir root(folder);
    // One budget covers the whole package, and each entry may unpack to what is left. E.g. with
    // 1024 MiB and a first file of 1000 MiB, the next may give only 24 MiB.
    qint64 remaining = m_unpackedSizeLimit;
    for (const Entry &entry : m_entries) {
        const QString target = root.filePath(entry.path);
        if (entry.isFolder) {
            if (!QDir().mkpath(target))
                throw OmbrolexError(QStringLiteral("无法创建文件夹“%1”").arg(QDir::toNativeSeparators(target)));
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent))
            throw OmbrolexError(QStringLiteral("无法创建文件夹“%1”").arg(QDir::toNativeSeparators(parent)));
        // QSaveFile writes to a temporary file and replaces the target only on commit(). A throw
        // before commit leaves the old file as it was.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw OmbrolexError(QStringLiteral("文件“%1”无法写入：%2")
                                    .arg(QDir::toNativeSeparators(target), file.errorString()));
        const qint64 size = streamEntry(entry.index, remaining, [&file](const char *data, qint64 length) {
            return file.write(data, length) == length;
        });
        // size < 0 means a write fell short. A failed commit() means the file did not replace the
        // target. Either way errorString explains it.
        if (size < 0 || !file.commit())
            throw OmbrolexError(QStringLiteral("文件“%1”无法写入：%2")
                                    .arg(QDir::toNativeSeparators(target),
                                         FileErrorText::fromSystemText(file.errorString())));
        written->append(target);
        remaining -= size;
        if (entry.executable)
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser
                                              | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    }
}
