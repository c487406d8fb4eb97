// A second program adding formulas through the program's own code, so that
// tests can have two of them change the custom file at the same moment.
//   ombrolex-test-formula-writer PATH CITY TIMES
// adds TIMES formulas of the city CITY (province 测试省) to the file PATH;
//   ombrolex-test-formula-writer PATH --hold
// takes the file's lock as a change does, says "locked" and waits to be
// killed, as a window that crashed in the middle of a save.

#include "CustomFormulaFile.h"
#include "OmbrolexError.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QStringList>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[2] == QStringLiteral("--hold")) {
        QLockFile lock(arguments[1] + QStringLiteral(".lock"));
        if (!lock.lock())
            return 1;
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
    if (arguments.size() != 4)
        return 2;
    TCustomFormulaLines lines(arguments[1]);
    lines.LoadCustomFormulas();
    const int times = arguments[3].toInt();
    try {
        for (int i = 0; i < times; ++i) {
            lines.AppendCustomFormula({QStringLiteral("测试省"), arguments[2], 4369, QString::number(1000 + i),
                                       QStringLiteral("0.5"), {}, QStringLiteral("8"), QStringLiteral("0.7")});
        }
    } catch (const OmbrolexError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
