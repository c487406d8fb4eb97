// Interpolation between return periods (calculation type 1).
//
// The city publishes one formula per return period, each with the condition
// "P=" and its period, in increasing order. A period with its own formula
// uses it (through the condition matcher); any other period gets a formula
// built in ScratchFormula whose A1, b and n lie on the straight line in P
// through the two neighbouring formulas, extended through the two nearest
// ones outside their range. The built formula is then calculated like any
// other.
#pragma once

#include "CalculationContext.h"

#include <QString>

void CalculateByInterpolation(TCalculationContext &context);
// Fills ScratchFormula from the lower neighbour with A1, b and n interpolated
// towards the upper one, and makes it CurrentFormula.
void BuildInterpolatedFormula(TCalculationContext &context, const TFormulaObject &lower, const TFormulaObject &upper);
// y1 + (y2 − y1) ÷ (x2 − x1) × (x − x1) in the five-decimals format.
QString InterpolateValue(double y1, double y2, double x, double x1, double x2);
