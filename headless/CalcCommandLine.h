// The command line of ombrolex-calc: options in, a TCalcRequest out, or the
// reason the arguments cannot be used.
#pragma once

#include "CalcRequest.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

class TCalcCommandLine
{
public:
    TCalcCommandLine();

    // Reads the arguments, the program's name first; nativeArguments are the
    // same arguments as bytes, for the file names among them. False when they
    // cannot be used; errorText() then says why.
    bool parse(const QStringList &arguments, const QList<QByteArray> &nativeArguments = {});
    const TCalcRequest &request() const { return m_request; }
    const QString &errorText() const { return m_error; }

    static QString helpText();

private:
    bool fail(const QString &message);
    bool readMode();
    bool readTable();
    bool readHyetograph();
    bool readStormOptions();
    bool readSewer(const QStringList &arguments, const QList<QByteArray> &nativeArguments);
    bool readOutput(const QStringList &arguments, const QList<QByteArray> &nativeArguments);

    QCommandLineParser m_parser;
    // Every name of an option that takes a value.
    QStringList m_valueOptions;
    TCalcRequest m_request;
    QString m_error;
};
