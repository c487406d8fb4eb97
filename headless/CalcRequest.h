// What one run of ombrolex-calc is asked to do, as read from its command line.
#pragma once

#include "CalcSewerOptions.h"
#include "ChicagoHyetograph.h"
#include "InputFields.h"
#include "IntensityTable.h"
#include "IntensityUnit.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

inline std::array<QString, 5> InitialInputTexts()
{
    std::array<QString, 5> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = InputFields()[i].initialText;
    return texts;
}

// A file named on the command line: the text shown to the user, and the bytes
// as they stood in the arguments, which the file system gets unchanged even
// where they are no text of the locale.
struct TPathArgument
{
    QString shown;
    QByteArray native;
};

struct TCalcRequest
{
    enum class Mode { Calculate, List, Table, Hyetograph, Checks, Sewer, Help };
    enum class HyetographFormat { Csv, Swmm };

    Mode mode = Mode::Calculate;
    // Trimmed; empty when not given.
    QString province;
    QString city;
    // 1-based item of the formula box.
    int formulaNumber = 1;
    // The five inputs as texts in the order of InputFields(), read as the
    // input boxes read theirs; the defaults are the boxes' initial texts.
    std::array<QString, 5> inputs = InitialInputTexts();
    // None: the file beside the program.
    std::optional<TPathArgument> customFile;
    bool panel = false;

    // --table
    QList<double> periods = DefaultTablePeriods;
    QList<double> durations = DefaultTableDurations;
    TIntensityUnit unit = TIntensityUnit::LitresPerSecondHectare;

    // --hyetograph; P is the -P input, or each of --periods.
    QList<double> stormPeriods;
    THyetographPattern pattern = THyetographPattern::Chicago;
    double stormDuration = 0;
    double step = 0;
    double peakPosition = 0.4;
    HyetographFormat format = HyetographFormat::Csv;
    // When the rain-gauge file's storm starts; today at midnight unless given.
    QDateTime stormStart = QDateTime(QDate::currentDate(), QTime(0, 0));

    // --output: the file the result goes to instead of standard output.
    std::optional<TPathArgument> outputFile;

    // --sewer; the SWMM storm takes duration, step and peak above, with
    // 120 and 5 minutes where not given.
    TSewerRequest sewer;
};
