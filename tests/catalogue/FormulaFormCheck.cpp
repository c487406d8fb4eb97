/*
 * Checks one catalogue row against its form code and its city's calc_type, and returns every
 * problem as a message prefixed with the row's id. A free-form row ("@" in a1) is checked only for
 * its numerator, its denominator and its quantity and unit bits. Any other row must carry one of
 * the twelve codes, and its style bit decides whether c or a1c is checked. A coefficient that
 * mentions P or T is allowed only for calc_types 2 to 4 and must then pass expressionFault;
 * otherwise it must be a plain number.
 */
#include "FormulaFormCheck.h"

#include "CatalogueRows.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

constexpr std::array<int, 12> TwelveCodes = {4369, 8465, 4625, 8721, 4386, 8482, 4642, 8738, 4402, 8498, 4658, 8754};
// A free-form code needs at least one bit set in each of these two masks.
constexpr int QuantityBits = 0x0003;
constexpr int UnitBits = 0x0030;
// When this bit is set the row is style two, which reads a1c in place of c and forbids a sign on
// b.
constexpr int StyleTwo = 0x0200;

bool isTwelveCode(int type)
{
    for (int code : TwelveCodes) {
        if (code == type)
            return true;
    }
    return false;
}

bool evaluatesIntervalVariables(int calcType)
{
    return calcType == 2 || calcType == 3 || calcType == 4;
}

bool mentionsPOrT(const QString &text)
{
    return text.contains(QLatin1Char('P'), Qt::CaseInsensitive) || text.contains(QLatin1Char('T'), Qt::CaseInsensitive);
}

bool isOperator(QChar ch)
{
    return QStringLiteral("+-*/^").contains(ch);
}

// The first syntax fault of a parameter expression, or empty text. The
// evaluation turns "LN" into "*eg" and "LG" into "*10g", so a coefficient or
// bracket must stand before them; it has no unary minus or plus.
QString expressionFault(const QString &expression)
{
    const QString text = expression.toUpper();
    QChar previous;
    int depth = 0;
    // previous holds the last character consumed, null before the first; depth counts open
    // brackets.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('L') && i + 1 < text.size()
            && (text.at(i + 1) == QLatin1Char('N') || text.at(i + 1) == QLatin1Char('G'))) {
            if (!previous.isDigit() && previous != QLatin1Char(')'))
                return QStringLiteral("中LN或LG前须有系数");
            // Skipping the second letter leaves previous at N or G, so an operator or bracket may
            // follow: "2LN(P)" passes, while "LN(P)" fails for want of a coefficient.
            previous = text.at(++i);
            continue;
        }
        // An operator at the start, after '(' or after another operator has no left operand, so
        // "-0.5" and "P*-2" fail.
        if (isOperator(ch) && (previous.isNull() || previous == QLatin1Char('(') || isOperator(previous)))
            return QStringLiteral("中有单目正负号或连续运算符");
        // A ')' that takes depth below zero fails at once; one that does not falls through the
        // last test, which excludes ')'.
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')') && --depth < 0)
            return QStringLiteral("括号不配对");
        else if (!ch.isDigit() && ch != QLatin1Char('.') && ch != QLatin1Char('P') && ch != QLatin1Char('T')
                 && !isOperator(ch) && ch != QLatin1Char(')'))
            return QStringLiteral("含无法识别的字符“%1”").arg(expression.at(i));
        previous = ch;
    }
    if (depth != 0)
        return QStringLiteral("括号不配对");
    if (isOperator(previous))
        return QStringLiteral("末尾缺少运算数");
    return {};
}

} // namespace

QStringList FormulaFormCheck::problems(const CatalogueStormRow &row, int calcType)
{
    const QString prefix = QStringLiteral("id %1：").arg(row.id);
    if (row.a1.trimmed() == QStringLiteral("@")) {
        QStringList found;
        if (row.c.trimmed().isEmpty() || row.a1c.trimmed().isEmpty())
            found.append(prefix + QStringLiteral("自由式公式缺少分子或分母"));
        if (!(row.type & QuantityBits) || !(row.type & UnitBits))
            found.append(prefix + QStringLiteral("自由式公式的类型代码%1缺少结果量或单位").arg(row.type));
        return found;
    }
    if (!isTwelveCode(row.type))
        return {prefix + QStringLiteral("类型代码%1不是十二种公式代码之一").arg(row.type)};

    const bool styleTwo = row.type & StyleTwo;
    const QString style = styleTwo ? QStringLiteral("样式二") : QStringLiteral("样式一");
    // Style two checks a1c where style one checks c; a1, b and n are checked in both.
    const std::array<std::pair<QString, QString>, 4> used = {{
        {QStringLiteral("a1"), row.a1},
        styleTwo ? std::pair{QStringLiteral("a1c"), row.a1c} : std::pair{QStringLiteral("c"), row.c},
        {QStringLiteral("b"), row.b},
        {QStringLiteral("n"), row.n},
    }};
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression signedNumber(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));

    QStringList found;
    // Each coefficient yields at most one message, from the first test it fails in this order:
    // empty, expression, signed b of style two, not a number.
    for (const auto &[column, value] : used) {
        const QString text = value.trimmed();
        // Only the b of 样式一 may carry a sign: it is written after "t".
        const bool signAllowed = column == QStringLiteral("b") && !styleTwo;
        if (text.isEmpty()) {
            found.append(prefix + QStringLiteral("%1缺少%2").arg(style, column));
        } else if (mentionsPOrT(text)) {
            if (!evaluatesIntervalVariables(calcType))
                found.append(prefix + QStringLiteral("%1“%2”含P或T，只有按条件选公式的城市才会先求值").arg(column, text));
            else if (const QString fault = expressionFault(text); !fault.isEmpty())
                found.append(prefix + QStringLiteral("%1“%2”").arg(column, text) + fault);
        } else if (styleTwo && column == QStringLiteral("b") && signedNumber.match(text).hasMatch()
                   && !number.match(text).hasMatch()) {
            found.append(prefix + QStringLiteral("样式二的b“%1”不能带正负号").arg(text));
        } else if (!(signAllowed ? signedNumber : number).match(text).hasMatch()) {
            found.append(prefix + QStringLiteral("%1“%2”不是数值").arg(column, text));
        }
    }
    return found;
}
