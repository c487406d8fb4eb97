/*
 * Turns the reason for a failed file operation into a short Chinese text for the user.
 * fromErrorCode sends an error that maps to a generic errno condition to fromErrno and any other
 * to fromSystemText with the system's message. Each route ends, for a reason it does not know, in
 * "系统错误（…）" around the system's own words.
 */
#include "FileErrorText.h"

#include <cerrno>
#include <cstring>

#include <utility>

namespace FileErrorText {

namespace {

// One shared text per reason, so the errno switch and every system wording of the same case give
// the user identical words.
const QString kNoSpace = QStringLiteral("磁盘空间不足");
const QString kNotFound = QStringLiteral("文件或文件夹不存在");
const QString kDenied = QStringLiteral("没有访问权限");
const QString kIsFolder = QStringLiteral("这是一个文件夹，不是文件");
const QString kNameTooLong = QStringLiteral("文件名太长");
const QString kReadOnly = QStringLiteral("磁盘是只读的");
const QString kQuota = QStringLiteral("超出磁盘配额");
const QString kInUse = QStringLiteral("文件正被另一个程序使用");
const QString kIo = QStringLiteral("磁盘读写出错");
const QString kExists = QStringLiteral("文件已存在");
const QString kNotFolder = QStringLiteral("路径中有一部分不是文件夹");
const QString kTooBig = QStringLiteral("文件太大");
const QString kTooManyLinks = QStringLiteral("符号链接层数太多");

// Lower-case texts as glibc's strerror, Qt and Windows' FormatMessage say
// them; Qt's own texts come first where it words a case itself.
const std::pair<const char *, const QString *> kTexts[] = {
    {"no space left on device", &kNoSpace},
    {"there is not enough space on the disk", &kNoSpace},
    {"disk full", &kNoSpace},
    {"no such file or directory", &kNotFound},
    {"the system cannot find the file specified", &kNotFound},
    {"the system cannot find the path specified", &kNotFound},
    {"permission denied", &kDenied},
    {"access is denied", &kDenied},
    {"operation not permitted", &kDenied},
    {"is a directory", &kIsFolder},
    {"file to open is a directory", &kIsFolder},
    {"file name too long", &kNameTooLong},
    {"the filename or extension is too long", &kNameTooLong},
    {"read-only file system", &kReadOnly},
    {"disk quota exceeded", &kQuota},
    {"the process cannot access the file because it is being used by another process", &kInUse},
    {"sharing violation", &kInUse},
    {"input/output error", &kIo},
    {"file exists", &kExists},
    {"not a directory", &kNotFolder},
    {"file too large", &kTooBig},
    {"too many levels of symbolic links", &kTooManyLinks},
    // A Chinese Windows says them in Chinese already, but in its own words.
    {"找不到文件", &kNotFound},
    {"系统找不到指定的文件", &kNotFound},
    {"找不到路径", &kNotFound},
    {"系统找不到指定的路径", &kNotFound},
    {"拒绝访问", &kDenied},
    {"磁盘空间不足", &kNoSpace},
    {"磁盘空间不足，无法执行此操作", &kNoSpace},
    {"文件名或扩展名太长", &kNameTooLong},
    {"另一个程序正在使用此文件，进程无法访问", &kInUse},
};

} // namespace

QString fromErrno(int errnoValue)
{
    switch (errnoValue) {
    // Zero means no error, and the empty result lets callers test isEmpty() to tell that nothing
    // failed.
    case 0: return {};
    case ENOSPC: return kNoSpace;
    case ENOENT: return kNotFound;
    case EACCES:
    case EPERM: return kDenied;
    case EISDIR: return kIsFolder;
    case ENAMETOOLONG: return kNameTooLong;
    case EROFS: return kReadOnly;
#ifdef EDQUOT
    case EDQUOT: return kQuota;
#endif
    case EIO: return kIo;
    case EEXIST: return kExists;
    case ENOTDIR: return kNotFolder;
    case EFBIG: return kTooBig;
#ifdef ELOOP
    case ELOOP: return kTooManyLinks;
#endif
    // strerror's text comes in the local 8-bit encoding, so it is converted with fromLocal8Bit
    // rather than as UTF-8.
    default: return QStringLiteral("系统错误（%1）").arg(QString::fromLocal8Bit(std::strerror(errnoValue)));
    }
}

QString fromSystemText(const QString &systemText)
{
    QString text = systemText.trimmed();
    if (text.isEmpty())
        return {};
    // Strips trailing ASCII and ideographic full stops, so "Access is denied." lowers to "access
    // is denied" and maps to the permission text.
    while (text.endsWith(u'.') || text.endsWith(QChar(0x3002)))
        text.chop(1);
    const QString lower = text.toLower();
    for (const auto &[english, chinese] : kTexts) {
        const QString known = QString::fromUtf8(english);
        // Also matching after ": " catches a system text with a leading prefix, e.g. "open: no
        // such file or directory" ends with ": no such file or directory".
        if (lower == known || lower.endsWith(QStringLiteral(": ") + known))
            return *chinese;
    }
    return QStringLiteral("系统错误（%1）").arg(text);
}

QString fromErrorCode(const std::error_code &error)
{
    if (!error)
        return {};
    // default_error_condition moves a system-category code that corresponds to an errno into the
    // generic category, so such a Windows error reaches fromErrno too.
    const std::error_condition condition = error.default_error_condition();
    if (condition.category() == std::generic_category())
        return fromErrno(condition.value());
    return fromSystemText(QString::fromLocal8Bit(error.message()));
}

} // namespace FileErrorText
