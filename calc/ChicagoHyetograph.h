// The Chicago design hyetograph (芝加哥雨型) of a return period P over a total
// duration T in blocks of Δt minutes, with the peak at r·T.
//
// Built on the mass curve, which holds for any intensity-duration relation a
// procedure gives: with D(τ) = i(τ)·τ the depth of a storm of duration τ
// (i = q / 167 in mm/min), the depth within x minutes before the peak is
// r·D(x/r) and within y minutes after it (1−r)·D(y/(1−r)). A block's depth is
// the difference of these at its edges. For i = A/(t+b)^n this is the
// Keifer–Chu hyetograph; the total is D(T), and every window of length τ
// with the peak at its r-point holds D(τ).
//
// The peak is put on the block edge nearest r·T, so each block lies wholly
// before or after it; peakPosition of the result is that edge's r. Where the
// procedure picks formulas by t, D comes from the one formula that holds at
// T (StormDepth.h). Durations the formulas do not cover, and blocks that
// come out negative (a relation that is not monotone), are errors, never
// extrapolated or printed.
#pragma once

#include "IntensityAt.h"
#include "IntensityUnit.h"

#include <vector>

// The shape a storm's depth D(T) is spread in (DesignHyetograph.h).
enum class THyetographPattern { Chicago, AlternatingBlock, Uniform };

// "芝加哥雨型", "交替区块法雨型", "均匀雨型".
QString HyetographPatternName(THyetographPattern pattern);
// "Chicago", "AltBlock", "Uniform": SWMM's names start with it.
QString HyetographPatternKey(THyetographPattern pattern);

struct THyetographRequest
{
    double period = 0;        // P, years
    double duration = 0;      // T, minutes; a whole number of steps
    double step = 0;          // Δt, minutes
    double peakPosition = 0.4; // r, 0 < r < 1
    // How depth comes from q: a formula published as i keeps its own i.
    TIntensityConversion conversion = TIntensityConversion::QuotientBy167;
    THyetographPattern pattern = THyetographPattern::Chicago;
};

struct THyetographBlock
{
    double start = 0;      // minutes from the storm's start
    double end = 0;
    double depth = 0;      // mm
    double cumulative = 0; // mm from the start to the block's end

    double intensityPerHour() const { return depth / (end - start) * 60; }
};

struct THyetograph
{
    THyetographRequest request;
    // r of the block edge that holds the peak.
    double peakPosition = 0;
    double peakTime = 0;   // minutes
    double totalDepth = 0; // mm, D(T)
    std::vector<THyetographBlock> blocks;
    // The formula every block comes from where the procedure picks by t,
    // else empty; and where the procedure's formulas change below T.
    QString formulaText;
    QString jointNote;
};

// The most blocks one hyetograph is built with (a day at 0.1-minute steps).
inline constexpr int MaximumHyetographBlocks = 14400;

// Raises OmbrolexError for a request out of range (T not a whole number of
// steps is refused), a duration without a formula (naming it), an error of
// the calculation (naming the duration) and a negative block. A duration
// without a formula below T that only the blocks next to the peak reach is
// named with the step that reaches it.
// The number of blocks T/Δt; raises OmbrolexError for a request out of
// range or T not a whole number of steps.
int HyetographBlockCount(const THyetographRequest &request);

THyetograph BuildChicagoHyetograph(const TIntensityAt &intensityAt, const THyetographRequest &request);
