// The calculation of one formula and the report it writes.
//
// CalculateByFormula substitutes t, then P, into CurrentFormula's
// calculation expression, evaluates it, converts the value to q in L/s·ha by
// the unit bits, and appends the formula block. WriteResultReport appends the
// result block (inputs, q, Q). Both append to CalcReport; the two-column
// lines are padded with blanks to 220 pixels of the report's font.
#pragma once

#include "CalculationContext.h"

#include <QString>

// The text with pad characters appended, one at a time, until it measures at
// least the width (unchanged when it already does).
QString PadToWidth(const QString &text, int width, QChar pad, const TTextWidth &textWidth);

void CalculateByFormula(TCalculationContext &context);
void WriteResultReport(TCalculationContext &context, double q);

// Composes CurrentFormula, hands the pieces to the outcome and calculates:
// the common tail of every route that ends in a formula.
void ComposeAndCalculate(TCalculationContext &context);
