// Runs the built ombrolex-calc in a process of its own, with its temporary
// files and custom formula file in temporary folders.
#pragma once

#include <QString>
#include <QStringList>

struct CalcProcessResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool with the arguments and TMPDIR set to tempDir; fails the
// running test when the tool does not finish normally.
CalcProcessResult RunCalcProcess(const QStringList &arguments, const QString &tempDir);
// Writes the lines as a custom formula file in GBK, as the program does.
void WriteCustomFile(const QString &path, const QStringList &lines);
