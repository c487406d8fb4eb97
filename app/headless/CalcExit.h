// How a run of ombrolex-calc ends: its exit codes, and the failure that ends
// it early with a message for standard error.
#pragma once

#include <QString>

namespace CalcExit {
constexpr int Success = 0;
constexpr int CalculationError = 1;
constexpr int WrongInput = 2;
} // namespace CalcExit

struct TCalcFailure
{
    int exitCode;
    QString message;
};
