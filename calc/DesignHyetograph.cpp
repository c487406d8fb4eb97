/*
 * Builds alternating-block and uniform hyetographs from the formula's depths (through TStormDepth)
 * and dispatches a request to the builder its pattern names, the Chicago storm included. Both
 * builders copy the request with their pattern set, take the block count from HyetographBlockCount
 * and lay out the blocks with FillBlocks, which splits the duration evenly and keeps running
 * totals. Failures raise OmbrolexError.
 */
#include "DesignHyetograph.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"
#include "StormDepth.h"

#include <algorithm>
#include <functional>

namespace {

// Blocks of equal length with the depths given, in time order.
void FillBlocks(THyetograph &result, const std::vector<double> &depths)
{
    const double total = result.request.duration;
    const size_t count = depths.size();
    double cumulative = 0;
    result.blocks.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        THyetographBlock block;
        // Each bound comes from its index rather than a running sum, so the last end equals the
        // duration exactly; e.g. 60 minutes in 3 blocks gives 0–20, 20–40, 40–60.
        block.start = total * double(i) / double(count);
        block.end = total * double(i + 1) / double(count);
        block.depth = depths[i];
        cumulative += block.depth;
        block.cumulative = cumulative;
        result.blocks.push_back(block);
    }
}

THyetograph Prepared(const THyetographRequest &request, THyetographPattern pattern)
{
    THyetograph result;
    result.request = request;
    result.request.pattern = pattern;
    return result;
}

} // namespace

THyetograph BuildAlternatingBlockHyetograph(const TIntensityAt &intensityAt, const THyetographRequest &request)
{
    THyetograph result = Prepared(request, THyetographPattern::AlternatingBlock);
    const int count = HyetographBlockCount(result.request);
    const double total = request.duration;
    TStormDepth depthOf(intensityAt, result.request);

    std::vector<double> increments;
    increments.reserve(size_t(count));
    double previous = 0;
    // Depths are cumulative at k·T/count; the last one uses depthOf.total(), so the increments add
    // up to D(T) exactly.
    for (int k = 1; k <= count; ++k) {
        const double duration = total * k / count;
        double depth = depthOf.total();
        if (k < count) {
            const std::optional<double> found = depthOf.depth(duration);
            if (!found) {
                QString text = NoFormulaForStormText(result.request, duration);
                if (k == 1)
                    text += QStringLiteral("：第一个区块为历时Δt=%1分钟的暴雨，短于公式适用的最短历时；请加大时间步长Δt")
                                .arg(FormatGeneral(request.step));
                throw OmbrolexError(text);
            }
            depth = *found;
        }
        // A smaller depth at a longer duration would give a negative increment, so the build stops
        // here.
        if (depth < previous) {
            throw OmbrolexError(QStringLiteral("历时%1分钟的雨量（%2mm）小于历时%3分钟的（%4mm）：暴雨强度随历时的变化在此不连贯，"
                                               "无法推求交替区块法雨型")
                                    .arg(FormatGeneral(duration), FormatGeneral(RoundHalfUp(3, depth)),
                                         FormatGeneral(total * (k - 1) / count),
                                         FormatGeneral(RoundHalfUp(3, previous))));
        }
        increments.push_back(depth - previous);
        previous = depth;
    }
    // The stable sort keeps equal increments in their time order.
    std::stable_sort(increments.begin(), increments.end(), std::greater<>());

    // With 6 blocks, r = 0.4 gives int(2.4) = 2, and r = 1 gives 6, clamped to block 5.
    const int peak = std::clamp(int(request.peakPosition * count), 0, count - 1);
    std::vector<double> depths(size_t(count), 0.0);
    int later = peak + 1;
    int earlier = peak - 1;
    depths[size_t(peak)] = increments.front();
    for (size_t i = 1; i < increments.size(); ++i) {
        // Odd ranks go after the peak and even ones before it, unless that side is full; e.g. 4
        // blocks with the peak at 0 put ranks 1, 2 and 3 in blocks 1, 2 and 3.
        const bool afterSide = later < count && ((i % 2 == 1) || earlier < 0);
        depths[size_t(afterSide ? later++ : earlier--)] = increments[i];
    }
    FillBlocks(result, depths);
    // The peak is the middle of its block: T = 60, 6 blocks and peak 2 give 25 minutes and a
    // position of 25/60.
    result.peakTime = total * (peak + 0.5) / count;
    result.peakPosition = result.peakTime / total;
    result.totalDepth = depthOf.total();
    result.formulaText = depthOf.formulaText();
    result.jointNote = depthOf.jointNote();
    return result;
}

THyetograph BuildUniformHyetograph(const TIntensityAt &intensityAt, const THyetographRequest &request)
{
    THyetograph result = Prepared(request, THyetographPattern::Uniform);
    const int count = HyetographBlockCount(result.request);
    TStormDepth depthOf(intensityAt, result.request);
    // Every block gets D(T)/count; no block is the peak, so peakTime is 0 and the request's r is
    // copied through, and no joint note is set.
    FillBlocks(result, std::vector<double>(size_t(count), depthOf.total() / count));
    result.peakPosition = request.peakPosition;
    result.peakTime = 0;
    result.totalDepth = depthOf.total();
    result.formulaText = depthOf.formulaText();
    return result;
}

THyetograph BuildHyetograph(const TIntensityAt &intensityAt, const THyetographRequest &request)
{
    switch (request.pattern) {
    case THyetographPattern::AlternatingBlock:
        return BuildAlternatingBlockHyetograph(intensityAt, request);
    case THyetographPattern::Uniform:
        return BuildUniformHyetograph(intensityAt, request);
    case THyetographPattern::Chicago:
        break;
    }
    // Chicago, and any value outside the listed cases, go to BuildChicagoHyetograph.
    return BuildChicagoHyetograph(intensityAt, request);
}
