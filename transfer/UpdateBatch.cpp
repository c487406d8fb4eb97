#include "UpdateBatch.h"

#include "OmbrolexError.h"
#include "UpdateJournal.h"

#include <QDir>
#include <QProcess>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QByteArray UpdateBatchBytes(const QString &appDir, const QStringList &paths)
{
    // Files beside the batch are named from its own folder ("%~dp0"), which
    // cmd expands itself, so a Chinese program folder needs no code page;
    // the rest is UTF-8 under code page 65001.
    QString folder = QString(appDir).replace(u'\\', u'/');
    if (!folder.endsWith(u'/'))
        folder += u'/';
    auto quoted = [&](const QString &path) {
        QString named = QString(path).replace(u'\\', u'/');
        if (named.startsWith(folder, Qt::CaseInsensitive))
            named = QStringLiteral("%~dp0") + named.mid(folder.size());
        return u'"' + named.replace(u'/', u'\\') + u'"';
    };
    QString text = QStringLiteral("@echo off\r\nchcp 65001 >nul\r\nset tries=0\r\n");
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString label = QStringLiteral("try%1").arg(i + 1);
        const QString done = QStringLiteral("done%1").arg(i + 1);
        const QString file = quoted(paths[i]);
        // A second between tries, some two minutes in all: a file that
        // stays held (another copy running, a read-only file) is left to
        // the next start, which finishes from the journal.
        text += u':' + label + QStringLiteral("\r\n")
                + QStringLiteral("del /f ") + file + QStringLiteral(" 2>nul\r\n")
                + QStringLiteral("if not exist ") + file + QStringLiteral(" goto ") + done + QStringLiteral("\r\n")
                + QStringLiteral("set /a tries+=1\r\n")
                + QStringLiteral("if %tries% geq %1 goto end\r\n").arg(UpdateBatchMaximumTries)
                + QStringLiteral("ping -n 2 127.0.0.1 >nul\r\n")
                + QStringLiteral("goto ") + label + QStringLiteral("\r\n")
                + u':' + done + QStringLiteral("\r\n");
    }
    text += QStringLiteral("del \"%~dp0") + UpdateJournalName + QStringLiteral("\" 2>nul\r\n");
    text += QStringLiteral(":end\r\ndel \"%~f0\"\r\n");
    return text.toUtf8();
}

QString WriteUpdateBatch(const QString &appDir, const QStringList &paths)
{
    const QString batchPath = QDir(appDir).filePath(QStringLiteral("update.bat"));
    const QByteArray bytes = UpdateBatchBytes(appDir, paths);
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
