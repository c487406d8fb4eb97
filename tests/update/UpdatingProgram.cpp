// A program that updates itself the way the program does, for the test of
// the whole update on the system it runs on:
//   ombrolex-test-updating-program install PUBLICKEYHEX
// installs "update/update.zip" (signed for 1.11) over its own folder, which
// starts the new program file, and ends; started without arguments (as the
// update starts the new program) it writes "started.txt" beside itself;
//   ombrolex-test-updating-program repair
// repairs an interrupted update as the program does at its start and prints
// what it did.
//
// OMBROLEX_KILL_AT_STEP=N kills the process (SIGKILL, as kill -9 or a power
// cut would end it) right after the N-th rename or link of the swap.
#include "OmbrolexError.h"
#include "UpdateFileList.h"
#include "UpdateInstallation.h"
#include "UpdateJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

#ifndef Q_OS_WIN
#include <csignal>
#include <dlfcn.h>

namespace {

void countSwapStep(int result, const char *from, const char *to)
{
    static int steps = 0;
    static const int killAt = qEnvironmentVariableIntValue("OMBROLEX_KILL_AT_STEP");
    if (result == 0 && killAt > 0 && (std::strstr(from, ".ombrolex-") || std::strstr(to, ".ombrolex-"))
        && ++steps == killAt)
        std::raise(SIGKILL);
}

} // namespace

extern "C" int rename(const char *from, const char *to)
{
    using Call = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    countSwapStep(result, from, to);
    return result;
}

extern "C" int link(const char *from, const char *to)
{
    using Call = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "link"));
    const int result = real(from, to);
    countSwapStep(result, from, to);
    return result;
}
#endif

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
    if (arguments.size() == 2 && arguments[1] == QLatin1String("repair")) {
        const TUpdateJournal::Repair repair = TUpdateJournal::repair(appDir);
        const char *said = repair == TUpdateJournal::Repair::Completed    ? "completed"
                           : repair == TUpdateJournal::Repair::RolledBack ? "rolled back"
                           : repair == TUpdateJournal::Repair::Failed     ? "failed"
                                                                          : "nothing";
        std::printf("%s\n", said);
        return 0;
    }
    if (arguments.size() != 3 || arguments[1] != QLatin1String("install"))
        return 2;
    const QString program = QCoreApplication::applicationFilePath();
    // The running version's list, as the program carries it embedded.
    QStringList oldList = {QFileInfo(program).fileName()};
    QFile listFile(appDir + QStringLiteral("update.ini"));
    if (listFile.open(QIODevice::ReadOnly))
        oldList = ParseUpdateFileList(listFile.readAll());
    TUpdateInstallation installation({appDir, program, oldList}, arguments[2].toLatin1());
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
