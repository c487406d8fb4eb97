#include "CalcDesignStorm.h"

#include "CalcExit.h"
#include "CheckComparison.h"
#include "ChicagoHyetograph.h"
#include "DesignStormExport.h"
#include "IntensityAt.h"
#include "IntensityTable.h"
#include "ReportTexts.h"
#include "OmbrolexError.h"

#include <QTextStream>

#include <algorithm>

namespace {

// q as the window's design-storm tools get it, and what happened on the way:
// whether anything was asked at all (the hyetograph checks its request
// first) and whether a (P, t) had no formula. An error names the custom
// file's line of a user's formula, as the calculation's own report does.
class SessionIntensity
{
public:
    SessionIntensity(TCalcSession &session, const TInputData &inputs, int selectedItem)
        : m_session(session)
        , m_inputs(inputs)
        , m_selectedItem(selectedItem)
        , m_intensityAt(IntensityFromSession(session.core(), inputs, selectedItem))
    {
    }

    TIntensityAt function()
    {
        return [this](double period, double duration) -> std::optional<double> {
            m_asked = true;
            std::optional<double> q;
            try {
                q = m_intensityAt(period, duration);
            } catch (const OmbrolexError &error) {
                throw OmbrolexError(errorAt(period, duration, error.message()));
            }
            if (!q)
                m_missing = true;
            return q;
        };
    }
    bool asked() const { return m_asked; }
    bool missing() const { return m_missing; }

private:
    // The failed calculation again, for the formula it used.
    QString errorAt(double period, double duration, const QString &message)
    {
        TInputData input = m_inputs;
        input.A_重现期 = period;
        input.A_降雨历时 = duration;
        const QString text = m_session.errorText(m_session.core().calculate(input, m_selectedItem));
        return text.isEmpty() ? message : text;
    }

    TCalcSession &m_session;
    TInputData m_inputs;
    int m_selectedItem;
    TIntensityAt m_intensityAt;
    bool m_asked = false;
    bool m_missing = false;
};

[[noreturn]] void CalculationFailed(const OmbrolexError &error)
{
    throw TCalcFailure{CalcExit::CalculationError, QStringLiteral("出错：") + error.message()};
}

[[noreturn]] void NoFormula()
{
    throw TCalcFailure{CalcExit::NoFormula, NoMatchingFormulaText};
}

} // namespace

void WriteIntensityTable(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                         QTextStream &out)
{
    SessionIntensity intensity(session, inputs, request.formulaNumber - 1);
    TIntensityTable table;
    try {
        table = BuildIntensityTable(intensity.function(), request.periods, request.durations, request.unit);
    } catch (const OmbrolexError &error) {
        CalculationFailed(error);
    }
    const bool anyValue = std::any_of(table.intensities.begin(), table.intensities.end(), [](const auto &row) {
        return std::any_of(row.begin(), row.end(), [](const std::optional<double> &q) { return q.has_value(); });
    });
    if (!anyValue)
        NoFormula();
    out << CsvText(IntensityTableRows(table), ReportLineEnd);
}

void WriteHyetograph(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                     QTextStream &out)
{
    SessionIntensity intensity(session, inputs, request.formulaNumber - 1);
    const THyetographRequest storm{inputs.A_重现期, request.stormDuration, request.step, request.peakPosition};
    THyetograph hyetograph;
    try {
        hyetograph = BuildChicagoHyetograph(intensity.function(), storm);
    } catch (const OmbrolexError &error) {
        if (!intensity.asked())
            throw TCalcFailure{CalcExit::WrongInput, error.message()};
        // The message names the duration that has none.
        if (intensity.missing())
            throw TCalcFailure{CalcExit::NoFormula, error.message()};
        CalculationFailed(error);
    }
    if (request.format == TCalcRequest::HyetographFormat::Csv) {
        out << CsvText(HyetographRows(hyetograph), ReportLineEnd);
        return;
    }
    QString text;
    try {
        text = SwmmTimeseries(hyetograph, SwmmSeriesName(hyetograph),
                              session.core().designStormCaption(inputs, request.formulaNumber - 1));
    } catch (const OmbrolexError &error) {
        // Block edges that are not whole minutes: the step the user chose.
        throw TCalcFailure{CalcExit::WrongInput, error.message()};
    }
    out << text.replace(QLatin1Char('\n'), ReportLineEnd);
}

void WriteCheckComparison(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                          QTextStream &out)
{
    SessionIntensity intensity(session, inputs, request.formulaNumber - 1);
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
    if (!comparisons.empty() && !anyComputed)
        NoFormula();
    out << CsvText(CheckComparisonRows(comparisons), ReportLineEnd);
}
