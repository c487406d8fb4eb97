// Recalculate: the single entry point of a calculation, without the window.
//
// The window reads the five input boxes (each with ReadInputValue) and the
// selected province and city into InputData, then calls Recalculate with the
// selected formula-box item. Recalculate asks the catalogue for the city's
// auto-calculation row and dispatches: no row, the plain calculation of the
// selected formula; calc_type 1 interpolation; 2 and 4 conditions; 3 table
// lookup; any other type nothing. context.Outcome then says what to show.
// Errors are not caught: they leave Recalculate as OmbrolexError, and
// context.Outcome then holds what had happened up to the failure. Callers
// outside the engine go through the core session (CoreSession.h).
#pragma once

#include "CalculationContext.h"

void Recalculate(TCalculationContext &context, int selectedItem);

