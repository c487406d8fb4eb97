// The system's reasons for a failed file operation, in Chinese. Users read
// Chinese messages; strerror's and Windows' English texts reach them only
// when we do not know the reason, and then in parentheses.
#pragma once

#include <QString>

#include <system_error>

namespace FileErrorText {

// The reason for an errno value (ENOSPC → "磁盘空间不足"); empty for 0.
QString fromErrno(int errnoValue);

// The reason for a system text as QFile::errorString() gives it on Linux or
// Windows ("No such file or directory" → "文件或文件夹不存在"). An unknown
// text comes back as "系统错误（text）"; an empty one as empty.
QString fromSystemText(const QString &systemText);

// The reason for a std::filesystem error: by its errno where it maps to one
// (on Windows too), else by the system's text.
QString fromErrorCode(const std::error_code &error);

} // namespace FileErrorText
