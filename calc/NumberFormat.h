// Numbers as the report writes them and as the program reads them.
//
// Writing: the general format (the "%g" of every report template), the short
// general format (P and t substituted into expressions), the five-decimals
// pattern "###0.#####" (evaluated parameters) and RoundHalfUp (q and Q of the
// result block). Reading: the standard text-to-real conversion used for the
// input boxes, condition items and interpolated parameters. Both directions
// always use "." as the decimal point, whatever the locale.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Up to 15 significant digits; fixed from 0.0001 up to 15 integer digits,
// otherwise scientific with at least three exponent digits (5E-005).
QString FormatGeneral(double value);
// As FormatGeneral, with no minimum number of exponent digits (5E-5).
QString FormatShortGeneral(double value);
// The pattern "###0.#####": at most five decimals, rounded to nearest with
// ties away from zero, no thousands separator, trailing zeros dropped.
QString FormatFiveDecimals(double value);

// (trunc(x·10^d) + 1 when the fraction of x·10^d is at least 0.5) ÷ 10^d.
// A negative x has a negative fraction and is simply cut toward zero.
double RoundHalfUp(int decimals, double value);

// The standard conversion: optional blanks around, an optional sign, digits
// with an optional fraction after ".", an optional exponent. A value too
// large for a double is a failure; one too small becomes 0.
std::optional<double> TryStrToFloat(QStringView text);
// As TryStrToFloat; a failure raises "'%s' is not a valid floating point
// value" with the text.
double StrToFloat(const QString &text);
