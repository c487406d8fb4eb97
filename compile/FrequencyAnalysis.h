// Frequency analysis of one duration's annual maxima: the empirical
// frequencies of the sorted sample and a fitted distribution's curve.
#pragma once

#include <QString>

#include <vector>

enum class TDistribution { PearsonIII, Gumbel, Exponential };

// "皮尔逊III型", "耿贝尔", "指数分布"; and the command line's names.
QString DistributionName(TDistribution distribution);
QString DistributionKey(TDistribution distribution);

struct TFrequencyFit
{
    TDistribution distribution = TDistribution::PearsonIII;
    // The sample, largest first.
    std::vector<double> sorted;
    double mean = 0;
    // Pearson III: the fitted values; the other two: the moments'.
    double cv = 0;
    double cs = 0;
    // The moment estimates (s and Cs with n − 1 and n/((n−1)(n−2))).
    double deviation = 0;
    double momentCv = 0;
    double momentCs = 0;
    // Sum of squared differences between the sorted sample and the curve at
    // the empirical frequencies.
    double sse = 0;

    // The depth exceeded with the probability (0 < p < 1).
    double depthAtFrequency(double probability) const;
    // The depth of a return period in years (exceeded with 1/T).
    double depthAtPeriod(double years) const { return depthAtFrequency(1.0 / years); }
    // P_m = m/(n + 1) of the m-th largest.
    double empiricalFrequency(size_t index) const { return double(index + 1) / double(sorted.size() + 1); }
};

// The Pearson III frequency factor Φ(P, Cs) for Cs > 0: Cs·g/2 − 2/Cs with
// g the gamma quantile of shape 4/Cs² exceeded with probability P.
double PearsonFrequencyFactor(double probability, double cs);

// The range the Pearson III fit searches Cs in.
constexpr double PearsonMinimumCs = 0.01;
constexpr double PearsonMaximumCs = 8.0;

// Fits the distribution to the sample (at least three values, mean > 0);
// raises OmbrolexError for a sample that cannot be fitted.
TFrequencyFit FitFrequency(std::vector<double> sample, TDistribution distribution);
// Pearson III's sum of squares at Cv and Cs (for checks against a search).
double PearsonSumOfSquares(const TFrequencyFit &fit, double cv, double cs);
