// File lists of the update: the embedded UPDATEINI of the running version and
// the "update.ini" of a package. One file a line, its path relative to the
// program folder with "\" between folder and file; blank lines skipped. GBK
// unless the list starts with a UTF-8 or UTF-16 byte-order mark.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The non-blank lines, trimmed of blanks and control characters.
QStringList ParseUpdateFileList(const QByteArray &bytes);

// The line or entry name as a relative path with "/" separators, or an empty
// text when it is absolute, names a drive or stream (":"), or climbs out with
// "..". "." and empty components are dropped.
QString SafeRelativePath(const QString &path);

// The running version's list, built into the program.
QStringList EmbeddedUpdateFileList();
