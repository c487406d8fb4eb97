// Writing files so that a full disk, a size limit or a killed process never
// leaves a torn file behind, and never passes for success.
//
// saveWholeFile writes the new content beside the file, unbuffered, and
// renames it over the old one only once every byte is on disk; writeAll
// writes a block to an open device to the last byte or reports why not.
// isSpecialFile tells the files a reader must not open: a FIFO or a device
// would block the reader or hand it endless bytes. openForReading opens a
// file another program may be replacing through saveWholeFile that moment.
#pragma once

#include <QByteArray>
#include <QString>

class QFile;
class QIODevice;

namespace FileWriting {

// Empty on success, else the system's reason in Chinese ("磁盘空间不足").
// On failure the old file, if any, is left as it was.
QString saveWholeFile(const QString &path, const QByteArray &bytes);

// Writes every byte; a short write is followed by another, so that a full
// disk ends in an error carrying the system's reason. False on failure; the
// reason is the device's errorString().
bool writeAll(QIODevice &device, const QByteArray &bytes);

// True when something other than a regular file (or a link to one) stands
// at the path: a folder, a FIFO, a device, a socket.
bool isSpecialFile(const QString &path);

// QFile::open(ReadOnly); on Windows it waits out, briefly, another process
// replacing the file, during which Windows refuses it ("Sharing violation").
bool openForReading(QFile &file);

} // namespace FileWriting
