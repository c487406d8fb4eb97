/*
 * Fits one duration's annual maxima to a Pearson III, Gumbel or exponential curve. FitFrequency
 * sorts the sample largest first and computes the mean, the moment deviation, Cv and Cs. For
 * Pearson III it then hands the fit to FitPearson, which searches Cs and takes, at each Cs, the
 * least-squares Cv from BestCvAt. For the other two distributions it keeps the moment values and
 * only sums the squares. Every sum of squares is measured at the plotting positions m/(n+1) from
 * empiricalFrequency, and depthAtFrequency reads the fields that FitFrequency fills.
 */
#include "FrequencyAnalysis.h"

#include "OmbrolexError.h"

#include <boost/math/distributions/gamma.hpp>
#include <boost/math/tools/minima.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <numeric>

namespace {

// Gumbel's K_T with the constant as the textbooks print it.
double GumbelFactor(double probability)
{
    // The probability must lie strictly between 0 and 1. Worked example, P = 0.01: −ln(0.99) =
    // 0.01005, whose log is −4.600; adding 0.5772 gives −4.023, and multiplying by −√6/π = −0.7797
    // gives K ≈ 3.137.
    return -(std::sqrt(6.0) / std::numbers::pi) * (0.5772 + std::log(-std::log(1.0 - probability)));
}

// For a fixed Cs the curve x̄(1 + Cv·Φ) is linear in Cv: the Cv of least
// squares, never below 0, and its sum of squares.
struct PearsonAtCs
{
    double cv;
    double sse;
};

// Setting y − x̄ = x̄·Cv·Φ gives Cv = Σ(y − x̄)Φ / (x̄·ΣΦ²). The factors are kept so that the
// second pass does not call the gamma quantile again.
PearsonAtCs BestCvAt(const TFrequencyFit &fit, double cs)
{
    double cross = 0;
    double square = 0;
    std::vector<double> factors(fit.sorted.size());
    for (size_t m = 0; m < fit.sorted.size(); ++m) {
        factors[m] = PearsonFrequencyFactor(fit.empiricalFrequency(m), cs);
        cross += (fit.sorted[m] - fit.mean) * factors[m];
        square += factors[m] * factors[m];
    }
    // The division relies on FitFrequency having checked that the mean is above 0. A negative
    // estimate is set to 0, and the sum of squares is then taken at Cv = 0.
    const double cv = square > 0 ? std::max(0.0, cross / (fit.mean * square)) : 0.0;
    double sse = 0;
    for (size_t m = 0; m < fit.sorted.size(); ++m) {
        const double difference = fit.sorted[m] - fit.mean * (1.0 + cv * factors[m]);
        sse += difference * difference;
    }
    return {cv, sse};
}

void FitPearson(TFrequencyFit &fit)
{
    // A scan over Cs, then Brent's method in the brackets of the three best
    // scan points and of the moment estimate: several starts, so a second
    // valley does not hide the lowest.
    constexpr int Points = 50;
    std::vector<double> grid(Points);
    std::vector<double> values(Points);
    for (int i = 0; i < Points; ++i) {
        // The 50 points run from 0.01 at i = 0 to 8.0 at i = 49, in steps of 7.99/49 ≈ 0.163.
        grid[i] = PearsonMinimumCs + (PearsonMaximumCs - PearsonMinimumCs) * i / (Points - 1);
        values[i] = BestCvAt(fit, grid[i]).sse;
    }
    std::vector<int> order(Points);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
    std::vector<int> starts(order.begin(), order.begin() + 3);
    // Maps the moment Cs to the nearest grid index. For example, Cs = 1.0 gives 0.99/7.99·49 ≈
    // 6.07, which rounds to 6. A start may repeat one of the three.
    if (fit.momentCs > PearsonMinimumCs && fit.momentCs < PearsonMaximumCs)
        starts.push_back(int(std::lround((fit.momentCs - PearsonMinimumCs) / (PearsonMaximumCs - PearsonMinimumCs) * (Points - 1))));

    // The best starts at the scan's lowest point, so a Brent result replaces it only when strictly
    // lower.
    double bestCs = grid[order[0]];
    double bestSse = values[order[0]];
    const auto objective = [&](double cs) { return BestCvAt(fit, cs).sse; };
    for (const int start : starts) {
        // The bracket is the start's two grid neighbours, clipped at the ends; start 0 searches
        // [grid[0], grid[1]].
        const double low = grid[std::max(0, start - 1)];
        const double high = grid[std::min(Points - 1, start + 1)];
        // The 32 is the bits of precision asked of Brent's method; the result is the abscissa and
        // the value there.
        const auto [cs, sse] = boost::math::tools::brent_find_minima(objective, low, high, 32);
        if (sse < bestSse) {
            bestSse = sse;
            bestCs = cs;
        }
    }
    // Re-solving at the final Cs keeps cv and sse consistent with it.
    const PearsonAtCs best = BestCvAt(fit, bestCs);
    fit.cs = bestCs;
    fit.cv = best.cv;
    fit.sse = best.sse;
}

} // namespace

// Exponential, and any value outside the enum, falls through to the exponential name after the
// switch.
QString DistributionName(TDistribution distribution)
{
    switch (distribution) {
    case TDistribution::PearsonIII:
        return QStringLiteral("皮尔逊III型");
    case TDistribution::Gumbel:
        return QStringLiteral("耿贝尔");
    case TDistribution::Exponential:
        break;
    }
    return QStringLiteral("指数分布");
}

// As in DistributionName, the last case and anything unlisted reach the final return.
QString DistributionKey(TDistribution distribution)
{
    switch (distribution) {
    case TDistribution::PearsonIII:
        return QStringLiteral("pearson3");
    case TDistribution::Gumbel:
        return QStringLiteral("gumbel");
    case TDistribution::Exponential:
        break;
    }
    return QStringLiteral("exponential");
}

double PearsonFrequencyFactor(double probability, double cs)
{
    // Cs must not be 0. With Cs = 2 the shape is 1, so g = −ln P: P = 0.01 gives g = 4.605 and Φ =
    // 2·4.605/2 − 2/2 = 3.605.
    const boost::math::gamma_distribution<double> gamma(4.0 / (cs * cs), 1.0);
    const double g = boost::math::quantile(boost::math::complement(gamma, probability));
    return cs * g / 2.0 - 2.0 / cs;
}

double TFrequencyFit::depthAtFrequency(double probability) const
{
    switch (distribution) {
    case TDistribution::PearsonIII:
        return mean * (1.0 + cv * PearsonFrequencyFactor(probability, cs));
    case TDistribution::Gumbel:
        return mean + GumbelFactor(probability) * deviation;
    case TDistribution::Exponential:
        break;
    }
    // The exponential depth equals the mean at P = e⁻¹ ≈ 0.368. At P = 0.01 it is x̄ + 3.605·s.
    return mean - deviation + deviation * std::log(1.0 / probability);
}

double PearsonSumOfSquares(const TFrequencyFit &fit, double cv, double cs)
{
    double sse = 0;
    for (size_t m = 0; m < fit.sorted.size(); ++m) {
        // Uses the given Cv as is, with no clamp at 0, so it matches BestCvAt's sum only at that
        // function's Cv.
        const double difference = fit.sorted[m] - fit.mean * (1.0 + cv * PearsonFrequencyFactor(fit.empiricalFrequency(m), cs));
        sse += difference * difference;
    }
    return sse;
}

TFrequencyFit FitFrequency(std::vector<double> sample, TDistribution distribution)
{
    const size_t n = sample.size();
    // At least three values are needed because the moment Cs divides by n − 2.
    if (n < 3)
        throw OmbrolexError(QStringLiteral("样本少于3个，无法做频率分析。"));
    TFrequencyFit fit;
    fit.distribution = distribution;
    // Sorting largest first pairs index 0 with the smallest empirical frequency, 1/(n + 1).
    std::sort(sample.begin(), sample.end(), std::greater<>());
    fit.sorted = std::move(sample);
    fit.mean = std::accumulate(fit.sorted.begin(), fit.sorted.end(), 0.0) / double(n);
    // Written as !(mean > 0), the test also rejects a NaN mean.
    if (!(fit.mean > 0))
        throw OmbrolexError(QStringLiteral("样本均值不大于0，无法做频率分析。"));
    double second = 0;
    double third = 0;
    for (const double x : fit.sorted) {
        second += (x - fit.mean) * (x - fit.mean);
        third += (x - fit.mean) * (x - fit.mean) * (x - fit.mean);
    }
    fit.deviation = std::sqrt(second / double(n - 1));
    fit.momentCv = fit.deviation / fit.mean;
    // A sample whose values are all equal has deviation 0 and gets Cs = 0. Worked example, {4, 1,
    // 1}: mean 2, Σd² = 6, Σd³ = 6, s = √3, so Cs = 3·6/(2·1·5.196) ≈ 1.732.
    fit.momentCs = fit.deviation > 0
                       ? double(n) * third / (double(n - 1) * double(n - 2) * std::pow(fit.deviation, 3))
                       : 0.0;
    if (distribution == TDistribution::PearsonIII) {
        FitPearson(fit);
        return fit;
    }
    // For Gumbel and exponential, cv and cs only report the moments, because depthAtFrequency uses
    // mean and deviation. sse accumulates from its default of 0.
    fit.cv = fit.momentCv;
    fit.cs = fit.momentCs;
    for (size_t m = 0; m < n; ++m) {
        const double difference = fit.sorted[m] - fit.depthAtFrequency(fit.empiricalFrequency(m));
        fit.sse += difference * difference;
    }
    return fit;
}
