#include "FileWriting.h"

#include "FileErrorText.h"
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <QDeadlineTimer>
#include <QThread>
#endif

namespace FileWriting {

namespace {

QString SaveOnce(const QString &path, const QByteArray &bytes, QFileDevice::FileError &error)
{
    QSaveFile file(path);
    // Unbuffered, because QSaveFile::commit() does not notice a failure of
    // the final flush of its buffer and would rename a torn file into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.error();
        return FileErrorText::fromSystemText(file.errorString());
    }
    if (!writeAll(file, bytes)) {
        error = file.error();
        const QString reason = FileErrorText::fromSystemText(file.errorString());
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        error = file.error();
        return FileErrorText::fromSystemText(file.errorString());
    }
    error = QFileDevice::NoError;
    return {};
}

} // namespace

QString saveWholeFile(const QString &path, const QByteArray &bytes)
{
    QFileDevice::FileError error = QFileDevice::NoError;
#ifdef Q_OS_WIN
    // Windows refuses to replace a file another process has open this very
    // moment (reading it, or replacing it too: "Access is denied"), where
    // Linux replaces it at once; such a hold lasts milliseconds.
    const QDeadlineTimer deadline(2000);
    for (;;) {
        const QString reason = SaveOnce(path, bytes, error);
        if (error != QFileDevice::RenameError || deadline.hasExpired())
            return reason;
        QThread::msleep(10);
    }
#else
    return SaveOnce(path, bytes, error);
#endif
}

bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool openForReading(QFile &file)
{
#ifdef Q_OS_WIN
    const QDeadlineTimer deadline(2000);
    while (!file.open(QIODevice::ReadOnly)) {
        // A replaced file keeps its name throughout; a missing one is no wait.
        if (deadline.hasExpired() || !QFileInfo::exists(file.fileName()))
            return false;
        QThread::msleep(10);
    }
    return true;
#else
    return file.open(QIODevice::ReadOnly);
#endif
}

bool isSpecialFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

} // namespace FileWriting
