/*
 * For each return period in the intensity table, computes the root-mean-square gap between the
 * total formula and the table, both absolute and relative to the period's mean intensity. It then
 * averages both figures over the periods inside the check range.
 */
#include "FormulaAccuracy.h"

#include "OmbrolexError.h"

#include <cmath>
#include <map>

TFormulaAccuracy CheckFormulaAccuracy(const TTotalFormula &formula, const std::vector<TIntensityCell> &table,
                                      double checkFrom, double checkTo)
{
    struct Sums
    {
        double squares = 0;
        double intensity = 0;
        int count = 0;
    };
    // The std::map groups cells by exact period value and visits periods in ascending order, which
    // sets the order of perPeriod.
    std::map<double, Sums> periods;
    for (const TIntensityCell &cell : table) {
        Sums &sums = periods[cell.period];
        const double difference = formula.intensity(cell.period, cell.duration) - cell.intensity;
        sums.squares += difference * difference;
        sums.intensity += cell.intensity;
        ++sums.count;
    }
    TFormulaAccuracy accuracy;
    accuracy.checkFrom = checkFrom;
    accuracy.checkTo = checkTo;
    int checked = 0;
    for (const auto &[period, sums] : periods) {
        const double absolute = std::sqrt(sums.squares / sums.count);
        // Example: gaps of 0.03 and 0.04 mm/min give sqrt(0.00125) ≈ 0.0354, and a mean intensity
        // of 1.0 makes the relative figure 0.0354.
        const double relative = absolute / (sums.intensity / sums.count);
        accuracy.perPeriod.push_back({period, absolute, relative});
        if (period >= checkFrom && period <= checkTo) {
            accuracy.absolute += absolute;
            accuracy.relative += relative;
            ++checked;
        }
    }
    // Without at least one period in the range there is nothing to average, so this raises instead
    // of dividing by zero.
    if (checked == 0)
        throw OmbrolexError(QStringLiteral("%1～%2年的重现期不在暴雨强度表中，无法检验精度。")
                                .arg(checkFrom).arg(checkTo));
    accuracy.absolute /= checked;
    accuracy.relative /= checked;
    return accuracy;
}
