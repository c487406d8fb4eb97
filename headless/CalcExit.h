// How a run of ombrolex-calc ends: its exit codes, and the failure that ends
// it early with a message for standard error.
#pragma once

#include <QString>

namespace CalcExit {
constexpr int Success = 0;
constexpr int CalculationError = 1;
constexpr int WrongInput = 2;
// The inputs are fine but no formula of the city applies to them.
constexpr int NoFormula = 3;
// --sewer: a segment is beyond the diameter series (the table is written,
// without levels there and downstream; no SWMM file).
constexpr int BeyondSeries = 4;
} // namespace CalcExit

struct TCalcFailure
{
    int exitCode;
    QString message;
};
