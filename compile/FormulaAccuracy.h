// GB 50014's check of a total formula against the P–i–t table it was fitted
// to: per period the root-mean-square deviation over the durations, absolute
// (mm/min) and relative to the period's mean intensity, and their averages.
#pragma once

#include "IntensityFormulaFit.h"

#include <vector>

struct TPeriodAccuracy
{
    double period = 0;
    double absolute = 0; // mm/min
    double relative = 0; // share, not %
};

struct TFormulaAccuracy
{
    // Every period of the table.
    std::vector<TPeriodAccuracy> perPeriod;
    // Averages over the periods checked.
    double absolute = 0;
    double relative = 0;
    double checkFrom = 2;
    double checkTo = 20;

    static constexpr double AbsoluteLimit = 0.05; // mm/min
    static constexpr double RelativeLimit = 0.05;
    bool absolutePasses() const { return absolute <= AbsoluteLimit; }
    bool relativePasses() const { return relative <= RelativeLimit; }
    bool passes() const { return absolutePasses() || relativePasses(); }
};

// Raises OmbrolexError when no period of the table lies in [checkFrom, checkTo].
TFormulaAccuracy CheckFormulaAccuracy(const TTotalFormula &formula, const std::vector<TIntensityCell> &table,
                                      double checkFrom = 2, double checkTo = 20);
