// A folder's files with their SHA-256 digests, for tests that a failed or
// cancelled step left a folder byte for byte as it was.
#pragma once

#include "support/FileBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QString>

// Every file below the folder, by its relative path; files below the
// subfolder leftOut (a relative path) are passed over when one is given.
inline QMap<QString, QByteArray> folderDigests(const QString &folder, const QString &leftOut = {})
{
    QMap<QString, QByteArray> digests;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (!leftOut.isEmpty() && relative.startsWith(leftOut + u'/'))
            continue;
        digests.insert(relative, QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex());
    }
    return digests;
}
