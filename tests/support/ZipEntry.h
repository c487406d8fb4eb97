// One member of a ZIP file (an .xlsx workbook's XML), read with unzip(1).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <optional>

// None when unzip is not installed; an empty array when the member is missing.
inline std::optional<QByteArray> ZipEntry(const QString &zipPath, const QString &member)
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(unzip, {QStringLiteral("-p"), zipPath, member});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}
