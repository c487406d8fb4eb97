// The form of a file name libzip opens: on Windows it widens the name from
// UTF-8 itself, so the system's narrow code page (GBK) would miss Chinese
// folders; elsewhere the bytes Qt gives the file system.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray ZipFileName(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}
