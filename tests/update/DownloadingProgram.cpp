// Downloads an update package the way the update window does and tells how
// much memory the download added at its peak, for the test that a fast
// endless body cannot fill the memory (measured in a process of its own, so
// that nothing else the tests do counts):
//   ombrolex-test-downloading-program ADDRESS PACKAGEPATH LIMITBYTES
// prints "peak <bytes>" and the failure message, if any.
#include "UpdateDownload.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// A field of /proc/self/status in bytes.
qint64 statusBytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return 2;
    TUpdateDownload download;
    download.setPackageSizeLimit(arguments[3].toLongLong());
    QString failure;
    QObject::connect(&download, &TUpdateDownload::failed, [&](const QString &text) { failure = text; });
    // The peak so far reset to what is resident now ("5": clear VmHWM).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 3;
    clear.close();
    const qint64 before = statusBytes("VmRSS");
    download.start(arguments[1], arguments[2]);
    download.wait();
    std::printf("peak %lld\n%s\n", static_cast<long long>(statusBytes("VmHWM") - before), qPrintable(failure));
    return 0;
}
