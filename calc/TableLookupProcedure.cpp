/*
 * Answers calculation type 3 from the catalogue's table. P and t are cut to whole keys. A found
 * value is converted to L/s·ha and reported with the first formula's source and area. The outcome
 * then selects an extra "直接查表" item placed after the formulas. A miss falls back to condition
 * matching and the usual formula calculation, or the no-match report.
 */
#include "TableLookupProcedure.h"

#include "ConditionProcedures.h"
#include "FormulaReport.h"
#include "FormulaType.h"
#include "NumberFormat.h"
#include "TrimText.h"

#include <cmath>
#include <optional>

namespace {

// A whole number of years or minutes, cut toward zero; none when the value
// lies outside what a table key can hold, so that no row is found for it.
std::optional<qint64> TableKey(double value)
{
    const double whole = std::trunc(value);
    // The negated test also rejects NaN, whose comparisons are all false; ±9.2e18 stays inside
    // qint64. For example, 2.9 gives 2 and -0.5 gives 0.
    if (!(whole >= -9.2e18 && whole <= 9.2e18))
        return std::nullopt;
    return static_cast<qint64>(whole);
}

std::optional<TFormulaDatabase::TabulatedIntensity> LookUp(TCalculationContext &context)
{
    // Without a database or an auto-calculation row the result is the same as no tabulated value,
    // so the formula fallback runs.
    if (!context.Database)
        return std::nullopt;
    const TInputData &input = context.InputData;
    const auto city = context.Database->autoCity(input.City, input.Province);
    if (!city)
        return std::nullopt;
    const auto period = TableKey(input.A_重现期);
    const auto duration = TableKey(input.A_降雨历时);
    if (!period || !duration)
        return std::nullopt;
    return context.Database->tabulatedIntensity(city->autocityid, *period, *duration);
}

} // namespace

void CalculateByTable(TCalculationContext &context)
{
    const TInputData &input = context.InputData;
    QString &report = context.CalcReport;
    // The report is replaced, not appended to, whichever branch follows.
    report = ReportHeading + ReportLineEnd;
    // Built once and written in both branches, so the query always heads the report.
    const QString queryLine = QStringLiteral("依据重现期P=%1年，降雨历时t=%2分钟进行数据库查询……")
                                  .arg(FormatGeneral(input.A_重现期), FormatGeneral(input.A_降雨历时))
        + ReportLineEnd;

    const auto found = LookUp(context);
    if (!found) {
        report += queryLine;
        report += QStringLiteral("没有在数据库中查询到%1-%2对应暴雨强度,按公式计算").arg(input.Province, input.City)
            + ReportLineEnd;
        MatchFormulaConditions(context);
        // CurrentFormula, as left by the matching, decides between calculating and the no-match
        // report.
        if (context.CurrentFormula) {
            context.Outcome.route = TCalculationRoute::TableFallback;
            ComposeAndCalculate(context);
        } else {
            ShowNoMatchingFormula(context);
        }
        return;
    }

    // The stored value is in its own unit type; q is always reported in L/s·ha.
    const double q = FormulaType::ToLitresPerSecondHectare(found->storm, found->type);
    context.Outcome.route = TCalculationRoute::TableHit;
    report += queryLine;
    report += QStringLiteral("在数据库中查询到%1-%2暴雨强度：%3 (L/s.ha)").arg(input.Province, input.City, FormatGeneral(q))
        + ReportLineEnd;
    // The source and area of the city's first formula; a city without any
    // formula record reports the value alone.
    context.CurrentFormula = context.FormulaList.isEmpty() ? nullptr : context.FormulaList.at(0);
    if (const TFormulaObject *first = context.CurrentFormula) {
        if (!IsBlankText(first->A_source))
            report += QStringLiteral("数据出处：") + first->A_source + ReportLineEnd;
        if (!IsBlankText(first->A_Area))
            report += QStringLiteral("适用地区：") + first->A_Area + ReportLineEnd;
    }
    WriteResultReport(context, q);

    context.Outcome.lastItemText = QStringLiteral("直接查表");
    // The index just past the last formula, which is the "直接查表" item the panel adds.
    context.Outcome.selectItem = context.FormulaList.count();
    context.Outcome.panelMessage = QStringLiteral("q = %1 (L/s.ha)").arg(FormatGeneral(q));
}
