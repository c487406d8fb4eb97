#include "UpdateBatch.h"

#include "OmbrolexError.h"

#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStringEncoder>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QByteArray UpdateBatchBytes(const QStringList &paths)
{
    QString text = QStringLiteral("@echo on\r\n");
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString label = i == 0 ? QStringLiteral("try") : QStringLiteral("try%1").arg(i + 1);
        const QString quoted = u'"' + QDir::toNativeSeparators(paths[i]).replace(u'/', u'\\') + u'"';
        text += u':' + label + QStringLiteral("\r\n")
                + QStringLiteral("del ") + quoted + QStringLiteral("\r\n")
                + QStringLiteral("if exist ") + quoted + QStringLiteral(" goto ") + label + QStringLiteral("\r\n");
    }
    text += QStringLiteral("del %0\r\n");
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString WriteUpdateBatch(const QString &appDir, const QStringList &paths)
{
    const QString batchPath = QDir(appDir).filePath(QStringLiteral("update.bat"));
    const QByteArray bytes = UpdateBatchBytes(paths);
    QSaveFile file(batchPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
        || !file.commit())
        throw OmbrolexError(QStringLiteral("批处理文件“%1”无法写入：%2")
                                .arg(QDir::toNativeSeparators(batchPath), file.errorString()));
    return batchPath;
}

bool StartUpdateBatch(const QString &batchPath)
{
#ifdef Q_OS_WIN
    QProcess process;
    process.setProgram(QStringLiteral("cmd.exe"));
    process.setNativeArguments(QStringLiteral("/c \"%1\"").arg(QDir::toNativeSeparators(batchPath)));
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= CREATE_NO_WINDOW;
    });
    return process.startDetached();
#else
    Q_UNUSED(batchPath);
    return false;
#endif
}
