// Where the design-storm tools get their numbers: q of the city's procedure
// or of the selected formula for a return period P and a duration t.
//
// TIntensityAt answers q in L/s·ha as the calculation computes it before the
// report rounds it, or none when no formula applies to (P, t); an error of
// the calculation leaves it as the calculation's OmbrolexError.
// IntensityFromSession builds one on the core session, so every number of a
// table or hyetograph is the number the report prints for the same inputs.
#pragma once

#include "CoreSession.h"

#include <functional>
#include <optional>

using TIntensityAt = std::function<std::optional<double>(double period, double duration)>;

// Calculates the session's loaded city with the inputs' P and t replaced;
// the other inputs, the province and city and the selected item stay as
// given. The session must outlive the returned function and keep the city.
TIntensityAt IntensityFromSession(TCoreSession &session, const TInputData &inputs, int selectedItem);
