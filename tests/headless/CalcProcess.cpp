/*
 * Runs the calc program for headless tests, either directly or under /bin/sh, with TMPDIR pointed
 * at the test's temporary directory, and collects its exit code and UTF-8 output. Both runners
 * share one helper, and a helper writes custom formula files in GBK.
 */
#include "CalcProcess.h"

#include "CustomFormulaCodec.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

CalcProcessResult Run(const QString &program, const QStringList &arguments, const QString &tempDir)
{
    QProcess process;
    process.setProcessEnvironment(CalcEnvironment(tempDir));
    process.start(program, arguments);
    CalcProcessResult result;
    // A run past 60000 ms or a crash records a failure without stopping the test; the returned
    // result keeps its defaults.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        QTest::qFail("ombrolex-calc did not finish normally", __FILE__, __LINE__);
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

QString CalcProgramPath()
{
    return QStringLiteral(OMBROLEX_CALC_PATH);
}

QProcessEnvironment CalcEnvironment(const QString &tempDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tempDir);
    return environment;
}

CalcProcessResult RunCalcProcess(const QStringList &arguments, const QString &tempDir)
{
    return Run(CalcProgramPath(), arguments, tempDir);
}

CalcProcessResult RunCalcProcessInShell(const QString &script, const QStringList &arguments, const QString &tempDir)
{
    // With sh -c, the argument after the script becomes $0, so the script sees the calc path as $0
    // and the test's arguments from $1 on.
    return Run(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, CalcProgramPath()} + arguments,
               tempDir);
}

void WriteCustomFile(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        QTest::qFail(qPrintable(file.errorString()), __FILE__, __LINE__);
        return;
    }
    file.write(CustomFormulaCodec::encode({TCustomFileEncoding::Gbk, lines}, path));
}
