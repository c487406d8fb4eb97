#include "Recalculation.h"

#include "ConditionProcedures.h"
#include "FormulaReport.h"
#include "InterpolationProcedure.h"
#include "TableLookupProcedure.h"

void Recalculate(TCalculationContext &context, int selectedItem)
{
    context.Outcome = {};
    context.CalcReport.clear();
    const TInputData &input = context.InputData;
    RefuseOutOfRangeInputs(input);
    const auto city = context.Database ? context.Database->autoCity(input.City, input.Province) : std::nullopt;

    if (!city) {
        const bool isRecord = selectedItem >= 0 && selectedItem < context.FormulaList.count();
        context.CurrentFormula = isRecord ? context.FormulaList.at(selectedItem) : nullptr;
        // No formula selected (a city whose formulas are all hidden): nothing
        // to calculate.
        if (!context.CurrentFormula)
            return;
        context.Outcome.route = TCalculationRoute::Plain;
        context.CalcReport = ReportHeading + ReportLineEnd;
        // A parameter that is an expression in P or t (the user's b =
        // 12.8*P^0.231) is evaluated first, as the editor's trial line does.
        EvaluateIntervalVariables(context);
        ComposeAndCalculate(context);
    } else {
        switch (city->type()) {
        case TCalculationType::Interpolation:
            CalculateByInterpolation(context);
            break;
        case TCalculationType::Conditions:
        case TCalculationType::ConditionsWithPeriodList:
            CalculateByConditions(context);
            break;
        case TCalculationType::TableLookup:
            CalculateByTable(context);
            break;
        case TCalculationType::Plain:
            break;
        }
    }
    context.Outcome.report = context.CalcReport;
}
