/*
 * Chooses a formula by the conditions written on each catalogue record. When that formula's
 * parameters are expressions in P and t, they are evaluated into a scratch copy and their values
 * written to the report. CalculateByConditions restarts the report, and MatchFormulaConditions
 * selects the first record whose condition holds and calls EvaluateIntervalVariables. Composition
 * and calculation then follow, or the no-match state is set. Expressions are evaluated by
 * substituting numbers for P and T and running TFormula.
 */
#include "ConditionProcedures.h"

#include "FormulaReport.h"
#include "FormulaType.h"
#include "ImplicitProducts.h"
#include "OmbrolexError.h"
#include "NumberFormat.h"
#include "TrimText.h"
#include "UnitFormula.h"
#include "OmbrolexError.h"

#include <array>

namespace {

enum class Comparison { Equal, Greater, GreaterOrEqual, Less, LessOrEqual };

struct Operator
{
    QString text;
    Comparison comparison;
};

// The search orders: the first operator found in an item is the one tested.
const std::array<Operator, 5> &PeriodOperators()
{
    static const std::array<Operator, 5> operators{{
        {QStringLiteral("P="), Comparison::Equal},
        {QStringLiteral("P>"), Comparison::Greater},
        {QStringLiteral("P≥"), Comparison::GreaterOrEqual},
        {QStringLiteral("P<"), Comparison::Less},
        {QStringLiteral("P≤"), Comparison::LessOrEqual},
    }};
    return operators;
}

const std::array<Operator, 5> &DurationOperators()
{
    static const std::array<Operator, 5> operators{{
        {QStringLiteral("T="), Comparison::Equal},
        {QStringLiteral("T>"), Comparison::Greater},
        {QStringLiteral("T≥"), Comparison::GreaterOrEqual},
        {QStringLiteral("T<"), Comparison::Less},
        {QStringLiteral("T≤"), Comparison::LessOrEqual},
    }};
    return operators;
}

bool Holds(Comparison comparison, double value, double bound)
{
    switch (comparison) {
    case Comparison::Equal:
        return value == bound;
    case Comparison::Greater:
        return value > bound;
    case Comparison::GreaterOrEqual:
        return value >= bound;
    case Comparison::Less:
        return value < bound;
    case Comparison::LessOrEqual:
        return value <= bound;
    }
    return false;
}

// 1 when the first operator of the list found in the item holds, else 0.
int TestItem(const QString &item, const std::array<Operator, 5> &operators, double value, double bound)
{
    // Only the first operator of the list that the item contains is tested; an item containing
    // none of them counts as not holding.
    for (const Operator &op : operators) {
        if (item.contains(op.text))
            return Holds(op.comparison, value, bound) ? 1 : 0;
    }
    return 0;
}

bool ConditionHolds(const QString &condition, double period, double duration)
{
    // Items are separated by '|' and every item must hold: "P≥2|T<30" holds for P=5, t=10 and
    // fails for t=45. An empty condition has no items, so it holds for any P and t.
    const QStringList items = condition.isEmpty() ? QStringList() : condition.split(QLatin1Char('|'));
    int holding = 0;
    for (const QString &written : items) {
        const QString item = written.toUpper();
        // The bound is read after the first two characters, the operator: "P≥2" gives 2.
        const double bound = StrToFloat(item.mid(2));
        holding += TestItem(item, PeriodOperators(), period, bound);
        holding += TestItem(item, DurationOperators(), duration, bound);
    }
    return holding == items.size();
}

bool MentionsPeriodOrDuration(const TFormulaObject &formula)
{
    // The free form's numerator and denominator are expressions in P and t
    // by design, calculated whole; they are no parameters to evaluate.
    if (TrimText(formula.a1) == QLatin1String("@"))
        return false;
    // A P or T in either case in A, c, Ac, b or n marks the record for interval evaluation.
    for (const QString *text : {&formula.a1, &formula.c, &formula.a1c, &formula.b, &formula.n}) {
        if (text->contains(QLatin1Char('P'), Qt::CaseInsensitive) || text->contains(QLatin1Char('T'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

void MatchFormulaConditions(TCalculationContext &context)
{
    // Cleared first, so that when nothing matches CurrentFormula is left null, which
    // CalculateByConditions reads as no formula.
    context.CurrentFormula = nullptr;
    const double period = context.InputData.A_重现期;
    const double duration = context.InputData.A_降雨历时;
    for (int i = 0; i < context.FormulaList.count(); ++i) {
        TFormulaObject *formula = context.FormulaList.at(i);
        // First match wins: overlapping conditions are settled by list order.
        if (ConditionHolds(formula->A_condition, period, duration)) {
            context.Outcome.selectItem = i;
            context.Outcome.route = TCalculationRoute::Conditions;
            context.CurrentFormula = formula;
            EvaluateIntervalVariables(context);
            return;
        }
    }
}

void EvaluateIntervalVariables(TCalculationContext &context)
{
    const TFormulaObject &source = *context.CurrentFormula;
    // A formula of plain numbers is used as the catalogue holds it, and the report gets no
    // interval lines.
    if (!MentionsPeriodOrDuration(source))
        return;
    RefuseOutOfRangeInputs(context.InputData);

    // The catalogue record stays as it is; the values go to the scratch copy.
    TFormulaObject &scratch = context.ScratchFormula;
    // WrittenFormula keeps the record as written, while CurrentFormula moves to the scratch copy,
    // which the next calculation overwrites.
    CopyFormulaDefinition(source, scratch);
    context.WrittenFormula = &source;
    context.CurrentFormula = &scratch;
    context.Outcome.route = TCalculationRoute::IntervalParameters;

    context.CalcReport += QStringLiteral("区间变量计算：") + ReportLineEnd;
    const struct
    {
        QString *parameter;
        const char16_t *label;
        bool skipZero;
    } parameters[] = {
        // A formula of i holds A itself, one of q the product 167A.
        {&scratch.a1, scratch.Formula_Type & FormulaType::QuantityI ? u"      A = " : u"      167A = ", false},
        {&scratch.c, u"      c = ", true},
        {&scratch.a1c, u"      Ac = ", false},
        {&scratch.b, u"      b = ", false},
        {&scratch.n, u"      n = ", false},
    };
    // Each non-empty parameter adds one report line, "label expression = value", and its text is
    // replaced by the five-decimal value. c is skipped when it is 0.
    for (const auto &entry : parameters) {
        const QStringView trimmed = TrimText(*entry.parameter);
        if (trimmed.isEmpty() || (entry.skipZero && trimmed == QLatin1String("0")))
            continue;
        context.CalcReport += QString::fromUtf16(entry.label) + *entry.parameter + QStringLiteral(" = ");
        *entry.parameter = EvaluateParameterExpression(context, *entry.parameter);
    }
}

double EvaluateParameterAt(const QString &parameter, double period, double duration)
{
    // Upper-casing first lets the implicit products be found for p and t alike; every P and T is
    // then replaced by the short general form of its value.
    QString expression = WithImplicitProducts(parameter.toUpper());
    expression.replace(QLatin1Char('P'), FormatShortGeneral(period), Qt::CaseInsensitive);
    expression.replace(QLatin1Char('T'), FormatShortGeneral(duration), Qt::CaseInsensitive);

    const TFormula evaluator;
    const double result = evaluator.Calc(expression);
    // A division by zero inside the expression becomes the zero-denominator error naming P and t,
    // not a returned value.
    if (evaluator.dividedByZero())
        throw OmbrolexError(ZeroDenominatorText(IntensityInputs(period, duration)));
    return result;
}

QString ParameterProblem(const QString &parameter)
{
    try {
        // The fixed P=2, t=10 only probe whether the expression evaluates; an empty return means
        // no problem was found.
        EvaluateParameterAt(parameter.trimmed(), 2, 10);
    } catch (const OmbrolexError &error) {
        return error.message();
    }
    return {};
}

QString EvaluateParameterExpression(TCalculationContext &context, const QString &parameter)
{
    const QString value = FormatFiveDecimals(
        EvaluateParameterAt(parameter, context.InputData.A_重现期, context.InputData.A_降雨历时));
    context.CalcReport += value + ReportLineEnd;
    return value;
}

void CalculateByConditions(TCalculationContext &context)
{
    context.CalcReport = ReportHeading + ReportLineEnd;
    MatchFormulaConditions(context);
    if (context.CurrentFormula)
        ComposeAndCalculate(context);
    else
        ShowNoMatchingFormula(context);
}

bool ConditionAdmits(const TFormulaObject &formula, double period, double duration)
{
    return ConditionHolds(formula.A_condition, period, duration);
}

void ShowNoMatchingFormula(TCalculationContext &context)
{
    context.Outcome.route = TCalculationRoute::NoFormula;
    context.Outcome.lastItemText = NoMatchingFormulaText;
    // The extra last item, at index FormulaList.count(), is selected and renamed to the no-match
    // text. The report is emptied, so nothing is shown.
    context.Outcome.selectItem = context.FormulaList.count();
    context.Outcome.panelMessage = NoMatchingFormulaText;
    context.CalcReport.clear();
}
