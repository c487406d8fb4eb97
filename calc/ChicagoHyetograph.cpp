#include "ChicagoHyetograph.h"

#include "IntensityUnit.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <cmath>

namespace {

// Depth in mm of a storm of the given duration: D(τ) = i·τ, i = q/167 (or
// the i formula's own).
class TStormDepth
{
public:
    TStormDepth(const TIntensityAt &intensityAt, double period, TIntensityConversion conversion)
        : m_intensityAt(intensityAt), m_period(period), m_conversion(conversion)
    {
    }

    double operator()(double duration) const
    {
        std::optional<double> q;
        try {
            q = m_intensityAt(m_period, duration);
        } catch (const OmbrolexError &error) {
            throw OmbrolexError(QStringLiteral("降雨历时t=%1分钟：%2").arg(FormatGeneral(duration), error.message()));
        }
        if (!q) {
            throw OmbrolexError(QStringLiteral("重现期P=%1年、降雨历时t=%2分钟没有对应的公式，无法推求芝加哥雨型")
                                    .arg(FormatGeneral(m_period), FormatGeneral(duration)));
        }
        return ConvertIntensity(*q, duration, TIntensityUnit::DepthMillimetres, m_conversion);
    }

private:
    const TIntensityAt &m_intensityAt;
    double m_period;
    TIntensityConversion m_conversion;
};

int BlockCount(const THyetographRequest &request)
{
    const double p = request.period;
    const double total = request.duration;
    const double step = request.step;
    if (!(p > 0) || !std::isfinite(p))
        throw OmbrolexError(QStringLiteral("重现期P须大于0"));
    if (!(total > 0) || !std::isfinite(total))
        throw OmbrolexError(QStringLiteral("总历时T须大于0"));
    if (!(step > 0) || !std::isfinite(step))
        throw OmbrolexError(QStringLiteral("时间步长Δt须大于0"));
    if (!(request.peakPosition > 0 && request.peakPosition < 1))
        throw OmbrolexError(QStringLiteral("雨峰位置r须大于0且小于1"));
    const double ratio = total / step;
    if (ratio > MaximumHyetographBlocks)
        throw OmbrolexError(QStringLiteral("总历时T=%1分钟按时间步长Δt=%2分钟分为%3个时段，超过%4个，请加大时间步长")
                                .arg(FormatGeneral(total), FormatGeneral(step), FormatGeneral(std::ceil(ratio)))
                                .arg(MaximumHyetographBlocks));
    const double count = std::round(ratio);
    // A last block shorter than the others would not be a series SWMM reads
    // at one interval; refuse rather than stretch or cut it.
    if (count < 1 || std::fabs(ratio - count) > 1e-9 * ratio)
        throw OmbrolexError(QStringLiteral("总历时T=%1分钟不是时间步长Δt=%2分钟的整数倍")
                                .arg(FormatGeneral(total), FormatGeneral(step)));
    return int(count);
}

} // namespace

THyetograph BuildChicagoHyetograph(const TIntensityAt &intensityAt, const THyetographRequest &request)
{
    const int count = BlockCount(request);
    const double total = request.duration;
    const int peakEdge = int(std::round(request.peakPosition * count));
    const int after = count - peakEdge;
    const TStormDepth depthOf(intensityAt, request.period, request.conversion);

    THyetograph result;
    result.request = request;
    result.peakPosition = double(peakEdge) / count;
    result.peakTime = total * peakEdge / count;

    // T itself first, so a storm longer than the formulas reach is named as
    // the user gave it.
    const double totalDepth = depthOf(total);

    // Cumulative depths j blocks away from the peak. On the side of r the
    // storm of duration x/r = j·T/peakEdge stands behind x = j·Δt.
    std::vector<double> before(size_t(peakEdge) + 1, 0.0);
    for (int j = 1; j <= peakEdge; ++j)
        before[size_t(j)] = result.peakPosition * (j == peakEdge ? totalDepth : depthOf(total * j / peakEdge));
    std::vector<double> afterPeak(size_t(after) + 1, 0.0);
    for (int j = 1; j <= after; ++j)
        afterPeak[size_t(j)] = (1 - result.peakPosition) * (j == after ? totalDepth : depthOf(total * j / after));

    result.blocks.reserve(size_t(count));
    double cumulative = 0;
    for (int i = 0; i < count; ++i) {
        THyetographBlock block;
        block.start = total * i / count;
        block.end = total * (i + 1) / count;
        if (i < peakEdge)
            block.depth = before[size_t(peakEdge - i)] - before[size_t(peakEdge - i - 1)];
        else
            block.depth = afterPeak[size_t(i - peakEdge + 1)] - afterPeak[size_t(i - peakEdge)];
        if (block.depth < 0) {
            throw OmbrolexError(
                QStringLiteral("第%1时段（%2–%3分钟）雨量为负（%4mm）：暴雨强度随历时的变化在此不连贯，无法推求芝加哥雨型")
                    .arg(i + 1)
                    .arg(FormatGeneral(block.start), FormatGeneral(block.end), FormatGeneral(RoundHalfUp(3, block.depth))));
        }
        cumulative += block.depth;
        block.cumulative = cumulative;
        result.blocks.push_back(block);
    }
    result.totalDepth = totalDepth;
    return result;
}
