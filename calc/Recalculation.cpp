#include "calc/Recalculation.h"

#include "calc/ConditionProcedures.h"
#include "calc/FormulaReport.h"
#include "calc/InterpolationProcedure.h"
#include "calc/NumberFormat.h"
#include "calc/TableLookupProcedure.h"

TCalculationOutcome Recalculate(TCalculationContext &context, int selectedItem)
{
    context.Outcome = {};
    context.CalcReport.clear();
    const TInputData &input = context.InputData;
    const auto city = context.Database ? context.Database->autoCity(input.City, input.Province) : std::nullopt;

    if (!city) {
        const bool isRecord = selectedItem >= 0 && selectedItem < context.FormulaList.count();
        context.CurrentFormula = isRecord ? context.FormulaList.at(selectedItem) : nullptr;
        // No formula selected (a city whose formulas are all hidden): nothing
        // to calculate.
        if (!context.CurrentFormula)
            return context.Outcome;
        context.CalcReport = QStringLiteral("计算过程：") + ReportLineEnd;
        ComposeAndCalculate(context);
    } else {
        switch (city->calc_type) {
        case 1:
            CalculateByInterpolation(context);
            break;
        case 2:
        case 4:
            CalculateByConditions(context);
            break;
        case 3:
            CalculateByTable(context);
            break;
        default:
            break;
        }
    }
    context.Outcome.report = context.CalcReport;
    return context.Outcome;
}

std::optional<double> ReadInputValue(QStringView text)
{
    return TryStrToFloat(text);
}

QString InputErrorText(const QString &label)
{
    return QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！");
}
