// A program that updates itself the way the program does, for the test of
// the whole update on the system it runs on:
//   ombrolex-test-updating-program install PUBLICKEYHEX
// installs "update/update.zip" (signed for 1.11) over its own folder, which
// starts the new program file, and ends; started without arguments (as the
// update starts the new program) it writes "started.txt" beside itself.
#include "OmbrolexError.h"
#include "UpdateInstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString appDir = QCoreApplication::applicationDirPath() + u'/';
    if (arguments.size() == 1) {
        QSaveFile marker(appDir + QStringLiteral("started.txt"));
        const QByteArray text = QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toUtf8();
        return marker.open(QIODevice::WriteOnly) && marker.write(text) == text.size() && marker.commit() ? 0 : 1;
    }
    if (arguments.size() != 3 || arguments[1] != QLatin1String("install"))
        return 2;
    const QString program = QCoreApplication::applicationFilePath();
    TUpdateInstallation installation({appDir, program, {QFileInfo(program).fileName()}}, arguments[2].toLatin1());
    try {
        const TUpdateInstallResult result = installation.install(
            QStringLiteral("1.11"), QStringLiteral("1.10"), [](TUpdateInstallation::Stage) { return true; });
        std::printf("started %s\nbatch %s\n", qPrintable(QDir::toNativeSeparators(result.startedProgram)),
                    qPrintable(QDir::toNativeSeparators(result.batchFile)));
    } catch (const OmbrolexError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
