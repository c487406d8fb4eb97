// The options of ombrolex-calc --sewer: the network file and the design's
// parameters, read from the command line the tool's other modes share.
// -P and -k are the ordinary inputs; --duration, --step, --peak and --format
// are shared with --hyetograph (here with the defaults 120, 5, 0.4, csv).
#pragma once

#include "SewerDesignParameters.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

inline const QString SewerOption = QStringLiteral("sewer");

struct TSewerRequest
{
    // The file as shown to the user, and its name's bytes as given.
    QString shownFile;
    QByteArray nativeFile;
    // P and K come from the -P and -k inputs when the run starts.
    TSewerDesignParameters parameters;
};

void AddSewerOptions(QCommandLineParser &parser, QStringList &valueOptions);
// The options only --sewer takes.
QStringList SewerOnlyOptions();
// The options --sewer shares with --hyetograph.
QStringList SewerSharedOptions();
// Reads the design parameters; an empty text when they can be used, else why
// not. The file names are set by the caller.
QString ReadSewerOptions(const QCommandLineParser &parser, TSewerRequest &request);
