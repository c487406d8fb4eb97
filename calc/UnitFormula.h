// TFormula: the one arithmetic engine of the program.
//
// Calc takes an expression as text - numbers (1E-5 included), the constants
// "∏" and "e", the operators + - * / ^ (also written **) and g (x g y is the
// logarithm of y to base x), the functions lg and ln, a sign before any
// operand, and parentheses; P and t are already replaced by their values - and
// returns its value. The binary operators of one level are left-associative,
// "^" and "g" included, as the formula composer's expressions are written for.
// A blank separates; it never joins two numbers, so "28 06" is refused rather
// than read as 2806. Any failure raises one OmbrolexError carrying the message
// text only; a text that cannot be read is refused with a message that names
// the character where reading stopped.
#pragma once

#include <QHash>
#include <QString>

class TFormula
{
public:
    static inline const QString InvalidExpressionMessage = QStringLiteral("无效的表达式");
    static inline const QString UnknownOperandMessage = QStringLiteral("无法识别的数值!");
    // Reasons for a text that cannot be read; the message adds where.
    static inline const QString MissingOperandMessage = QStringLiteral("缺少数值");
    static inline const QString MissingOperatorMessage = QStringLiteral("两个数值之间缺少运算符");
    static inline const QString UnclosedBracketMessage = QStringLiteral("括号没有闭合");
    static inline const QString UnopenedBracketMessage = QStringLiteral("多余的右括号");
    static inline const QString TooDeepMessage = QStringLiteral("括号或正负号嵌套过深");

    TFormula();

    double Calc(const QString &AFormulaStr) const;
    // Whether the last Calc divided by zero somewhere: the quotient is 0 by
    // the rule above, so a caller that must not print a value it did not
    // compute asks here.
    bool dividedByZero() const { return m_dividedByZero; }

    // "reason：“text”第n个字符“c”", the form of every reading error.
    static QString PositionMessage(const QString &reason, const QString &text, qsizetype position);

private:
    class Reader;
    static double ApplyOperator(char16_t op, double left, double right);

    QHash<QString, double> ConstValue;
    mutable bool m_dividedByZero = false;
};
