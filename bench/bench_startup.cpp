// Start-up time and peak memory of the ready program against a minimal Qt
// window, measured on whole processes: process start, library loading,
// window creation and first paint all count.
//
// Without a mode argument this binary is the driver. It runs
// bench_minimal_window (beside it) and itself with --program alternately
// (one unmeasured warm-up each, then --runs=N each, default 15) on the
// offscreen platform, times every child from spawn to exit and reads its
// peak resident set from wait4. It prints
// the medians and their ratios:
//   startup minimal: X ms / startup program: Y ms / startup ratio: Y/X
//   memory minimal: A MiB / memory program: B MiB / memory ratio: B/A
// with a goal verdict after each ratio. A missed goal is a measurement, not
// a failure; a child that fails or hangs is.
//
// bench_minimal_window: the floor, a bare Qt window of the main window's
// client size and font showing a line of Chinese, linking Qt Widgets only
// (the least any Chinese window of this kind costs, its CJK font included).
// --program APPDIR SETTINGSDIR: the program's application object and main
// window with the embedded catalogue, its files in the two folders. The
// driver writes a last state there first, so start-up restores a city.
// Both exit at the first idle moment after they are ready and their text box
// has been painted (ExitWhenPainted.h).

#include "ExitWhenPainted.h"
#include "MessageBoxes.h"
#include "OmbrolexApplication.h"
#include "UnitStormCalc.h"
#include "AppPaths.h"
#include "IniFile.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr double StartupGoal = 1.3;
constexpr double MemoryGoal = 1.2;

int runProgram(int argc, char **argv, const QString &appDir, const QString &settingsDir)
{
    OmbrolexApplication app(argc, argv);
    OmbrolexApplication::setApplicationName(QStringLiteral("霁川衡流"));
    // A message would be a modal box in the real program: here it is a failure.
    bool failed = false;
    MessageBoxes::setSink([&failed](MessageBoxes::Kind, const QString &caption, const QString &text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        failed = true;
    });
    int code = 0;
    {
        TFormStormCalc window(TAppPaths::under(appDir, settingsDir));
        ExitWhenPainted exitWatch(window.Memo_Result->viewport(), [&window] {
            return window.isStarted() && !window.Memo_Result->document()->isEmpty();
        });
        window.show();
        exitWatch.start();
        code = app.exec();
    }
    return failed && code == 0 ? 1 : code;
}

struct Sample
{
    double milliseconds = 0;
    double peakMiB = 0;
};

double seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the program with the arguments; its output goes to the log file,
// shown only when the child fails.
Sample runChild(const std::string &program, const std::vector<std::string> &arguments, const std::string &logPath)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    const double start = seconds();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(spawned));
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::fprintf(stderr, "wait4: %s\n", std::strerror(errno));
        std::exit(1);
    }
    const double end = seconds();

    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed (%s %d); its output:\n", program.c_str(), arguments.front().c_str(),
                     WIFEXITED(status) ? "exit code" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        if (FILE *log = std::fopen(logPath.c_str(), "r")) {
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, log)) > 0)
                std::fwrite(buffer, 1, n, stderr);
            std::fclose(log);
        }
        std::exit(1);
    }
    // ru_maxrss is in KiB on Linux.
    return {(end - start) * 1000.0, double(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printComparison(const char *name, const char *unit, double minimal, double program, double goal)
{
    const double ratio = program / minimal;
    std::printf("%s minimal: %.1f %s\n", name, minimal, unit);
    std::printf("%s program: %.1f %s\n", name, program, unit);
    std::printf("%s ratio: %.2f\n", name, ratio);
    std::printf("%s goal (<= %.1f): %s\n", name, goal, ratio <= goal ? "met" : "missed");
}

int runDriver(int argc, char **argv)
{
    int runs = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        // Google Benchmark's options, passed to every benchmark, mean nothing here.
    }

    char selfBuffer[4096];
    // The floor is a program of its own, beside this one.
    const ssize_t length = readlink("/proc/self/exe", selfBuffer, sizeof selfBuffer - 1);
    if (length <= 0) {
        std::perror("readlink /proc/self/exe");
        return 1;
    }
    const std::string self(selfBuffer, size_t(length));
    const std::string floorProgram = self.substr(0, self.rfind('/') + 1) + "bench_minimal_window";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QTemporaryDir appDir;
    QTemporaryDir settingsDir;
    QTemporaryDir logDir;
    if (!appDir.isValid() || !settingsDir.isValid() || !logDir.isValid()) {
        std::fprintf(stderr, "cannot create temporary folders\n");
        return 1;
    }
    // A last state to restore: an auto-calculation city with its inputs.
    const TAppPaths paths = TAppPaths::under(appDir.path(), settingsDir.path());
    paths.createOptionsFolder();
    TIniFile ini(paths.OptionsIniPath);
    ini.WriteString(QStringLiteral("LASTDATA"), QStringLiteral("省"), QStringLiteral("广东"));
    ini.WriteString(QStringLiteral("LASTDATA"), QStringLiteral("市"), QStringLiteral("广州(中心城区)"));
    ini.WriteString(QStringLiteral("LASTDATA"), QStringLiteral("重现期"), QStringLiteral("5"));
    ini.WriteString(QStringLiteral("LASTDATA"), QStringLiteral("降雨历时"), QStringLiteral("20"));

    const std::vector<std::string> minimal{"--minimal"}; // its mode is its name; the argument names it in logs
    const std::vector<std::string> program{"--program", appDir.path().toStdString(), settingsDir.path().toStdString()};
    const std::string log = logDir.filePath(QStringLiteral("child.log")).toStdString();

    runChild(floorProgram, minimal, log);
    runChild(self, program, log);
    std::vector<double> minimalTimes, programTimes, minimalPeaks, programPeaks;
    for (int i = 0; i < runs; ++i) {
        const Sample m = runChild(floorProgram, minimal, log);
        const Sample p = runChild(self, program, log);
        minimalTimes.push_back(m.milliseconds);
        minimalPeaks.push_back(m.peakMiB);
        programTimes.push_back(p.milliseconds);
        programPeaks.push_back(p.peakMiB);
    }
    printComparison("startup", "ms", median(minimalTimes), median(programTimes), StartupGoal);
    printComparison("memory", "MiB", median(minimalPeaks), median(programPeaks), MemoryGoal);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    return runDriver(argc, argv);
}
