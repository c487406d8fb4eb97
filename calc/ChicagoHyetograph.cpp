/*
 * Builds the Chicago hyetograph by cutting T into Δt blocks and putting the peak on the block edge
 * nearest r·T. Each block's depth is the difference of two scaled mass-curve depths from
 * TStormDepth, taken on its side of the peak. HyetographBlockCount validates the request and runs
 * before any depth is asked for. Every failure is an OmbrolexError naming the period, duration or
 * block at fault.
 */
#include "ChicagoHyetograph.h"

#include "IntensityUnit.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"
#include "StormDepth.h"

#include <cmath>

namespace {

} // namespace

int HyetographBlockCount(const THyetographRequest &request)
{
    const double p = request.period;
    const double total = request.duration;
    const double step = request.step;
    // The negated comparisons also reject NaN, which fails every comparison.
    if (!(p > 0) || !std::isfinite(p))
        throw OmbrolexError(QStringLiteral("重现期P须大于0"));
    if (!(total > 0) || !std::isfinite(total))
        throw OmbrolexError(QStringLiteral("总历时T须大于0"));
    if (!(step > 0) || !std::isfinite(step))
        throw OmbrolexError(QStringLiteral("时间步长Δt须大于0"));
    if (!(request.peakPosition > 0 && request.peakPosition < 1))
        throw OmbrolexError(QStringLiteral("雨峰位置r须大于0且小于1"));
    const double ratio = total / step;
    // The limit is checked on the unrounded ratio, and the message shows it rounded up: T=1440
    // with Δt=0.05 gives 28800 blocks and is refused.
    if (ratio > MaximumHyetographBlocks)
        throw OmbrolexError(QStringLiteral("总历时T=%1分钟按时间步长Δt=%2分钟分为%3个时段，超过%4个，请加大时间步长")
                                .arg(FormatGeneral(total), FormatGeneral(step), FormatGeneral(std::ceil(ratio)))
                                .arg(MaximumHyetographBlocks));
    // A ratio within a relative 1e-9 of a whole number is accepted, so steps that are inexact in
    // binary, such as 0.1, still divide T. T=10 with Δt=3 gives 3.33 and is refused.
    const double count = std::round(ratio);
    // A last block shorter than the others would not be a series SWMM reads
    // at one interval; refuse rather than stretch or cut it.
    if (count < 1 || std::fabs(ratio - count) > 1e-9 * ratio)
        throw OmbrolexError(QStringLiteral("总历时T=%1分钟不是时间步长Δt=%2分钟的整数倍")
                                .arg(FormatGeneral(total), FormatGeneral(step)));
    return int(count);
}

QString HyetographPatternName(THyetographPattern pattern)
{
    switch (pattern) {
    case THyetographPattern::AlternatingBlock:
        return QStringLiteral("交替区块法雨型");
    case THyetographPattern::Uniform:
        return QStringLiteral("均匀雨型");
    case THyetographPattern::Chicago:
        break;
    }
    return QStringLiteral("芝加哥雨型");
}

QString HyetographPatternKey(THyetographPattern pattern)
{
    switch (pattern) {
    case THyetographPattern::AlternatingBlock:
        return QStringLiteral("AltBlock");
    case THyetographPattern::Uniform:
        return QStringLiteral("Uniform");
    case THyetographPattern::Chicago:
        break;
    }
    return QStringLiteral("Chicago");
}

namespace {

// Why the blocks next to the peak have no formula: the step over r (or
// 1−r) is the shortest storm behind them.
[[noreturn]] void NoFormulaNearPeak(const THyetographRequest &request, double duration, double share,
                                    const QString &side)
{
    throw OmbrolexError(NoFormulaForStormText(request, duration)
                        + QStringLiteral("：%1第一个时段由历时Δt/%2=%3/%4=%5分钟的暴雨推求，"
                                         "短于公式适用的最短历时；请加大时间步长Δt")
                              .arg(side, side == QStringLiteral("雨峰前") ? QStringLiteral("r") : QStringLiteral("(1−r)"),
                                   FormatGeneral(request.step), FormatGeneral(RoundHalfUp(3, share)),
                                   FormatGeneral(RoundHalfUp(2, duration))));
}

} // namespace

THyetograph BuildChicagoHyetograph(const TIntensityAt &intensityAt, const THyetographRequest &given)
{
    THyetographRequest request = given;
    // The copy carries the Chicago pattern whatever the caller set, so the result's request names
    // the shape it was built with.
    request.pattern = THyetographPattern::Chicago;
    const int count = HyetographBlockCount(request);
    const double total = request.duration;
    // r=0.4 with 10 blocks puts the peak at edge 4. With 3 blocks, 1.2 rounds to 1, so
    // result.peakPosition becomes 1/3 rather than 0.4.
    const int peakEdge = int(std::round(request.peakPosition * count));
    const int after = count - peakEdge;

    THyetograph result;
    result.request = request;
    result.peakPosition = double(peakEdge) / count;
    result.peakTime = total * peakEdge / count;

    TStormDepth depthOf(intensityAt, request);
    const double totalDepth = depthOf.total();
    // Only a missing depth for the first block beside the peak (j == 1) gets the message naming
    // the step, because that block needs the shortest storm, Δt/r.
    const auto depthAt = [&](double duration, int j, double share, const QString &side) {
        const std::optional<double> depth = depthOf.depth(duration);
        if (!depth) {
            if (j == 1)
                NoFormulaNearPeak(request, duration, share, side);
            throw OmbrolexError(NoFormulaForStormText(request, duration));
        }
        return *depth;
    };

    // Cumulative depths j blocks away from the peak. On the side of r the
    // storm of duration x/r = j·T/peakEdge stands behind x = j·Δt.
    std::vector<double> before(size_t(peakEdge) + 1, 0.0);
    // The outermost entry uses D(T) directly, since j = peakEdge makes the duration T. With T=60,
    // 10 blocks and peakEdge 4, j=2 asks for D(30) and stores 0.4·D(30).
    for (int j = 1; j <= peakEdge; ++j) {
        before[size_t(j)] = result.peakPosition
                            * (j == peakEdge ? totalDepth
                                             : depthAt(total * j / peakEdge, j, result.peakPosition,
                                                       QStringLiteral("雨峰前")));
    }
    std::vector<double> afterPeak(size_t(after) + 1, 0.0);
    // Mirrors the loop above with 1−r, counting j outward from the peak into the blocks after it.
    for (int j = 1; j <= after; ++j) {
        afterPeak[size_t(j)] = (1 - result.peakPosition)
                               * (j == after ? totalDepth
                                             : depthAt(total * j / after, j, 1 - result.peakPosition,
                                                       QStringLiteral("雨峰后")));
    }

    result.blocks.reserve(size_t(count));
    double cumulative = 0;
    for (int i = 0; i < count; ++i) {
        THyetographBlock block;
        block.start = total * i / count;
        block.end = total * (i + 1) / count;
        // A block before the peak lies peakEdge − i edges from it, so its depth is the step
        // between those two cumulative depths. With peakEdge 4, block 3 (the last before the peak)
        // is before[1] − before[0].
        if (i < peakEdge)
            block.depth = before[size_t(peakEdge - i)] - before[size_t(peakEdge - i - 1)];
        else
            block.depth = afterPeak[size_t(i - peakEdge + 1)] - afterPeak[size_t(i - peakEdge)];
        // A negative step means the scaled cumulative depth fell between two edges. It is reported
        // with the block's 1-based number and times, never clipped.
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
    result.formulaText = depthOf.formulaText();
    result.jointNote = depthOf.jointNote();
    return result;
}
