#include "FormulaComposer.h"

#include "FormulaType.h"
#include "TrimText.h"

namespace {

// Only the exact text "0" counts as zero: "0.0" keeps the full form.
bool IsZeroText(const QString &text)
{
    return TrimText(text) == QLatin1String("0");
}

// b with its sign: "-2" stays "-2", "3" becomes "+3". Both styles accept a
// sign, so a style-two b of "-2" gives (t-2) instead of an expression the
// evaluator rejects.
QString SignedB(const QString &b)
{
    if (b.startsWith(QLatin1Char('+')) || b.startsWith(QLatin1Char('-')))
        return b;
    return QLatin1Char('+') + b;
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Each step below builds a new text in one pass: inserting or replacing in
// place moves the rest of the text each time, which a formula of a million
// characters turns into minutes.

// A coefficient written right before a bracket multiplies it: 2011(1+…)
// becomes 2011*(1+…).
void InsertProductBeforeBrackets(QString &expression)
{
    QString result;
    result.reserve(expression.size() + expression.size() / 8);
    for (qsizetype i = 0; i < expression.size(); ++i) {
        if (i > 0 && expression[i] == QLatin1Char('(') && IsDigit(expression[i - 1]))
            result += QLatin1Char('*');
        result += expression[i];
    }
    expression = std::move(result);
}

// Every "p" or "P" becomes "*p".
void MarkProducts(QString &expression)
{
    QString result;
    result.reserve(expression.size() + expression.size() / 8);
    for (const QChar c : std::as_const(expression)) {
        if (c == QLatin1Char('p') || c == QLatin1Char('P'))
            result += QLatin1String("*p");
        else
            result += c;
    }
    expression = std::move(result);
}

// "lg*p" (after every P became "*p") becomes the evaluator's logarithm. A
// coefficient directly before it, as in a free-form 0.811lgP, multiplies it;
// without the "*" the coefficient would be left over and silently ignored.
void ReplaceLogarithm(QString &expression, QLatin1String written, const QString &evaluated)
{
    if (!expression.contains(written, Qt::CaseInsensitive))
        return;
    QString result;
    result.reserve(expression.size() + expression.size() / 4);
    const QStringView text(expression);
    for (qsizetype i = 0; i < text.size();) {
        if (text.sliced(i).startsWith(written, Qt::CaseInsensitive)) {
            if (!result.isEmpty() && IsDigit(result.back()))
                result += QLatin1Char('*');
            result += evaluated;
            i += written.size();
        } else {
            result += text[i++];
        }
    }
    expression = std::move(result);
}

void PostProcess(QString &expression)
{
    // The order matters: the brackets written for lg and ln below must not
    // receive a "*" from the first step.
    InsertProductBeforeBrackets(expression);
    MarkProducts(expression);
    ReplaceLogarithm(expression, QLatin1String("lg*p"), QStringLiteral("(10gP)"));
    ReplaceLogarithm(expression, QLatin1String("ln*p"), QStringLiteral("(egP)"));
}

} // namespace

TComposedFormula ComposeFormula(const TFormulaObject &formula)
{
    using namespace FormulaType;
    const int code = formula.Formula_Type;
    const QString &a1 = formula.a1;
    const QString &c = formula.c;
    const QString &a1c = formula.a1c;
    const QString &b = formula.b;
    const QString &n = formula.n;

    TComposedFormula composed;
    if (code & QuantityI)
        composed.left = QStringLiteral("i=");
    else if (code & QuantityQ)
        composed.left = QStringLiteral("q=");
    QString logarithm;
    if (code & LogarithmLg)
        logarithm = QStringLiteral("lg");
    else if (code & LogarithmLn)
        logarithm = QStringLiteral("ln");

    composed.display = composed.left;
    if (TrimText(a1) == QLatin1String("@")) {
        composed.top = c;
        composed.bottom1 = a1c;
        composed.display += c + QLatin1Char('/') + a1c;
        composed.calculation = QLatin1Char('(') + c + QLatin1String(")/(") + a1c + QLatin1Char(')');
    } else if (code & StyleTwo) {
        const QString denominator = QLatin1String("(t") + SignedB(b) + QLatin1Char(')');
        composed.bottom1 = denominator;
        composed.bottom2 = n;
        if (!IsZeroText(a1c)) {
            composed.top = a1 + QLatin1Char('+') + a1c + logarithm + QLatin1Char('P');
            composed.display += QLatin1Char('(') + composed.top + QLatin1Char(')') + QLatin1Char('/') + denominator
                + QLatin1Char('^') + n;
            composed.calculation = QLatin1Char('(') + a1 + QLatin1Char('+') + a1c + QLatin1Char('*') + logarithm
                + QLatin1String("P)/") + denominator + QLatin1String("^(") + n + QLatin1Char(')');
        } else {
            composed.top = a1;
            composed.display += QLatin1Char('(') + a1 + QLatin1String(")/") + denominator + QLatin1Char('^') + n;
            composed.calculation = QLatin1Char('(') + a1 + QLatin1String(")/") + denominator + QLatin1String("^(") + n
                + QLatin1Char(')');
        }
    } else if (code & StyleOne) {
        const QString denominator = QLatin1String("(t") + SignedB(b) + QLatin1Char(')');
        composed.bottom1 = denominator;
        composed.bottom2 = n;
        if (!IsZeroText(c)) {
            composed.top = a1 + QLatin1String("(1+") + c + logarithm + QLatin1String("P)");
            composed.display += composed.top + QLatin1Char('/') + denominator + QLatin1Char('^') + n;
            composed.calculation = a1 + QLatin1String("*(1+") + c + QLatin1Char('*') + logarithm + QLatin1String("P)/")
                + denominator + QLatin1String("^(") + n + QLatin1Char(')');
        } else {
            composed.top = a1;
            composed.display += a1 + QLatin1Char('/') + denominator + QLatin1Char('^') + n;
            composed.calculation = a1 + QLatin1Char('/') + denominator + QLatin1String("^(") + n + QLatin1Char(')');
        }
    }

    if ((code & UnitMillimetresPerHour) == UnitMillimetresPerHour)
        composed.right = QStringLiteral("(mm/h)");
    else if (code & UnitMillimetresPerMinute)
        composed.right = QStringLiteral("(mm/min)");
    else if (code & UnitLitresPerSecondHectare)
        composed.right = QStringLiteral("(L/s.ha)");
    composed.display += QLatin1Char(' ') + composed.right;

    PostProcess(composed.calculation);
    return composed;
}

QString DenominatorBase(const TFormulaObject &formula)
{
    using namespace FormulaType;
    if (TrimText(formula.a1) == QLatin1String("@") || !(formula.Formula_Type & (StyleOne | StyleTwo)))
        return {};
    return QLatin1String("(t") + SignedB(formula.b) + QLatin1Char(')');
}

TComposedFormula ComposeFormulaInto(TFormulaObject &formula)
{
    TComposedFormula composed = ComposeFormula(formula);
    formula.A_显示公式 = composed.display;
    formula.A_计算公式 = composed.calculation;
    return composed;
}
