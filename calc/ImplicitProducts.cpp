/*
 * Inserts a '*' wherever two factors touch, judging each non-blank character against the last
 * non-blank one before it. Blanks are copied as they stand, so the star lands just before the
 * second factor.
 */
#include "ImplicitProducts.h"

namespace {

bool IsVariable(QChar c)
{
    const QChar upper = c.toUpper();
    return upper == QLatin1Char('P') || upper == QLatin1Char('T');
}

bool IsNumberPart(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

bool StartsLogarithm(const QString &text, qsizetype i)
{
    if (i + 1 >= text.size() || text[i].toLower() != QLatin1Char('l'))
        return false;
    const QChar next = text[i + 1].toLower();
    return next == QLatin1Char('g') || next == QLatin1Char('n');
}

} // namespace

QString WithImplicitProducts(const QString &expression)
{
    QString result;
    result.reserve(expression.size() + expression.size() / 8);
    // The last character that was not a blank.
    QChar last;
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression[i];
        if (c != QLatin1Char(' ')) {
            // "12.8 P" becomes "12.8 *P" and "0.811lgP" becomes "0.811*lgP". A number never starts
            // a factor, so "28 06" passes unchanged; only a variable before a number adds the
            // second case, as in "P 12.8".
            const bool endsFactor = IsNumberPart(last) || last == QLatin1Char(')') || IsVariable(last);
            const bool startsFactor = IsVariable(c) || c == QLatin1Char('(') || StartsLogarithm(expression, i);
            if ((endsFactor && startsFactor) || (IsVariable(last) && IsNumberPart(c)))
                result += QLatin1Char('*');
            last = c;
        }
        result += c;
    }
    return result;
}
