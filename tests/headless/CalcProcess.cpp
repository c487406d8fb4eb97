#include "CalcProcess.h"

#include "data/CustomFormulaCodec.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

CalcProcessResult RunCalcProcess(const QStringList &arguments, const QString &tempDir)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tempDir);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OMBROLEX_CALC_PATH), arguments);
    CalcProcessResult result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        QTest::qFail("ombrolex-calc did not finish normally", __FILE__, __LINE__);
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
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
