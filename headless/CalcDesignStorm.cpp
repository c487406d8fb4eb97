/*
 * Writes the three design-storm outputs for a loaded city: the intensity table, the hyetographs
 * and the comparison with published check values. Each is built from the session's intensity
 * function for the selected formula item. Each function either writes a whole file through
 * WriteCalcOutputFile, choosing workbook or CSV by the file's extension, or writes text to out.
 * Errors from the formula layer become TCalcFailure with an exit code matching their cause. An
 * output with no computed value at all ends with NoFormula instead of empty output.
 */
#include "CalcDesignStorm.h"

#include "CalcExit.h"
#include "SessionIntensity.h"
#include "CalcOutputFile.h"
#include "DesignStormWorkbook.h"
#include "CheckComparison.h"
#include "ChicagoHyetograph.h"
#include "DesignHyetograph.h"
#include "DesignStormExport.h"
#include "IntensityAt.h"
#include "IntensityTable.h"
#include "ReportTexts.h"
#include "OmbrolexError.h"

#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

// Turns an OmbrolexError into a calculation error (exit 1), its message prefixed as the run's
// other error messages are.
[[noreturn]] void CalculationFailed(const OmbrolexError &error)
{
    throw TCalcFailure{CalcExit::CalculationError, QStringLiteral("出错：") + error.message()};
}

// Exit 3: no value could be computed, so a script cannot mistake empty output for a result.
[[noreturn]] void NoFormula()
{
    throw TCalcFailure{CalcExit::NoFormula, NoMatchingFormulaText};
}

// What the exports name: the session's caption of the selected item.
TDesignStormCaption Caption(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs)
{
    return session.core().designStormCaption(inputs, request.formulaNumber - 1);
}

} // namespace

void WriteIntensityTable(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                         QTextStream &out)
{
    // The -1 turns the 1-based item of the formula box into the index the session uses.
    TSessionIntensity intensity(session, inputs, request.formulaNumber - 1);
    // True when any cell of any row holds a value; a table whose cells are all empty means no
    // formula applies to it.
    const auto anyValue = [](const TIntensityTable &table) {
        return std::any_of(table.intensities.begin(), table.intensities.end(), [](const auto &row) {
            return std::any_of(row.begin(), row.end(), [](const std::optional<double> &q) { return q.has_value(); });
        });
    };
    const TDesignStormCaption caption = Caption(session, request, inputs);
    // For a file the whole table is built at once, since the workbook or CSV bytes are written in
    // one piece.
    if (request.outputFile) {
        TIntensityTable table;
        try {
            table = BuildIntensityTable(intensity.function(), request.periods, request.durations, request.unit,
                                        caption.conversion);
        } catch (const OmbrolexError &error) {
            CalculationFailed(error);
        }
        if (!anyValue(table))
            NoFormula();
        // Whatever CalcOutputKind does not call a workbook is written here as CSV with the caption
        // rows.
        WriteCalcOutputFile(*request.outputFile,
                            CalcOutputKind(request.outputFile->shown, request.mode) == TCalcOutputKind::Workbook
                                ? IntensityTableWorkbook(table, caption)
                                : CsvFileBytes(CaptionedIntensityTableRows(table, caption)));
        return;
    }
    // Row by row, each written as it is made; held back only until a row
    // has a value, so that a table without any still writes nothing.
    QString pending;
    bool found = false;
    // Each duration is built as a one-row table, so a long table reaches the reader as each row is
    // computed.
    for (qsizetype r = 0; r < request.durations.size(); ++r) {
        TIntensityTable row;
        try {
            row = BuildIntensityTable(intensity.function(), request.periods, {request.durations[r]}, request.unit,
                                      caption.conversion);
        } catch (const OmbrolexError &error) {
            CalculationFailed(error);
        }
        TTextRows lines = IntensityTableRows(row);
        // Every one-row table carries its own header line, and only the first keeps it: durations
        // 5, 10 and 15 give a header and three data rows.
        if (r > 0)
            lines.removeFirst();
        pending += CsvText(lines, ReportLineEnd);
        // Once set, found stays true, so later rows go out at once whether or not they have
        // values; earlier empty rows held in pending go out with the first row that has one.
        found = found || anyValue(row);
        if (found) {
            out << pending << Qt::flush;
            pending.clear();
        }
    }
    // No row had a value, so pending is dropped and nothing has reached out.
    if (!found)
        NoFormula();
}

void WriteHyetograph(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                     QTextStream &out)
{
    TSessionIntensity intensity(session, inputs, request.formulaNumber - 1);
    const TDesignStormCaption caption = Caption(session, request, inputs);
    // Without --periods there is a single storm, for the -P input.
    const QList<double> periods = request.stormPeriods.isEmpty() ? QList<double>{inputs.A_重现期} : request.stormPeriods;
    std::vector<THyetograph> storms;
    for (const double period : periods) {
        THyetographRequest storm{period, request.stormDuration, request.step, request.peakPosition,
                                 caption.conversion};
        storm.pattern = request.pattern;
        try {
            storms.push_back(BuildHyetograph(intensity.function(), storm));
        } catch (const OmbrolexError &error) {
            // The exit code follows the intensity function's state after the failure: not asked
            // gives wrong input, missing gives no formula, and anything else is a calculation
            // error.
            if (!intensity.asked())
                throw TCalcFailure{CalcExit::WrongInput, error.message()};
            // The message names the duration that has none.
            if (intensity.missing())
                throw TCalcFailure{CalcExit::NoFormula, error.message()};
            CalculationFailed(error);
        }
    }
    // With several periods, CSV output is a summary across the storms instead of one storm's rows.
    const bool several = storms.size() > 1;
    const std::optional<TCalcOutputKind> kind =
        request.outputFile ? CalcOutputKind(request.outputFile->shown, request.mode) : std::nullopt;
    // Only workbook and CSV files are written here; SWMM file kinds and standard output fall
    // through.
    if (kind == TCalcOutputKind::Workbook || kind == TCalcOutputKind::Csv) {
        WriteCalcOutputFile(*request.outputFile,
                            kind == TCalcOutputKind::Workbook ? HyetographsWorkbook(storms, caption)
                            : several ? CsvFileBytes(CaptionedHyetographSummaryRows(storms, caption))
                                      : CsvFileBytes(CaptionedHyetographRows(storms.front(), caption)));
        return;
    }
    // Plain CSV is only for standard output; a .inp, .txt or .dat file, or --format swmm, gets
    // SWMM text below.
    if (!kind && request.format == TCalcRequest::HyetographFormat::Csv) {
        out << CsvText(several ? HyetographSummaryRows(storms) : HyetographRows(storms.front()), ReportLineEnd);
        return;
    }
    QString text;
    try {
        // A rain-gauge file holds one storm, so several periods are refused, and the catch below
        // makes that a wrong input.
        if (kind == TCalcOutputKind::RainGauge) {
            if (several)
                throw OmbrolexError(QStringLiteral("几个重现期的雨型请写入SWMM输入文件（.inp），每个重现期一个雨量计"));
            text = SwmmRainGaugeFile(storms.front(), caption, request.stormStart,
                                     QFileInfo(request.outputFile->shown).fileName());
        } else {
            text = SwmmTimeseries(storms, caption);
        }
    } catch (const OmbrolexError &error) {
        // Block edges SWMM cannot time: the step the user chose.
        throw TCalcFailure{CalcExit::WrongInput, error.message()};
    }
    // The SWMM text is built with LF line ends; this gives it the report's line end both on
    // standard output and in files.
    text.replace(QLatin1Char('\n'), ReportLineEnd);
    if (kind)
        WriteCalcOutputFile(*request.outputFile, text.toUtf8());
    else
        out << text;
}

void WriteCheckComparison(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                          QTextStream &out)
{
    TSessionIntensity intensity(session, inputs, request.formulaNumber - 1);
    const std::vector<TFormulaDatabase::CheckValue> checks =
        session.core().checkValues(request.province, request.city);
    std::vector<TCheckComparison> comparisons;
    try {
        comparisons = CompareCheckValues(checks, intensity.function());
    } catch (const OmbrolexError &error) {
        CalculationFailed(error);
    }
    const bool anyComputed = std::any_of(comparisons.begin(), comparisons.end(),
                                         [](const TCheckComparison &c) { return c.computed.has_value(); });
    // An empty list of check values is still written; only values that exist with none of them
    // computed count as no formula.
    if (!comparisons.empty() && !anyComputed)
        NoFormula();
    if (request.outputFile) {
        const TDesignStormCaption caption = Caption(session, request, inputs);
        WriteCalcOutputFile(*request.outputFile,
                            CalcOutputKind(request.outputFile->shown, request.mode) == TCalcOutputKind::Workbook
                                ? CheckComparisonWorkbook(comparisons, caption)
                                : CsvFileBytes(CheckComparisonRows(comparisons)));
        return;
    }
    out << CsvText(CheckComparisonRows(comparisons), ReportLineEnd);
}
