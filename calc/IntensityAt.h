// Where the design-storm tools get their numbers: q of the city's procedure
// or of the selected formula for a return period P and a duration t.
//
// TIntensityAt answers q in L/s·ha as the report computes it, or none when no
// formula applies to (P, t); an error of the calculation leaves it as the
// calculation's OmbrolexError. IntensityFromRecalculation builds one on the
// window's own Recalculate, so every number of a table or hyetograph is the
// number the report prints for the same inputs.
#pragma once

#include "calc/CalculationContext.h"

#include <QString>

#include <functional>
#include <optional>

using TIntensityAt = std::function<std::optional<double>(double period, double duration)>;

// Runs Recalculate(context, selectedItem) with the context's inputs P and t
// replaced; the other inputs, the city and the formula list stay as set.
// The context must outlive the returned function.
TIntensityAt IntensityFromRecalculation(TCalculationContext &context, int selectedItem);

// q of a report's "暴雨强度q = …(L/S.ha)" line; none without that line.
std::optional<double> ReportedIntensity(const QString &report);
