#include "FormulaReport.h"

#include "ArithmeticFault.h"
#include "FormulaComposer.h"
#include "FormulaType.h"
#include "ImplicitProducts.h"
#include "OmbrolexError.h"
#include "NumberFormat.h"
#include "TrimText.h"
#include "UnitFormula.h"

namespace {

constexpr int ColumnWidth = 220;

// t before P, as the expression is written for.
QString WithInputs(QString expression, const TInputData &input)
{
    expression.replace(QLatin1Char('t'), FormatShortGeneral(input.A_降雨历时), Qt::CaseInsensitive);
    expression.replace(QLatin1Char('p'), FormatShortGeneral(input.A_重现期), Qt::CaseInsensitive);
    return expression;
}

// (t+b)^n of zero or below has no meaning in a storm formula: zero would be
// divided by and give a q of 0, a negative base a wrong q or an English
// arithmetic error. A b that does not evaluate by itself is left to the
// whole expression, which fails with the evaluator's message.
void RefuseNonPositiveDenominator(const TFormulaObject &formula, const TInputData &input)
{
    const QString base = DenominatorBase(formula);
    if (base.isEmpty())
        return;
    double value = 0;
    try {
        value = TFormula().Calc(WithInputs(base, input));
    } catch (const OmbrolexError &) {
        return;
    }
    if (!(value > 0))
        throw OmbrolexError(QStringLiteral("公式在P=%1、t=%2时分母(t+b)不大于0，无法计算")
                                .arg(FormatGeneral(input.A_重现期), FormatGeneral(input.A_降雨历时)));
}

// A published formula holds only above some P: below it 1 + C·lgP (or
// A1 + A1C·lgP) falls to zero or below and q would come out negative. A
// code without a logarithm bit leaves the term unreadable; it is refused
// rather than read as a plain product with P.
void RefuseNonPositiveNumerator(const TFormulaObject &formula, const TInputData &input)
{
    const QString factor = LogarithmFactor(formula);
    if (factor.isEmpty())
        return;
    if (factor.contains(QLatin1Char('?')))
        throw OmbrolexError(QStringLiteral("公式类型代码%1没有指定对数lg或ln，无法计算").arg(formula.Formula_Type));
    double value = 0;
    try {
        value = TFormula().Calc(WithInputs(WithImplicitProducts(factor), input));
    } catch (const OmbrolexError &) {
        return;
    }
    const bool styleTwo = formula.Formula_Type & FormulaType::StyleTwo;
    const QString written = (styleTwo ? QStringLiteral("A1+A1C·%1P") : QStringLiteral("1+C·%1P"))
                                .arg(formula.Formula_Type & FormulaType::LogarithmLg ? QStringLiteral("lg") : QStringLiteral("ln"));
    if (!(value > 0))
        throw OmbrolexError(QStringLiteral("重现期P=%1年低于公式的适用范围（%2=%3，不大于0），无法计算")
                                .arg(FormatGeneral(input.A_重现期), written, FormatFiveDecimals(value)));
}

// What any form gives must be a usable intensity: above zero, and large
// enough to show in the report's three decimals rather than as q = 0.
void RefuseUnusableIntensity(double q, const TInputData &input)
{
    const QString where = QStringLiteral("公式在P=%1、t=%2时").arg(FormatGeneral(input.A_重现期), FormatGeneral(input.A_降雨历时));
    if (!(q > 0))
        throw OmbrolexError(where + QStringLiteral("暴雨强度q=%1不大于0，P或t超出公式的适用范围，无法计算").arg(FormatGeneral(q)));
    if (RoundHalfUp(3, q) == 0)
        throw OmbrolexError(where
                            + QStringLiteral("暴雨强度q=%1(L/s.ha)小于0.0005，计算下溢，P、t或参数超出公式的适用范围，无法计算")
                                  .arg(FormatGeneral(q)));
}

} // namespace

void RefuseOutOfRangeInputs(const TInputData &input)
{
    if (!(input.A_重现期 > 0))
        throw OmbrolexError(QStringLiteral("重现期P=%1年不大于0，无法计算").arg(FormatGeneral(input.A_重现期)));
    if (!(input.A_降雨历时 > 0))
        throw OmbrolexError(QStringLiteral("降雨历时t=%1分钟不大于0，无法计算").arg(FormatGeneral(input.A_降雨历时)));
}

QString ZeroDenominatorText(const TInputData &input)
{
    return QStringLiteral("公式在P=%1、t=%2时有分母为0，无法计算")
        .arg(FormatGeneral(input.A_重现期), FormatGeneral(input.A_降雨历时));
}

QString PadToWidth(const QString &text, int width, QChar pad, const TTextWidth &textWidth)
{
    // A pad character of no width could never reach the width.
    const int padWidth = textWidth(QString(pad));
    if (padWidth <= 0)
        return text;
    const int textOnly = textWidth(text);
    if (textOnly >= width)
        return text;
    // The fewest pads that reach the width, as adding them one at a time
    // would find; measuring a line costs, so start from the estimate and
    // correct it rather than measure after every pad.
    qsizetype count = (width - textOnly + padWidth - 1) / padWidth;
    while (count > 1 && textWidth(text + QString(count - 1, pad)) >= width)
        --count;
    while (textWidth(text + QString(count, pad)) < width)
        ++count;
    return text + QString(count, pad);
}

void CalculateByFormula(TCalculationContext &context)
{
    TFormulaObject &formula = *context.CurrentFormula;
    const TInputData &input = context.InputData;
    RefuseOutOfRangeInputs(input);
    RefuseNonPositiveDenominator(formula, input);
    RefuseNonPositiveNumerator(formula, input);
    formula.A_计算公式 = WithInputs(formula.A_计算公式, input);

    const TFormula evaluator;
    const double value = evaluator.Calc(formula.A_计算公式);
    if (evaluator.dividedByZero())
        throw OmbrolexError(ZeroDenominatorText(input));
    const double q = FormulaType::ToLitresPerSecondHectare(value, formula.Formula_Type);
    RefuseUnusableIntensity(q, input);

    QString &report = context.CalcReport;
    report += QStringLiteral("暴雨强度公式：") + ReportLineEnd;
    report += QStringLiteral("      ") + formula.A_显示公式 + ReportLineEnd;
    if (!IsBlankText(formula.A_source))
        report += QStringLiteral("      公式出处：") + formula.A_source + ReportLineEnd;
    if (!IsBlankText(formula.A_Area))
        report += QStringLiteral("      适用地区：") + formula.A_Area + ReportLineEnd;
    // The condition line shows the title, not the condition text.
    if (!IsBlankText(formula.A_condition))
        report += QStringLiteral("      适用条件：") + formula.A_title + ReportLineEnd;

    WriteResultReport(context, q);
}

void WriteResultReport(TCalculationContext &context, double q)
{
    using ArithmeticFault::Checked;
    const TInputData &input = context.InputData;
    const double k = input.A_流量校正系数;
    const double area = input.A_汇水面积;
    const double psi = input.A_综合径流系数;

    QString &report = context.CalcReport;
    report += QStringLiteral("其中：") + ReportLineEnd;
    report += PadToWidth(QStringLiteral("      重现期         P = %1年").arg(FormatGeneral(input.A_重现期)), ColumnWidth,
                         QLatin1Char(' '), context.TextWidth)
        + QStringLiteral("  降雨历时 t = %1分钟").arg(FormatGeneral(input.A_降雨历时)) + ReportLineEnd;
    report += PadToWidth(QStringLiteral("      流量校正系数k = %1").arg(FormatGeneral(k)), ColumnWidth, QLatin1Char(' '),
                         context.TextWidth)
        + QStringLiteral("汇水面积 F = %1m2 ").arg(FormatGeneral(area)) + ReportLineEnd;
    report += QStringLiteral("      综合径流系数ψ = %1 ").arg(FormatGeneral(psi)) + ReportLineEnd;
    report += QStringLiteral("计算 ： ") + ReportLineEnd;

    const double q3 = RoundHalfUp(3, q);
    report += QStringLiteral("      暴雨强度q = %1(L/S.ha)").arg(FormatGeneral(q3)) + ReportLineEnd;
    // Q uses the rounded q, multiplied in the order the line shows.
    const double flow = Checked(Checked(Checked(Checked(k * psi) * q3) * area) / 10000);
    const double flow2 = RoundHalfUp(2, flow);
    report += QStringLiteral("      雨水流量Q = K*ψ*q*F/10000") + ReportLineEnd;
    report += QStringLiteral("      =%1*%2*%3*%4/10000")
                  .arg(FormatGeneral(k), FormatGeneral(psi), FormatGeneral(q3), FormatGeneral(area))
        + ReportLineEnd;
    report += QStringLiteral("      =%1(L/s)").arg(FormatGeneral(flow2)) + ReportLineEnd;
    context.Outcome.numbers = TCalculationNumbers{q, k * psi * q * area / 10000, q3, flow2};
}

void ComposeAndCalculate(TCalculationContext &context)
{
    context.Outcome.composed = ComposeFormulaInto(*context.CurrentFormula);
    context.Outcome.formula = *context.CurrentFormula;
    if (context.WrittenFormula) {
        // The formula panel, its picture and the captions of tables over
        // many P and t show the formula as written: its parameters at this P
        // and t beside a symbolic lgP would be right for one P only. The
        // report lists the values used.
        const TComposedFormula written = ComposeFormula(WithBracketedExpressions(*context.WrittenFormula));
        context.Outcome.composed = written;
        context.Outcome.formula->A_显示公式 = written.display;
    }
    CalculateByFormula(context);
}
