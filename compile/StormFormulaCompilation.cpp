/*
 * Compiles storm formulas from annual maxima. CompileWithDistribution fits a frequency curve for
 * each duration and turns each return period's design depths into intensities. It fits a
 * single-period formula for every period, fits the total formula to the periods between fitFrom
 * and fitTo, and checks the total formula against the whole table. CompileStormFormula validates
 * the options and the sample first. It then runs either the given distribution or all three, and
 * chooses the compilation with the smallest absolute accuracy measure.
 */
#include "StormFormulaCompilation.h"

#include "OmbrolexError.h"

#include <algorithm>

namespace {

void CheckOptions(const TCompileOptions &options)
{
    if (options.periods.empty())
        throw OmbrolexError(QStringLiteral("没有给出重现期。"));
    for (const double period : options.periods) {
        // Written as !(period > 1), the test also rejects NaN; a period of 1 would ask the curves
        // for p = 1.
        if (!(period > 1))
            throw OmbrolexError(QStringLiteral("重现期%1年不大于1年，年最大值法无法推求。").arg(period));
    }
    if (options.fitFrom > options.fitTo || options.checkFrom > options.checkTo)
        throw OmbrolexError(QStringLiteral("重现期范围的起点大于终点。"));
}

} // namespace

TCompilation CompileWithDistribution(const TAnnualMaxima &sample, const TCompileOptions &options,
                                     TDistribution distribution)
{
    TCompilation compilation;
    compilation.distribution = distribution;
    for (size_t d = 0; d < sample.durations.size(); ++d)
        compilation.frequency.push_back(FitFrequency(sample.depths(d), distribution));

    // Removing duplicate periods keeps table rows from repeating.
    std::vector<double> periods = options.periods;
    std::sort(periods.begin(), periods.end());
    periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
    std::vector<TIntensityCell> fitted;
    for (const double period : periods) {
        std::vector<TIntensityCell> row;
        for (size_t d = 0; d < sample.durations.size(); ++d) {
            const double duration = sample.durations[d];
            // Intensity is depth over duration; for example, 60 mm over 120 min gives 0.5 mm/min.
            row.push_back({period, duration, compilation.frequency[d].depthAtPeriod(period) / duration});
        }
        compilation.single.push_back(FitSingleFormula(period, row));
        if (period >= options.fitFrom && period <= options.fitTo)
            fitted.insert(fitted.end(), row.begin(), row.end());
        compilation.table.insert(compilation.table.end(), row.begin(), row.end());
    }
    // Raised when no period falls within fitFrom–fitTo.
    if (fitted.empty())
        throw OmbrolexError(QStringLiteral("%1～%2年的重现期不在暴雨强度表中，无法拟合总公式。")
                                .arg(options.fitFrom).arg(options.fitTo));
    compilation.total = FitTotalFormula(fitted);
    compilation.accuracy = CheckFormulaAccuracy(compilation.total, compilation.table, options.checkFrom, options.checkTo);
    return compilation;
}

TCompilationResult CompileStormFormula(TAnnualMaxima sample, const TCompileOptions &options)
{
    CheckOptions(options);
    CheckSampleYears(sample);
    TCompilationResult result;
    result.options = options;
    if (options.distribution) {
        result.compilations.push_back(CompileWithDistribution(sample, options, *options.distribution));
    } else {
        for (const TDistribution distribution :
             {TDistribution::PearsonIII, TDistribution::Gumbel, TDistribution::Exponential})
            result.compilations.push_back(CompileWithDistribution(sample, options, distribution));
        // The comparison is strict, so on a tie the earlier distribution, in the listed order,
        // keeps its place.
        for (size_t i = 1; i < result.compilations.size(); ++i) {
            if (result.compilations[i].accuracy.absolute < result.compilations[result.chosen].accuracy.absolute)
                result.chosen = i;
        }
    }
    // The sample is moved into the result only after every compilation has finished reading it.
    result.sample = std::move(sample);
    return result;
}
