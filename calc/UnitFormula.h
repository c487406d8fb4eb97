// TFormula: the one arithmetic engine of the program.
//
// Calc takes an expression as text (numbers, the constants "∏" and "e", the
// operators + - * / ^ g and parentheses; P and t already replaced by their
// values), converts it to postfix with an operator stack and evaluates the
// postfix list with a value stack. Every operator is left-associative, "^"
// and "g" included, and there is no unary sign; the expressions the formula
// composer writes rely on exactly this behaviour, so it is kept as it is.
// Any failure raises one OmbrolexError carrying the message text only.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

class TFormula
{
public:
    static inline const QString InvalidExpressionMessage = QStringLiteral("无效的表达式");
    static inline const QString UnknownOperandMessage = QStringLiteral("无法识别的数值!");
    static inline const QString UnbalancedMessage = QStringLiteral("Unbalanced stack or queue operation");

    TFormula();

    double Calc(const QString &AFormulaStr) const;
    // Whether the last Calc divided by zero somewhere: the quotient is 0 by
    // the rule above, so a caller that must not print a value it did not
    // compute asks here.
    bool dividedByZero() const { return m_dividedByZero; }

private:
    // An operator character, or an operand whose text is a slice of the
    // operand buffer (blanks inside an operand are dropped, so operands are
    // copied there rather than referred to in the expression).
    struct Token
    {
        char16_t op = 0;
        qsizetype start = 0;
        qsizetype length = 0;
    };
    struct Postfix
    {
        std::vector<Token> tokens;
        QString operands;
    };

    static void ToPostfix(Postfix &list, const QString &text);
    double EvaluatePostfix(const Postfix &list) const;
    static bool IsOperandChar(char16_t c);
    static int OperatorPriority(char16_t c);
    double TokenValue(const Postfix &list, const Token &token) const;
    static double ApplyOperator(char16_t op, double left, double right);

    QHash<QString, double> ConstValue;
    mutable bool m_dividedByZero = false;
};
