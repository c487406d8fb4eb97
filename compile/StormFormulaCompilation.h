// A whole compilation: the sample's frequency curves per duration, the
// P–i–t table, the total and single-period formulas and their accuracy; with
// `best`, all three distributions and the one whose total formula deviates
// least.
#pragma once

#include "AnnualMaxima.h"
#include "FormulaAccuracy.h"
#include "FrequencyAnalysis.h"
#include "IntensityFormulaFit.h"

#include <optional>
#include <vector>

inline const std::vector<double> &DefaultCompilePeriods()
{
    static const std::vector<double> periods{2, 3, 5, 10, 20, 30, 50, 100};
    return periods;
}

struct TCompileOptions
{
    // None: all three, keeping the best.
    std::optional<TDistribution> distribution = TDistribution::PearsonIII;
    std::vector<double> periods = DefaultCompilePeriods();
    // The periods the total formula is fitted over and checked over.
    double fitFrom = 2;
    double fitTo = 100;
    double checkFrom = 2;
    double checkTo = 20;
};

struct TCompilation
{
    TDistribution distribution = TDistribution::PearsonIII;
    // Per duration of the sample.
    std::vector<TFrequencyFit> frequency;
    // Period by period, each with every duration: i = x_P(t)/t in mm/min.
    std::vector<TIntensityCell> table;
    TTotalFormula total;
    std::vector<TSingleFormula> single;
    TFormulaAccuracy accuracy;
};

struct TCompilationResult
{
    TAnnualMaxima sample;
    TCompileOptions options;
    // One per distribution compiled; chosen is the one reported.
    std::vector<TCompilation> compilations;
    size_t chosen = 0;

    const TCompilation &result() const { return compilations[chosen]; }
};

// Checks the sample's years (CheckSampleYears) and the options, and
// compiles. Raises OmbrolexError for what cannot be compiled.
TCompilationResult CompileStormFormula(TAnnualMaxima sample, const TCompileOptions &options);
TCompilation CompileWithDistribution(const TAnnualMaxima &sample, const TCompileOptions &options,
                                     TDistribution distribution);

// q in L/(s·hm²) per mm/min.
constexpr double LitresPerHectarePerMillimetrePerMinute = 167.0;
