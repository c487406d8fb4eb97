/*
 * Compares a publication's check values with the program's own numbers. For each check, the q that
 * the intensity callback gives is converted into the published quantity and rounded to as many
 * decimals as the printed value. Its deviation is taken as a percentage of the published value.
 * CheckComparisonRows then turns the comparisons into text rows under a header, one row per check.
 * The quantity codes "depth", "total" and "i" select the conversion and the label; any other code
 * is read as q.
 */
#include "CheckComparison.h"

#include <cmath>

#include "IntensityUnit.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

namespace {

double InQuantity(double q, double duration, const QString &quantity)
{
    if (quantity == QLatin1String("depth") || quantity == QLatin1String("total"))
        return ConvertIntensity(q, duration, TIntensityUnit::DepthMillimetres);
    if (quantity == QLatin1String("i"))
        return ConvertIntensity(q, duration, TIntensityUnit::MillimetresPerMinute);
    return q;
}

int PrintedDecimals(const QString &value)
{
    const qsizetype point = value.indexOf(QLatin1Char('.'));
    // Counts the digits after the point: "12.345" gives 3, "12" gives 0.
    return point < 0 ? 0 : int(value.size() - point - 1);
}

} // namespace

std::vector<TCheckComparison> CompareCheckValues(const std::vector<TFormulaDatabase::CheckValue> &checks,
                                                 const TIntensityAt &intensityAt)
{
    std::vector<TCheckComparison> result;
    result.reserve(checks.size());
    for (const TFormulaDatabase::CheckValue &check : checks) {
        // A published text that does not parse counts as 0. When the callback gives no q, the
        // computed value, its text and the deviation all stay empty.
        TCheckComparison comparison{check, TryStrToFloat(check.value).value_or(0), std::nullopt, std::nullopt, {}};
        if (const std::optional<double> q = intensityAt(check.repeatyear, check.stormtime)) {
            const double computed = InQuantity(*q, check.stormtime, check.quantity);
            comparison.computed = computed;
            comparison.computedText = QString::number(RoundHalfUp(PrintedDecimals(check.value), computed), 'f',
                                                      PrintedDecimals(check.value));
            // A published 0 would divide by zero, so it gets no deviation; a computed 10.2 against
            // a published 10 gives +2.
            if (comparison.published != 0)
                comparison.deviationPercent = (computed - comparison.published) / comparison.published * 100;
        }
        result.push_back(comparison);
    }
    return result;
}

QString CheckQuantityLabel(const QString &quantity)
{
    if (quantity == QLatin1String("depth"))
        return QStringLiteral("雨量H(mm)");
    if (quantity == QLatin1String("total"))
        return QStringLiteral("设计暴雨总量(mm)");
    if (quantity == QLatin1String("i"))
        return QStringLiteral("i(mm/min)");
    return QStringLiteral("q(L/s·ha)");
}

TTextRows CheckComparisonRows(const std::vector<TCheckComparison> &comparisons)
{
    TTextRows rows{{QStringLiteral("P(年)"), QStringLiteral("t(min)"), QStringLiteral("量"), QStringLiteral("公布值"),
                    QStringLiteral("计算值"), QStringLiteral("偏差(%)"), QStringLiteral("出处")}};
    for (const TCheckComparison &c : comparisons) {
        // A deviation that rounds to nothing is no deviation: not "-0.00".
        const QString deviation = !c.deviationPercent ? QString()
            : std::abs(*c.deviationPercent) < 0.005 ? QStringLiteral("0.00")
                                                    : QString::asprintf("%+.2f", *c.deviationPercent);
        // A check without a computed value gets empty computed and deviation cells.
        rows.append({FormatGeneral(c.check.repeatyear), FormatGeneral(c.check.stormtime),
                     CheckQuantityLabel(c.check.quantity), c.check.value, c.computedText, deviation,
                     c.check.source});
    }
    return rows;
}
