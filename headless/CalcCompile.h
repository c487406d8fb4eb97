// ombrolex-calc --compile: a storm intensity formula compiled from a table of
// annual maxima or from minute records (--records), written as a report, the
// P–i–t table (CSV) or JSON, or saved as a workbook or CSV file. Its options
// are its own, read apart from the calculation's.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class QTextStream;

// Whether the arguments ask for a compilation.
bool IsCompileRequest(const QStringList &arguments);
// Runs it; returns the exit code (2 with the message for input that cannot
// be used).
int RunCompile(const QStringList &arguments, const QList<QByteArray> &nativeArguments, QTextStream &out,
               QTextStream &err);
// The lines --help adds for it.
QString CompileHelpText();
