// ombrolex-calc: the main window's calculation from the command line.

#include "WindowFont.h"
#include "CalcCommandLine.h"
#include "CalcRun.h"
#include "TerminationCleanup.h"
#include "AppPaths.h"
#include "CatalogueResource.h"

#include <QGuiApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>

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

} // namespace

int main(int argc, char *argv[])
{
    // Before Qt starts any thread: they all inherit the blocked signals.
    TerminationCleanup::install();
    QtDefaultHandler = qInstallMessageHandler(DropQtNotes);
    // Fonts are measured, nothing is shown: never a display, whatever the
    // environment names (an ssh session or cron has none to give).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A reader that goes away early (| head) must not end the run before it
    // removes its temporary catalogue: writes then fail quietly instead.
    std::signal(SIGPIPE, SIG_IGN);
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
