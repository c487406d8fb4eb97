// A QString path as std::filesystem takes it, in Qt's own file name
// encoding: a wide-string path would go through the C locale on Unix and
// fail on Chinese names.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <filesystem>

inline std::filesystem::path FilesystemPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
