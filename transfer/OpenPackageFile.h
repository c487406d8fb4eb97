// An update package held open from its check to its unpacking, so that the
// bytes whose digest matched the signature are the bytes unpacked: a package
// swapped or replaced in the update folder after the check is never read
// (on Windows the open file cannot even be renamed or deleted meanwhile).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

class TOpenPackageFile
{
public:
    // Throws OmbrolexError when the file cannot be opened.
    explicit TOpenPackageFile(const QString &path);
    ~TOpenPackageFile();
    TOpenPackageFile(const TOpenPackageFile &) = delete;
    TOpenPackageFile &operator=(const TOpenPackageFile &) = delete;

    // SHA-256 of the whole file as lower-case hex; leaves it at its start.
    QByteArray sha256Hex();
    // Hands the open file over (to libzip, which closes it).
    std::FILE *release();

private:
    QString m_path;
    std::FILE *m_file = nullptr;
};
