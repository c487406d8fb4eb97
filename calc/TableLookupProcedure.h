// Direct table lookup (calculation type 3).
//
// The catalogue tabulates intensities by whole return period and whole
// duration. P and t are cut toward zero and looked up; a found value is the
// result, reported without a formula (the panel shows only q). Without a
// tabulated value the city's formulas are matched by their conditions and
// calculated as usual.
#pragma once

#include "CalculationContext.h"

void CalculateByTable(TCalculationContext &context);
