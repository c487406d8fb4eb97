// Least-squares fits of the storm intensity formulas to a P–i–t table, on i
// in mm/min: the total formula i = A1(1 + C·lgP)/(t + b)^n and the
// single-period formula i = A/(t + b)^n.
#pragma once

#include <vector>

struct TIntensityCell
{
    double period = 0;   // a
    double duration = 0; // min
    double intensity = 0; // mm/min
};

struct TTotalFormula
{
    double a1 = 0;
    double c = 0;
    double b = 0;
    double n = 0;
    double sse = 0;

    double intensity(double period, double duration) const;
};

struct TSingleFormula
{
    double period = 0;
    double a = 0;
    double b = 0;
    double n = 0;
    double sse = 0;

    double intensity(double duration) const;
};

// A1 and A1·C are linear for fixed b and n: b ≥ 0 and n are searched on a
// grid (b 0–100 by 2, n 0.1–2 by 0.05) and the best points refined by a
// simplex search.
TTotalFormula FitTotalFormula(const std::vector<TIntensityCell> &cells);
// The cells of one period.
TSingleFormula FitSingleFormula(double period, const std::vector<TIntensityCell> &cells);
