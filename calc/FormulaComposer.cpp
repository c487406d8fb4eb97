/*
 * Builds, from a formula record's type code and its parameter texts a1, c, a1c, b and n, the panel
 * pieces, the one-line display text and the calculation expression, without evaluating anything.
 * The code's bits pick the quantity label, the logarithm, the style and the unit. An a1 of "@"
 * selects the free form c/a1c, which skips the style branches. Only the calculation expression
 * goes through PostProcess, so the display keeps "lgP" as written. DenominatorBase and
 * LogarithmFactor rebuild the denominator base and the logarithm term on their own for the
 * report's checks, and ComposeFormulaInto stores the display and the calculation in the record.
 */
#include "FormulaComposer.h"

#include "FormulaType.h"
#include "ImplicitProducts.h"
#include "TrimText.h"

#include <algorithm>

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

// "lgP" (or "lnP") as the evaluator's logarithm operator in brackets. A
// logarithm written otherwise - lg(P-0.12), lg P - is left to the
// evaluator's lg and ln, which give the same values.
void ReplaceLogarithm(QString &expression, QLatin1String written, const QString &evaluated)
{
    // Returning early spares a rebuild of the string when the pattern is absent.
    if (!expression.contains(written, Qt::CaseInsensitive))
        return;
    QString result;
    result.reserve(expression.size() + expression.size() / 4);
    const QStringView text(expression);
    for (qsizetype i = 0; i < text.size();) {
        // The match ignores case, so "LgP", "lgP" and "LGP" all become the operator; a match skips
        // its whole length before scanning on.
        if (text.sliced(i).startsWith(written, Qt::CaseInsensitive)) {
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
    // A coefficient against a bracket, P, t or a logarithm multiplies it
    // (2011(1+…), 0.811lgP), as the parameter expressions are read.
    expression = WithImplicitProducts(expression);
    // This runs after WithImplicitProducts, so the "(10gP)" and "(egP)" text it inserts is not
    // itself passed through that rewrite.
    ReplaceLogarithm(expression, QLatin1String("lgp"), QStringLiteral("(10gP)"));
    ReplaceLogarithm(expression, QLatin1String("lnp"), QStringLiteral("(egP)"));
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
    // QuantityI wins when both bits are set; with neither, left stays empty and the display starts
    // with the formula itself.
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
    // With "@" in a1, c is the whole numerator and a1c the whole denominator. Each is bracketed in
    // the calculation so that its own operators bind before the division. b, n and the logarithm
    // are not used.
    if (TrimText(a1) == QLatin1String("@")) {
        composed.top = c;
        composed.bottom1 = a1c;
        composed.display += c + QLatin1Char('/') + a1c;
        composed.calculation = QLatin1Char('(') + c + QLatin1String(")/(") + a1c + QLatin1Char(')');
    } else if (code & StyleTwo) {
        // b "8" gives "(t+8)", b "-2" gives "(t-2)".
        const QString denominator = QLatin1String("(t") + SignedB(b) + QLatin1Char(')');
        composed.bottom1 = denominator;
        composed.bottom2 = n;
        if (!IsZeroText(a1c)) {
            composed.top = a1 + QLatin1Char('+') + a1c + logarithm + QLatin1Char('P');
            composed.display += QLatin1Char('(') + composed.top + QLatin1Char(')') + QLatin1Char('/') + denominator
                + QLatin1Char('^') + n;
            // Example: a1 "10", a1c "8", b "8", n "0.7", lg gives "(10+8*lgP)/(t+8)^(0.7)", and
            // PostProcess turns this into "(10+8*(10gP))/(t+8)^(0.7)". n is bracketed here, not in
            // the display, so an exponent such as 0.7+0.01P is raised whole.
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
            // Example: a1 "2011", c "0.811", b "8", n "0.711", lg gives
            // "2011*(1+0.811*lgP)/(t+8)^(0.711)" before PostProcess.
            composed.calculation = a1 + QLatin1String("*(1+") + c + QLatin1Char('*') + logarithm + QLatin1String("P)/")
                + denominator + QLatin1String("^(") + n + QLatin1Char(')');
        } else {
            composed.top = a1;
            composed.display += a1 + QLatin1Char('/') + denominator + QLatin1Char('^') + n;
            composed.calculation = a1 + QLatin1Char('/') + denominator + QLatin1String("^(") + n + QLatin1Char(')');
        }
    }

    // mm/h is tested first and must match all of its bits; each other unit needs only one of its
    // bits.
    if ((code & UnitMillimetresPerHour) == UnitMillimetresPerHour)
        composed.right = QStringLiteral("(mm/h)");
    else if (code & UnitMillimetresPerMinute)
        composed.right = QStringLiteral("(mm/min)");
    else if (code & UnitLitresPerSecondHectare)
        composed.right = QStringLiteral("(L/s.ha)");
    // The blank and the unit are appended even when no unit bit is set, which leaves a trailing
    // blank.
    composed.display += QLatin1Char(' ') + composed.right;

    PostProcess(composed.calculation);
    return composed;
}

QString DenominatorBase(const TFormulaObject &formula)
{
    using namespace FormulaType;
    // Empty exactly where ComposeFormula writes no (t+b) denominator: the free form, and codes
    // with neither style bit.
    if (TrimText(formula.a1) == QLatin1String("@") || !(formula.Formula_Type & (StyleOne | StyleTwo)))
        return {};
    return QLatin1String("(t") + SignedB(formula.b) + QLatin1Char(')');
}

TFormulaObject WithBracketedExpressions(const TFormulaObject &formula)
{
    TFormulaObject bracketed = formula;
    if (TrimText(formula.a1) == QLatin1String("@"))
        return bracketed;
    // b is left unbracketed because in the display it follows "t+" directly.
    for (QString *text : {&bracketed.a1, &bracketed.c, &bracketed.a1c, &bracketed.n}) {
        const QString trimmed = text->trimmed();
        // Any P or T, in either case, counts, so an expression in t is bracketed as well.
        const bool variable = trimmed.contains(QLatin1Char('P'), Qt::CaseInsensitive)
            || trimmed.contains(QLatin1Char('T'), Qt::CaseInsensitive);
        // The search starts at the second character, so that a lone leading sign does not count as
        // an operator. "-P" stays bare, while "0.7+0.01P" becomes "(0.7+0.01P)". A blank also
        // counts as compound.
        const bool compound = std::any_of(trimmed.begin() + std::min<qsizetype>(1, trimmed.size()), trimmed.end(), [](QChar c) {
            return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/')
                || c == QLatin1Char('^') || c == QLatin1Char(' ');
        });
        if (variable && compound)
            *text = QLatin1Char('(') + trimmed + QLatin1Char(')');
    }
    return bracketed;
}

QString LogarithmFactor(const TFormulaObject &formula)
{
    using namespace FormulaType;
    const int code = formula.Formula_Type;
    if (TrimText(formula.a1) == QLatin1String("@"))
        return {};
    // "?" marks a code with no logarithm bit; RefuseNonPositiveNumerator refuses any factor that
    // holds it.
    const QString logarithm = code & LogarithmLg ? QStringLiteral("lg")
        : code & LogarithmLn                     ? QStringLiteral("ln")
                                                 : QStringLiteral("?");
    // Style two is tested before style one, in the same order as ComposeFormula. Example: a1 "10",
    // a1c "8", lg gives "(10)+(8)*lgP".
    if (code & StyleTwo)
        return IsZeroText(formula.a1c) ? QString()
                                       : QLatin1Char('(') + formula.a1 + QLatin1String(")+(") + formula.a1c
                + QLatin1String(")*") + logarithm + QLatin1Char('P');
    if (code & StyleOne)
        return IsZeroText(formula.c) ? QString()
                                     : QLatin1String("1+(") + formula.c + QLatin1String(")*") + logarithm + QLatin1Char('P');
    return {};
}

TComposedFormula ComposeFormulaInto(TFormulaObject &formula)
{
    // Composes from the record as it stands and overwrites any display and calculation text stored
    // earlier.
    TComposedFormula composed = ComposeFormula(formula);
    formula.A_显示公式 = composed.display;
    formula.A_计算公式 = composed.calculation;
    return composed;
}
