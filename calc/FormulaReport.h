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

// Refuses P or t of zero or below, where no formula is defined: the
// evaluator would answer with an English arithmetic error or, for a formula
// without a logarithm, with a number.
void RefuseOutOfRangeInputs(const TInputData &input);
// "公式在P=…、t=…时有分母为0，无法计算": the refusal of a division by zero,
// whose quotient the evaluator takes as 0.
QString ZeroDenominatorText(const TInputData &input);
// Refuses, before evaluating, a formula whose denominator base t+b is not
// above zero at the inputs, and a zero denominator anywhere in the
// expression, which the evaluator would take as 0 and so print a q of 0.
void CalculateByFormula(TCalculationContext &context);
void WriteResultReport(TCalculationContext &context, double q);

// Composes CurrentFormula, hands the pieces to the outcome and calculates:
// the common tail of every route that ends in a formula.
void ComposeAndCalculate(TCalculationContext &context);
