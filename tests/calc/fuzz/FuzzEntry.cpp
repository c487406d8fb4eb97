/*
 * Runs one arbitrary input through four stages of the calculation engine in a fixed order and
 * stops at the first stage that misbehaves, returning a description of the problem or an empty
 * string. The stages are: the expression evaluator on the whole text; composition and calculation
 * of a formula built from the input's lines; condition-based calculation on the same context; and
 * parameter-expression evaluation of the whole text. Check wraps each stage and accepts a thrown
 * engine error only when IsDefinedMessage recognises its text. Finite and a scan of the report for
 * INF or NAN reject non-finite numbers. Exceptions of any other type are not caught and reach the
 * caller.
 */
#include "FuzzEntry.h"

#include "ArithmeticFault.h"
#include "ConditionProcedures.h"
#include "FormulaReport.h"
#include "UnitFormula.h"
#include "OmbrolexError.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A message counts as defined in any of four cases: it equals one of the fixed messages; it starts
// with a reading reason followed by a full-width colon and opening quote; it is a floating-point
// parse message wrapped in apostrophes; or the whole of it matches the refusal pattern, which is
// anchored at both ends.
bool IsDefinedMessage(const QString &message)
{
    // Function-local statics are built once, on the first call, and reused for every later input.
    static const QStringList messages{
        TFormula::InvalidExpressionMessage,       ArithmeticFault::DivisionByZeroMessage,
        ArithmeticFault::InvalidOperationMessage, ArithmeticFault::OverflowMessage,
    };
    // A text that cannot be read: the reason, then where.
    static const QStringList reasons{
        TFormula::UnknownOperandMessage,   TFormula::MissingOperandMessage,   TFormula::MissingOperatorMessage,
        TFormula::UnclosedBracketMessage, TFormula::UnopenedBracketMessage, TFormula::TooDeepMessage,
    };
    // The calculation's own refusals, naming the P and t they met.
    static const QRegularExpression refusal(QStringLiteral(
        "^(公式在P=[^、]+、t=[^时]+时(有分母为0|分母\\(t\\+b\\)不大于0|暴雨强度q=.+)|重现期P=.+年(不大于0|低于公式的适用范围.+)"
        "|降雨历时t=.+分钟不大于0|公式类型代码-?\\d+没有指定对数lg或ln)，无法计算$"));
    // Matches texts such as a reason, then "：“", then the quoted text and position. A reason
    // alone, without the colon and quote, does not match.
    const auto readingError = [&] {
        return std::any_of(reasons.begin(), reasons.end(),
                           [&](const QString &reason) { return message.startsWith(reason + QStringLiteral("：“")); });
    };
    return messages.contains(message) || readingError()
        || (message.startsWith(QLatin1Char('\'')) && message.endsWith(QLatin1String("' is not a valid floating point value")))
        || refusal.match(message).hasMatch();
}

// Runs one step; a step fails soundly only with a defined message.
template<typename Step>
QString Check(const char *name, Step step)
{
    try {
        step();
    } catch (const OmbrolexError &error) {
        // Only the engine's error type is caught. Any other exception escapes FuzzOneInput, and
        // the fuzz target treats that as a crash.
        if (!IsDefinedMessage(error.message()))
            return QStringLiteral("%1: undefined message \"%2\"").arg(QLatin1String(name), error.message());
    }
    // An empty string means the step either returned normally or failed with a recognised message.
    return {};
}

// Returns an empty string for a finite value. Otherwise it names the stage and prints the value,
// for example "evaluator: result inf is not finite".
QString Finite(const char *name, double value)
{
    if (std::isfinite(value))
        return {};
    return QStringLiteral("%1: result %2 is not finite").arg(QLatin1String(name)).arg(value);
}

// A fixed text measure of 7 per UTF-16 code unit, so "省市" gives 14. Layout therefore needs no
// font.
int TextWidth(const QString &text)
{
    return int(text.size()) * 7;
}

} // namespace

QString FuzzOneInput(const std::uint8_t *data, std::size_t size)
{
    // QString::fromUtf8 replaces invalid byte sequences with replacement characters, so any byte
    // input yields some text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString notFinite;
    // notFinite is set inside the step, so a non-finite result is reported only when evaluation
    // did not throw. A thrown problem takes precedence.
    QString problem = Check("evaluator", [&] { notFinite = Finite("evaluator", TFormula().Calc(text)); });
    if (!problem.isEmpty())
        return problem;
    if (!notFinite.isEmpty())
        return notFinite;

    // Lines: form code, a1, c, a1c, b, n, condition.
    const QStringList fields = text.split(QLatin1Char('\n'));
    auto record = std::make_unique<TFormulaObject>();
    record->id = QStringLiteral("1");
    // QStringList::value gives an empty string for a missing line, and toInt gives 0 for text that
    // is not a whole number. Short or garbled inputs therefore still build a record.
    record->Formula_Type = fields.value(0).toInt();
    record->a1 = fields.value(1);
    record->c = fields.value(2);
    record->a1c = fields.value(3);
    record->b = fields.value(4);
    record->n = fields.value(5);
    record->A_condition = fields.value(6);
    record->A_title = QStringLiteral("fuzz");

    TFormulaList list;
    // The record is moved into the list. The returned pointer is what becomes the current formula
    // below.
    TFormulaObject *formula = list.append(QStringLiteral("1"), std::move(record));
    TFormulaObject scratch;
    TCalculationContext context(list, scratch, TextWidth);
    // Fixed input data, so only the fuzzed formula text varies from run to run.
    context.InputData = {QStringLiteral("省"), QStringLiteral("市"), 2, 10, 1, 500, 0.65};

    problem = Check("formula", [&] {
        context.CurrentFormula = formula;
        ComposeAndCalculate(context);
    });
    if (!problem.isEmpty())
        return problem;
    // A non-finite value can end up printed in the report without any exception, so the text is
    // scanned for the spellings INF and NAN.
    if (context.CalcReport.contains(QLatin1String("INF")) || context.CalcReport.contains(QLatin1String("NAN")))
        return QStringLiteral("formula: the report holds a non-finite number");

    problem = Check("conditions", [&] {
        // The report is cleared so that the conditions stage starts without the composition
        // stage's output.
        context.CalcReport.clear();
        CalculateByConditions(context);
    });
    if (!problem.isEmpty())
        return problem;

    // The last stage's result is the overall result: empty when all four stages were sound.
    return Check("parameter", [&] { EvaluateParameterExpression(context, text); });
}
