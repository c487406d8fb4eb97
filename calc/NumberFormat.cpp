/*
 * Formats and reads numbers by their decimal digits rather than their binary values. Formatting
 * turns a magnitude into a digit string and a decimal exponent through std::to_chars in scientific
 * form. It then rounds or trims those digits and lays them out in fixed or 'E' notation.
 * TryStrToFloat checks a text against a plain decimal grammar before std::from_chars converts it,
 * and StrToFloat turns a refusal into an OmbrolexError.
 */
#include "NumberFormat.h"

#include "ArithmeticFault.h"
#include "OmbrolexError.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A finite, non-zero magnitude as decimal digits d1d2d3… (no leading zero)
// and the exponent of d1, so the value is d1.d2d3… × 10^exponent.
struct DecimalDigits
{
    std::string digits;
    int exponent = 0;
};

DecimalDigits Decompose(const char *first, const char *last)
{
    DecimalDigits result;
    const char *p = first;
    // Collects the mantissa digits of a text such as "1.25e+02", skipping the point: the digits
    // are "125" and the exponent is 2.
    for (; p != last && *p != 'e'; ++p) {
        if (*p != '.')
            result.digits.push_back(*p);
    }
    if (p != last)
        std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, last, result.exponent);
    return result;
}

// Rounded to the given number of significant digits by the shortest exact
// conversion; -1 asks for the shortest text that reads back the same value.
DecimalDigits DigitsOf(double magnitude, int significantDigits)
{
    char buffer[64];
    // Scientific precision counts the digits after the point, hence one less than the significant
    // digits.
    const auto converted = significantDigits < 0
        ? std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific)
        : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                        significantDigits - 1);
    return Decompose(buffer, converted.ptr);
}

void DropTrailingZeros(std::string &digits)
{
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// Fixed notation of d1.d2… × 10^exponent, without trailing fraction zeros.
QString FixedText(const DecimalDigits &number)
{
    std::string text;
    // "125" with exponent -3 gives "0.00125"; with exponent 4, zeros pad the integer part to
    // "12500", and with exponent 0 it gives "1.25".
    if (number.exponent < 0) {
        text = "0." + std::string(size_t(-number.exponent - 1), '0') + number.digits;
    } else {
        const size_t integerDigits = size_t(number.exponent) + 1;
        std::string digits = number.digits;
        if (digits.size() < integerDigits)
            digits.append(integerDigits - digits.size(), '0');
        text = digits.substr(0, integerDigits);
        if (digits.size() > integerDigits)
            text += "." + digits.substr(integerDigits);
    }
    // Zeros are trimmed only after a point, so integer zeros such as those in "12500" stay, and
    // "1.0" becomes "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return QString::fromLatin1(text);
}

QString NonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

QString GeneralText(double value, int minimumExponentDigits)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits with trailing zeros dropped: 0.1 gives the digits "1" and
    // exponent -1, hence "0.1".
    DecimalDigits number = DigitsOf(std::fabs(value), 15);
    DropTrailingZeros(number.digits);
    QString text = value < 0 ? QStringLiteral("-") : QString();
    // Fixed notation runs from 1E-4 up to below 1E15. Beyond that the form is d.ddd, then 'E', a
    // minus only for a negative exponent, and the exponent zero-padded: 1.5e-5 gives "1.5E-005"
    // from FormatGeneral and "1.5E-5" from FormatShortGeneral.
    if (number.exponent >= -4 && number.exponent <= 14)
        return text + FixedText(number);
    text += QLatin1Char(number.digits[0]);
    if (number.digits.size() > 1)
        text += QLatin1Char('.') + QString::fromLatin1(number.digits.substr(1));
    text += QLatin1Char('E');
    if (number.exponent < 0)
        text += QLatin1Char('-');
    return text + QStringLiteral("%1").arg(std::abs(number.exponent), minimumExponentDigits, 10, QLatin1Char('0'));
}

} // namespace

QString FormatGeneral(double value)
{
    return GeneralText(value, 3);
}

QString FormatShortGeneral(double value)
{
    return GeneralText(value, 1);
}

QString FormatFiveDecimals(double value)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    if (value == 0)
        return QStringLiteral("0");
    // Round the shortest decimal text, not the binary value, so that a value
    // written as 2.000005 rounds up as it reads.
    DecimalDigits number = DigitsOf(std::fabs(value), -1);
    // kept is the number of digits up to the fifth decimal. For 2.000005 (digits "2000005",
    // exponent 0) it is 6, and the seventh digit '5' rounds "200000" up to "200001", shown as
    // "2.00001".
    const long long kept = static_cast<long long>(number.exponent) + 1 + 5;
    // A leading digit at 1e-7 or smaller lies past the sixth decimal and cannot round up to
    // anything.
    if (kept < 0)
        return QStringLiteral("0");
    if (kept < static_cast<long long>(number.digits.size())) {
        const bool up = number.digits[size_t(kept)] >= '5';
        number.digits.resize(size_t(kept));
        if (up) {
            size_t i = number.digits.size();
            // The carry runs through the nines: 9.999996 becomes the digits "1" with exponent 1,
            // that is "10".
            while (i > 0 && number.digits[i - 1] == '9') {
                number.digits[i - 1] = '0';
                --i;
            }
            if (i == 0) {
                number.digits.insert(number.digits.begin(), '1');
                ++number.exponent;
            } else {
                ++number.digits[i - 1];
            }
        }
        DropTrailingZeros(number.digits);
        // With kept at 0, as for 4e-6, no digit remains and the value rounds to "0". For 6e-6 the
        // carry instead makes a new '1', giving "0.00001".
        if (number.digits.empty() || number.digits == "0")
            return QStringLiteral("0");
    }
    const QString text = FixedText(number);
    // The sign is added only to a non-zero result, so -1e-6 prints as "0".
    return value < 0 ? QLatin1Char('-') + text : text;
}

double RoundHalfUp(int decimals, double value)
{
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const double scaled = ArithmeticFault::Checked(value * scale);
    // trunc goes toward zero, so a negative value's fraction is never +0.5 or more and it is cut,
    // not rounded. For 0.0625 at three decimals, 62.5 rounds up to 63, giving 0.063.
    double whole = std::trunc(scaled);
    if (scaled - whole >= 0.5)
        whole += 1;
    return whole / scale;
}

std::optional<double> TryStrToFloat(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only ASCII spaces are trimmed; a tab or any other blank makes the text unreadable.
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;

    // Checked against the grammar here; from_chars alone would take "inf",
    // "nan" and hexadecimal forms.
    std::string ascii;
    ascii.reserve(size_t(last - first));
    qsizetype i = first;
    bool negative = false;
    if (i < last && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int mantissaDigits = 0;
    bool seenNonZero = false;
    bool inFraction = false;
    // Decimal exponent of the first significant digit, to tell an overflow
    // from an underflow when the conversion is out of range.
    long long magnitude = 0;
    // magnitude ends as the decimal exponent of the first non-zero digit plus one: "123.4" gives 3
    // and "0.00123" gives -2.
    for (; i < last; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++mantissaDigits;
            if (c != u'0' && !seenNonZero)
                seenNonZero = true;
            if (!inFraction && seenNonZero)
                ++magnitude;
            else if (inFraction && !seenNonZero)
                --magnitude;
            ascii.push_back(char(c));
        } else if (c == u'.' && !inFraction) {
            inFraction = true;
            ascii.push_back('.');
        } else {
            break;
        }
    }
    // A lone point, or no digits at all (an empty text), is refused.
    if (mantissaDigits == 0)
        return std::nullopt;
    long long exponent = 0;
    if (i < last && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < last && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            negativeExponent = text[i] == QLatin1Char('-');
            ascii.push_back(char(text[i].unicode()));
            ++i;
        }
        int exponentDigits = 0;
        for (; i < last && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i) {
            ++exponentDigits;
            ascii.push_back(char(text[i].unicode()));
            // The value stops growing past 100000, so a long exponent cannot overflow, while all
            // its digits still go into the text for from_chars.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (exponentDigits == 0)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != last)
        return std::nullopt;
    // An all-zero mantissa gives a signed zero without any conversion, whatever the exponent:
    // "-0e99999" reads as -0.
    if (!seenNonZero)
        return negative ? -0.0 : 0.0;

    double value = 0;
    const auto converted = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (converted.ec == std::errc::result_out_of_range) {
        // Out of range with the leading digit at 10^0 or above is an overflow and is refused, as
        // for "1e400". Otherwise it is an underflow, as for "1e-400", and reads as 0.
        if (magnitude + exponent > 0)
            return std::nullopt;
        value = 0;
    } else if (converted.ec != std::errc() || converted.ptr != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double StrToFloat(const QString &text)
{
    if (const auto value = TryStrToFloat(text))
        return *value;
    throw OmbrolexError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}
