// The reasons the system gives, as the program passes them on (in Chinese),
// for the failures the tests bring about on purpose. They are worded by the
// system (Linux and Windows differ), so the tests ask it rather than spell
// them.
#pragma once

#include "FileErrorText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

// Why a whole-file save fails when the file's folder is a plain file.
inline QString NotAFolderReason()
{
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("plain")));
    if (!blocker.open(QIODevice::WriteOnly))
        return blocker.errorString();
    blocker.close();
    QSaveFile below(folder.filePath(QStringLiteral("plain/file")));
    below.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return FileErrorText::fromSystemText(below.errorString());
}

// Why a file that is not there cannot be opened for reading.
inline QString MissingFileReason()
{
    QTemporaryDir folder;
    QFile missing(folder.filePath(QStringLiteral("missing")));
    missing.open(QIODevice::ReadOnly);
    return FileErrorText::fromSystemText(missing.errorString());
}

// Why a file cannot be created in a folder that is not there.
inline QString MissingFolderReason()
{
    QTemporaryDir folder;
    QSaveFile below(folder.filePath(QStringLiteral("missing/file")));
    below.open(QIODevice::WriteOnly);
    return FileErrorText::fromSystemText(below.errorString());
}

// The environment variable the temporary folder is read from.
inline const char *TemporaryFolderVariable()
{
#ifdef Q_OS_WIN
    return "TMP";
#else
    return "TMPDIR";
#endif
}
