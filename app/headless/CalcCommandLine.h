// The command line of ombrolex-calc: options in, a TCalcRequest out, or the
// reason the arguments cannot be used.
#pragma once

#include "app/headless/CalcRequest.h"

#include <QCommandLineParser>
#include <QStringList>

class TCalcCommandLine
{
public:
    TCalcCommandLine();

    // Reads the arguments, the program's name first. False when they cannot
    // be used; errorText() then says why.
    bool parse(const QStringList &arguments);
    const TCalcRequest &request() const { return m_request; }
    const QString &errorText() const { return m_error; }

    static QString helpText();

private:
    bool fail(const QString &message);

    QCommandLineParser m_parser;
    TCalcRequest m_request;
    QString m_error;
};
