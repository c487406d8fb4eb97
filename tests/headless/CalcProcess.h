// Runs the built ombrolex-calc in a process of its own, with its temporary
// files and custom formula file in temporary folders.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CalcProcessResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString CalcProgramPath();
// The test's environment with TMPDIR set to tempDir.
QProcessEnvironment CalcEnvironment(const QString &tempDir);
// Runs the tool with the arguments and TMPDIR set to tempDir; fails the
// running test when the tool does not finish normally.
CalcProcessResult RunCalcProcess(const QStringList &arguments, const QString &tempDir);
// Runs "sh -c script" with the tool's path as $0 and the arguments as $1...,
// for arguments that must reach the tool as bytes no QString holds.
CalcProcessResult RunCalcProcessInShell(const QString &script, const QStringList &arguments, const QString &tempDir);
// Writes the lines as a custom formula file in GBK, as the program does.
void WriteCustomFile(const QString &path, const QStringList &lines);
