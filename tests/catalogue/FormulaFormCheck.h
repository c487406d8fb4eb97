// Whether a catalogue row can be shown and calculated as its form code says.
//
// A row's type must be one of the twelve codes the editor builds, or the row
// is a free-form formula ("@" in a1) with a numerator, a denominator and a
// quantity and unit in its code. The style decides which coefficients must be
// there. Each coefficient is a plain number, except that cities whose
// procedure evaluates interval variables (selection by conditions, table
// lookup with its fall-back) may hold expressions in P and T, written so the
// evaluator can read them: a coefficient before every LN or LG, no sign
// without a left operand, balanced brackets.
#pragma once

#include <QString>
#include <QStringList>

struct CatalogueStormRow;

class FormulaFormCheck
{
public:
    static QStringList problems(const CatalogueStormRow &row, int calcType);
};
