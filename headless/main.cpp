// ombrolex-calc: the main window's calculation from the command line.

#include "WindowFont.h"
#include "CalcCommandLine.h"
#include "CalcCompile.h"
#include "CalcRun.h"
#include "TerminationCleanup.h"
#include "AppPaths.h"
#include "CatalogueResource.h"

#include <QGuiApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>
#endif

namespace {

QtMessageHandler QtDefaultHandler = nullptr;

// Standard error carries the tool's own messages; Qt's notes about the
// environment (no XDG_RUNTIME_DIR and the like) would read as failures to a
// script. Critical and fatal messages still get through.
void DropQtNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QtDefaultHandler(type, context, message);
}

#ifdef Q_OS_WIN
// The reports are UTF-8 with "\n" line ends, byte for byte as on Linux, so a
// script reads the same file on both: no "\r\n" from text mode, and a
// console told to show UTF-8.
void WriteOutputAsIs()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    // Before Qt starts any thread: they all inherit the blocked signals.
    TerminationCleanup::install();
    QtDefaultHandler = qInstallMessageHandler(DropQtNotes);
    // Fonts are measured, nothing is shown: never a display, whatever the
    // environment names (an ssh session or cron has none to give). Windows
    // needs none for its fonts, and its own platform reads them, as the
    // window does; Qt's offscreen one there reads only the folder
    // QT_QPA_FONTDIR names, so it stays only where that is asked for.
#ifdef Q_OS_WIN
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen"))
        qputenv("QT_QPA_PLATFORM", "windows");
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // A reader that goes away early (| head) must not end the run before it
    // removes its temporary catalogue: writes then fail quietly instead.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef Q_OS_WIN
    WriteOutputAsIs();
#endif
    QGuiApplication app(argc, argv);
    InstallFontSubstitutes();

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    // argv as Qt left it, without its own options: in step with arguments().
    QList<QByteArray> nativeArguments;
    for (int i = 0; i < argc; ++i)
        nativeArguments.append(QByteArray(argv[i]));
    if (IsCompileRequest(QGuiApplication::arguments()))
        return RunCompile(QGuiApplication::arguments(), nativeArguments, out, err);
    TCalcCommandLine commandLine;
    if (!commandLine.parse(QGuiApplication::arguments(), nativeArguments)) {
        err << commandLine.errorText() << Qt::endl;
        return CalcExit::WrongInput;
    }
    if (commandLine.request().mode == TCalcRequest::Mode::Help) {
        out << TCalcCommandLine::helpText() << Qt::flush;
        return CalcExit::Success;
    }
    return RunCalc(commandLine.request(), CatalogueResourcePath, TAppPaths::standard().CustomFormulaPath, out, err);
}
