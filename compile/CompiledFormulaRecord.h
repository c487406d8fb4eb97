// The compiled total formula as a formula of the user's: q in L/(s·hm²),
// style one with lg (q = A(1 + C lgP)/(t + b)^n, A = 167·A1), coefficients
// with six significant digits as a published formula carries them.
#pragma once

#include "CustomFormulaFile.h"
#include "IntensityFormulaFit.h"

TCustomFormulaValues CompiledFormulaValues(const TTotalFormula &formula, const QString &province, const QString &city);
// The coefficient as stored.
QString StoredCoefficient(double value);
