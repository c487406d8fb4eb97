#include "InterpolationProcedure.h"

#include "ArithmeticFault.h"
#include "ConditionProcedures.h"
#include "FormulaReport.h"
#include "FormulaType.h"
#include "NumberFormat.h"

namespace {

// The return period of a formula: its condition from the third character on.
double ReturnPeriod(const TFormulaObject &formula)
{
    return StrToFloat(formula.A_condition.mid(2));
}

} // namespace

QString InterpolateValue(double y1, double y2, double x, double x1, double x2)
{
    using namespace ArithmeticFault;
    const double slope = Divide(Checked(y2 - y1), Checked(x2 - x1));
    return FormatFiveDecimals(Checked(y1 + Checked(slope * Checked(x - x1))));
}

void BuildInterpolatedFormula(TCalculationContext &context, const TFormulaObject &lower, const TFormulaObject &upper)
{
    const double period = context.InputData.A_重现期;
    const bool between = ReturnPeriod(lower) < period && period < ReturnPeriod(upper);
    context.Outcome.route = between ? TCalculationRoute::Interpolation : TCalculationRoute::Extrapolation;
    TFormulaObject &scratch = context.ScratchFormula;
    CopyFormulaDefinition(lower, scratch);
    scratch.A_title = QStringLiteral("P=%1").arg(FormatGeneral(period));
    scratch.A_condition = scratch.A_title;
    context.CurrentFormula = &scratch;

    const double x1 = ReturnPeriod(lower);
    const double x2 = ReturnPeriod(upper);
    const auto interpolate = [&](const QString &y1, const QString &y2) {
        // Converted one after the other: a failure names the lower text first.
        const double lowerValue = StrToFloat(y1);
        const double upperValue = StrToFloat(y2);
        return InterpolateValue(lowerValue, upperValue, period, x1, x2);
    };
    scratch.a1 = interpolate(lower.a1, upper.a1);
    scratch.b = interpolate(lower.b, upper.b);
    scratch.n = interpolate(lower.n, upper.n);
    // Between two style-two formulas the lg P coefficient moves with A1;
    // otherwise it is the lower one's, like C, and never what an earlier
    // calculation left in the scratch record.
    if ((lower.Formula_Type & FormulaType::StyleTwo) && (upper.Formula_Type & FormulaType::StyleTwo))
        scratch.a1c = interpolate(lower.a1c, upper.a1c);
    else
        scratch.a1c = lower.a1c;
}

void CalculateByInterpolation(TCalculationContext &context)
{
    context.CalcReport = ReportHeading + ReportLineEnd;
    MatchFormulaConditions(context);
    if (!context.CurrentFormula) {
        const double period = context.InputData.A_重现期;
        const TFormulaList &formulas = context.FormulaList;
        const int count = formulas.count();
        context.CalcReport += QStringLiteral("公式重现期没有符合要求的，用插值法确定公式") + ReportLineEnd;
        context.Outcome.lastItemText = QStringLiteral("插值法公式 P=%1").arg(FormatGeneral(period));
        context.Outcome.selectItem = count;

        bool found = false;
        for (int i = 0; i + 1 < count; ++i) {
            if (ReturnPeriod(*formulas.at(i)) < period && period < ReturnPeriod(*formulas.at(i + 1))) {
                BuildInterpolatedFormula(context, *formulas.at(i), *formulas.at(i + 1));
                found = true;
                break;
            }
        }
        if (!found && count >= 2) {
            // Outside the covered range the line through the two nearest
            // formulas is extended.
            if (period < ReturnPeriod(*formulas.at(0)))
                BuildInterpolatedFormula(context, *formulas.at(0), *formulas.at(1));
            if (period > ReturnPeriod(*formulas.at(count - 1)))
                BuildInterpolatedFormula(context, *formulas.at(count - 2), *formulas.at(count - 1));
        }
        // Fewer than two formulas, or periods out of order: nothing to build.
        if (!context.CurrentFormula) {
            ShowNoMatchingFormula(context);
            return;
        }
    }
    ComposeAndCalculate(context);
}
