// ComposeFormula: a formula record turned into what is shown and what is
// calculated.
//
// From the form code and the five parameter texts it builds the five panel
// pieces (left label, numerator, denominator base, exponent, unit), the
// one-line display formula (A_显示公式, for the report) and the calculation
// expression (A_计算公式, in the evaluator's grammar with the letters P and t
// still in it). Nothing is evaluated and nothing fails here. Centring the
// denominator under the numerator is the panel's business, not this one's.
#pragma once

#include "FormulaObject.h"

#include <QString>

struct TComposedFormula
{
    QString left;
    QString top;
    QString bottom1;
    QString bottom2;
    QString right;
    QString display;
    QString calculation;

    bool operator==(const TComposedFormula &) const = default;
};

TComposedFormula ComposeFormula(const TFormulaObject &formula);
// The base of the denominator as the calculation expression writes it,
// "(t+8)" or "(t-2)", with t still in it; empty for the free form and for a
// code of neither style, whose denominators are not of this shape.
QString DenominatorBase(const TFormulaObject &formula);
// The numerator's factor that holds lg P or ln P, as a calculation expression
// with P still in it: "1+(C)*lgP" for style one, "(A1)+(A1C)*lgP" for style
// two; empty when the formula has no such term. Without a logarithm bit the
// logarithm is "?", which no calculation reads.
QString LogarithmFactor(const TFormulaObject &formula);
// The formula with each parameter that is an expression in P or t (other
// than b, which follows "t+") in brackets, so that its one-line display reads
// as it is meant: (0.7+0.01P) as an exponent, (2000+100lnP) as a factor.
TFormulaObject WithBracketedExpressions(const TFormulaObject &formula);
// Composes and stores the display formula and the calculation expression in
// the record, as every calculation does right before substituting P and t.
TComposedFormula ComposeFormulaInto(TFormulaObject &formula);
