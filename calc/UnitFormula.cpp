#include "UnitFormula.h"

#include "ArithmeticFault.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <cfloat>
#include <cmath>

namespace {

const QHash<QString, double> &Constants()
{
    // The short decimals are the program's values, not full precision: every
    // natural logarithm carries the small deviation of 2.71828.
    static const QHash<QString, double> constants{
        {QStringLiteral("∏"), 3.1415926},
        {QStringLiteral("e"), 2.71828},
    };
    return constants;
}

// left^exponent for a whole exponent by repeated squaring, in extended
// precision so that a negative exponent overflows only when the true result
// does.
double WholePower(double left, double exponent)
{
    if (exponent == 0)
        return 1;
    unsigned long long remaining = static_cast<unsigned long long>(std::fabs(exponent));
    long double base = left;
    long double result = 1;
    while (true) {
        if (remaining & 1)
            result *= base;
        remaining >>= 1;
        if (remaining == 0)
            break;
        base *= base;
    }
    if (exponent < 0) {
        if (result == 0) {
            if (left == 0)
                ArithmeticFault::RaiseDivisionByZero();
            ArithmeticFault::RaiseOverflow();
        }
        result = 1 / result;
    }
    if (std::isinf(result) || std::fabs(result) > DBL_MAX)
        ArithmeticFault::RaiseOverflow();
    return static_cast<double>(result);
}

double Power(double left, double right)
{
    if (right == std::trunc(right) && std::fabs(right) <= 2147483647.0)
        return WholePower(left, right);
    if (left == 0)
        return 0;
    if (left < 0)
        ArithmeticFault::RaiseInvalidOperation();
    const long double result = std::exp2l(static_cast<long double>(right) * std::log2l(left));
    if (std::isinf(result) || result > DBL_MAX)
        ArithmeticFault::RaiseOverflow();
    return static_cast<double>(result);
}

double Log2(double value)
{
    if (value == 0)
        ArithmeticFault::RaiseDivisionByZero();
    if (value < 0)
        ArithmeticFault::RaiseInvalidOperation();
    return std::log2(value);
}

} // namespace

TFormula::TFormula()
    : ConstValue(Constants())
{
}

double TFormula::Calc(const QString &AFormulaStr) const
{
    m_dividedByZero = false;
    if (AFormulaStr.isEmpty())
        throw OmbrolexError(InvalidExpressionMessage);
    Postfix list;
    ToPostfix(list, AFormulaStr);
    return EvaluatePostfix(list);
}

bool TFormula::IsOperandChar(char16_t c)
{
    switch (c) {
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'^':
    case u'g':
        return false;
    default:
        return true;
    }
}

int TFormula::OperatorPriority(char16_t c)
{
    switch (c) {
    case u'+':
    case u'-':
        return 1;
    case u'*':
    case u'/':
        return 2;
    case u'^':
    case u'g':
        return 3;
    default:
        return 0;
    }
}

void TFormula::ToPostfix(Postfix &list, const QString &text)
{
    list.tokens.reserve(size_t(text.size()));
    list.operands.reserve(text.size());
    std::vector<char16_t> stack;
    qsizetype operandStart = 0;

    const auto flush = [&] {
        const qsizetype length = list.operands.size() - operandStart;
        if (length > 0)
            list.tokens.push_back({0, operandStart, length});
        operandStart = list.operands.size();
    };
    const auto appendOperator = [&](char16_t c) {
        if (c == u'(') {
            // An unclosed "(" goes to the list as an operand and fails there.
            list.operands.append(QChar(c));
            list.tokens.push_back({0, operandStart, 1});
            operandStart = list.operands.size();
        } else {
            list.tokens.push_back({c, 0, 0});
        }
    };

    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // A blank does not end an operand: "1 000" is one number.
        if (c == u' ')
            continue;
        if (IsOperandChar(c)) {
            list.operands.append(ch);
            continue;
        }
        flush();
        if (c == u'(') {
            stack.push_back(c);
        } else if (c == u')') {
            // An unmatched ")" only empties the stack.
            while (!stack.empty()) {
                const char16_t top = stack.back();
                stack.pop_back();
                if (top == u'(')
                    break;
                appendOperator(top);
            }
        } else if (stack.empty()) {
            stack.push_back(c);
        } else {
            // Equal priority pops too: every operator is left-associative,
            // so 2^3^2 is (2^3)^2.
            while (true) {
                const char16_t top = stack.back();
                stack.pop_back();
                if (OperatorPriority(c) > OperatorPriority(top)) {
                    stack.push_back(top);
                    stack.push_back(c);
                    break;
                }
                appendOperator(top);
                if (stack.empty()) {
                    stack.push_back(c);
                    break;
                }
            }
        }
    }
    flush();
    while (!stack.empty()) {
        appendOperator(stack.back());
        stack.pop_back();
    }
}

double TFormula::EvaluatePostfix(const Postfix &list) const
{
    double result = 0;
    if (list.tokens.size() == 1)
        return TokenValue(list, list.tokens.front());

    std::vector<double> values;
    values.reserve(list.tokens.size());
    const auto pop = [&values] {
        if (values.empty())
            throw OmbrolexError(UnbalancedMessage);
        const double value = values.back();
        values.pop_back();
        return value;
    };
    for (const Token &token : list.tokens) {
        if (token.op != 0) {
            const double right = pop();
            const double left = pop();
            if (token.op == u'/' && right == 0)
                m_dividedByZero = true;
            result = ApplyOperator(token.op, left, right);
            values.push_back(result);
        } else {
            values.push_back(TokenValue(list, token));
        }
    }
    // Operands left over are ignored: "2(3+4)" is 7, "(3)(4)" is 0.
    return result;
}

double TFormula::TokenValue(const Postfix &list, const Token &token) const
{
    if (token.op != 0) {
        // A lone operator is the whole list: it is no operand either.
        throw OmbrolexError(UnknownOperandMessage);
    }
    const QStringView text = QStringView(list.operands).sliced(token.start, token.length);
    // Operands never hold a blank or a sign, so the standard conversion
    // accepts exactly the plain decimal numbers here.
    if (const auto value = TryStrToFloat(text))
        return *value;
    const auto constant = ConstValue.constFind(text.toString());
    if (constant != ConstValue.constEnd())
        return constant.value();
    throw OmbrolexError(UnknownOperandMessage);
}

double TFormula::ApplyOperator(char16_t op, double left, double right)
{
    switch (op) {
    case u'+':
        return ArithmeticFault::Checked(left + right);
    case u'-':
        return ArithmeticFault::Checked(left - right);
    case u'*':
        return ArithmeticFault::Checked(left * right);
    case u'/':
        // Division by zero gives 0 on purpose, not an error.
        if (right == 0)
            return 0;
        return ArithmeticFault::Checked(left / right);
    case u'^':
        return Power(left, right);
    case u'g': {
        const double numerator = Log2(right);
        const double denominator = Log2(left);
        // A logarithm to base 1 is a division by zero, also for 1g1.
        if (denominator == 0)
            ArithmeticFault::RaiseDivisionByZero();
        return ArithmeticFault::Checked(numerator / denominator);
    }
    default:
        throw OmbrolexError(UnbalancedMessage);
    }
}
