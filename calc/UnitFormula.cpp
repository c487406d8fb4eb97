#include "UnitFormula.h"

#include "ArithmeticFault.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <algorithm>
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

// Reads the text by recursive descent and computes as it reads. Levels, from
// the loosest: + and -; * and /; a sign; ^, ** and g; an operand (a number, a
// constant, a bracket, or lg/ln applied to a signed operand). A sign binds
// looser than a power (-2^2 is -4) and may stand after any operator or "(".
class TFormula::Reader
{
public:
    Reader(const QString &text, const QHash<QString, double> &constants, bool &dividedByZero)
        : m_text(text)
        , m_constants(constants)
        , m_dividedByZero(dividedByZero)
    {
    }

    double whole()
    {
        skipBlanks();
        if (atEnd())
            throw OmbrolexError(InvalidExpressionMessage);
        const double value = sum();
        skipBlanks();
        if (!atEnd())
            failAfterOperand();
        return value;
    }

private:
    // Deep enough for any formula, shallow enough for the stack of a
    // sanitised build.
    static constexpr int MaxDepth = 200;

    [[noreturn]] void fail(const QString &reason, qsizetype position) const
    {
        throw OmbrolexError(PositionMessage(reason, m_text, position));
    }

    // Something stands after a complete operand where an operator belongs: a
    // second operand ("28 06", "2(3)") lacks the operator between, anything
    // else is not understood at all.
    [[noreturn]] void failAfterOperand() const
    {
        const char16_t c = peek();
        if (c == u')')
            fail(UnopenedBracketMessage, m_position);
        if (IsDigitOrPoint(c) || c == u'(' || startsLogarithm())
            fail(MissingOperatorMessage, m_position);
        qsizetype end = m_position;
        while (end < m_text.size() && !IsOperator(m_text[end].unicode()) && !IsDigitOrPoint(m_text[end].unicode()))
            ++end;
        fail(m_constants.contains(m_text.sliced(m_position, end - m_position)) ? MissingOperatorMessage
                                                                                : UnknownOperandMessage,
             m_position);
    }

    bool startsLogarithm() const
    {
        const QChar first(peek());
        const QChar second(peek(1));
        return first.toLower() == QLatin1Char('l')
            && (second.toLower() == QLatin1Char('g') || second.toLower() == QLatin1Char('n'));
    }

    bool atEnd() const { return m_position >= m_text.size(); }
    char16_t peek(qsizetype ahead = 0) const
    {
        return m_position + ahead < m_text.size() ? m_text[m_position + ahead].unicode() : u'\0';
    }
    void skipBlanks()
    {
        while (!atEnd() && peek() == u' ')
            ++m_position;
    }

    static bool IsDigitOrPoint(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; }
    static bool IsOperator(char16_t c)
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
        case u' ':
            return true;
        default:
            return false;
        }
    }

    // One level deeper for the bracket, sign or function at position.
    void enter(qsizetype position)
    {
        if (++m_depth > MaxDepth)
            fail(TooDeepMessage, position);
    }

    double apply(char16_t op, double left, double right)
    {
        if (op == u'/' && right == 0)
            m_dividedByZero = true;
        return ApplyOperator(op, left, right);
    }

    double sum()
    {
        double value = product();
        while (true) {
            skipBlanks();
            const char16_t op = peek();
            if (op != u'+' && op != u'-')
                return value;
            ++m_position;
            value = apply(op, value, product());
        }
    }

    double product()
    {
        double value = signedPower();
        while (true) {
            skipBlanks();
            const char16_t op = peek();
            if ((op != u'*' && op != u'/') || (op == u'*' && peek(1) == u'*'))
                return value;
            ++m_position;
            value = apply(op, value, signedPower());
        }
    }

    // Any number of signs, then what inner reads: a power after + - * /,
    // an operand after ^ g lg ln.
    double withSigns(double (Reader::*inner)())
    {
        skipBlanks();
        if (peek() == u'-' || peek() == u'+') {
            const bool negative = peek() == u'-';
            enter(m_position++);
            const double value = withSigns(inner);
            --m_depth;
            return negative ? -value : value;
        }
        return (this->*inner)();
    }

    double signedPower() { return withSigns(&Reader::power); }
    double signedOperand() { return withSigns(&Reader::operand); }

    double power()
    {
        double value = operand();
        while (true) {
            skipBlanks();
            char16_t op = peek();
            if (op == u'*' && peek(1) == u'*') {
                op = u'^';
                ++m_position;
            } else if (op != u'^' && op != u'g') {
                return value;
            }
            ++m_position;
            value = apply(op, value, signedOperand());
        }
    }

    double operand()
    {
        skipBlanks();
        if (atEnd())
            fail(MissingOperandMessage, m_position);
        const qsizetype start = m_position;
        const char16_t c = peek();
        if (c == u'(') {
            enter(m_position++);
            const double value = sum();
            --m_depth;
            skipBlanks();
            if (atEnd())
                fail(UnclosedBracketMessage, start);
            if (peek() != u')')
                failAfterOperand();
            ++m_position;
            return value;
        }
        if (IsDigitOrPoint(c))
            return number();
        if (IsOperator(c))
            fail(MissingOperandMessage, start);
        if (startsLogarithm()) {
            const bool common = QChar(peek(1)).toLower() == QLatin1Char('g');
            enter(start);
            m_position += 2;
            const double base = common ? 10 : m_constants.value(QStringLiteral("e"));
            const double argument = signedOperand();
            --m_depth;
            return ApplyOperator(u'g', base, argument);
        }
        while (!atEnd() && !IsOperator(peek()) && !IsDigitOrPoint(peek()))
            ++m_position;
        const auto constant = m_constants.constFind(m_text.sliced(start, m_position - start));
        if (constant == m_constants.constEnd())
            fail(UnknownOperandMessage, start);
        return constant.value();
    }

    // Digits with an optional fraction and an optional exponent, its sign
    // included: 1E-5 is how a small P or t is written into the text.
    double number()
    {
        const qsizetype start = m_position;
        while (!atEnd() && IsDigitOrPoint(peek()))
            ++m_position;
        if (peek() == u'e' || peek() == u'E') {
            qsizetype digits = 1;
            if (peek(1) == u'+' || peek(1) == u'-')
                digits = 2;
            if (peek(digits) >= u'0' && peek(digits) <= u'9') {
                m_position += digits;
                while (!atEnd() && peek() >= u'0' && peek() <= u'9')
                    ++m_position;
            }
        }
        const auto value = TryStrToFloat(QStringView(m_text).sliced(start, m_position - start));
        if (!value)
            fail(UnknownOperandMessage, start);
        return *value;
    }

    const QString &m_text;
    const QHash<QString, double> &m_constants;
    bool &m_dividedByZero;
    qsizetype m_position = 0;
    int m_depth = 0;
};

TFormula::TFormula()
    : ConstValue(Constants())
{
}

double TFormula::Calc(const QString &AFormulaStr) const
{
    m_dividedByZero = false;
    if (AFormulaStr.isEmpty())
        throw OmbrolexError(InvalidExpressionMessage);
    Reader reader(AFormulaStr, ConstValue, m_dividedByZero);
    return reader.whole();
}

QString TFormula::PositionMessage(const QString &reason, const QString &text, qsizetype position)
{
    // A long expression is quoted around the place only.
    constexpr qsizetype Reach = 30;
    const qsizetype from = std::max<qsizetype>(0, position - Reach);
    const qsizetype to = std::min<qsizetype>(text.size(), position + Reach);
    const QString excerpt = (from > 0 ? QStringLiteral("…") : QString()) + text.sliced(from, to - from)
        + (to < text.size() ? QStringLiteral("…") : QString());
    if (position >= text.size())
        return QStringLiteral("%1：“%2”在末尾").arg(reason, excerpt);
    return QStringLiteral("%1：“%2”第%3个字符“%4”").arg(reason, excerpt, QString::number(position + 1), text[position]);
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
        throw OmbrolexError(InvalidExpressionMessage);
    }
}
