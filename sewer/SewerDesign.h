// The rational-method design of a storm sewer network (GB 50014-2021), the
// 雨水管渠水力计算表 as numbers.
//
// Segments are designed in the network's design order, upstream first: the
// accumulated area F and its area-weighted ψ, the flow time T2 to the
// upstream end (the longest T2 + t2 of the segments ending there), the
// duration t = t1 + T2, q at (P, t) from intensityAt, Q = K·ψ·q·F (F in hm²,
// so no /10000; never less than the largest Q arriving at the upstream node),
// then the first diameter of the series, not smaller than the minimum or
// any pipe upstream, that carries Q full at the slope the rules give (ground
// slope, minimum slope, minimum velocity; rounded up to 0.1 ‰), the flow time
// t2 along it, and the invert levels with crowns level at every node.
// docs/sewer-design.md is the full contract.
//
// q comes from intensityAt, which the tool and the windows build with
// IntensityFromSession, so every q is the q of the main window's report for
// the same P and t. Numbers are kept unrounded; each row carries its warnings
// as the texts the table prints.
#pragma once

#include "IntensityAt.h"
#include "SewerDesignParameters.h"
#include "SewerNetwork.h"

#include <QStringList>

#include <vector>

struct TSegmentDesign
{
    int segment = 0;              // index into the network's segments()
    double area = 0;              // F, hm², the own area and all upstream
    double runoffCoefficient = 0; // ψ, area-weighted over the same
    double upstreamTime = 0;      // T2, minutes
    double flowTime = 0;          // t2, minutes along this segment
    double duration = 0;          // t = t1 + T2, minutes
    double intensity = 0;         // q, L/s·hm²
    double flow = 0;              // Q, L/s
    bool upstreamFlowTaken = false;
    double diameter = 0;          // mm
    double slope = 0;             // m/m
    double roughness = 0;         // n
    double velocity = 0;          // m/s, full flow
    double capacity = 0;          // L/s, full flow
    bool beyondSeries = false;
    // Even the largest pipe at the steepest slope the maximum velocity
    // allows does not carry Q: no design, so no levels here or downstream.
    bool exceedsSeries = false;
    bool hasLevels = true;
    double invertFrom = 0;        // m; NaN without levels
    double invertTo = 0;
    double depthFrom = 0;         // m, ground to invert; NaN without levels
    double depthTo = 0;
    // The warnings of the row, in the order the table prints them.
    QStringList remarks;
};

struct TSewerDesign
{
    TSewerNetwork network;
    TSewerDesignParameters parameters;
    // One per segment, in the network's input order.
    std::vector<TSegmentDesign> segments;
    // Warnings about the whole design (t1 outside its usual range).
    QStringList warnings;

    // The segments that exceed the series, in input order.
    QStringList segmentsExceedingSeries() const;
};

// Where the largest pipe of the series at the slope of the maximum velocity
// does not carry Q, the segment keeps that pipe and slope, says
// ExceedsSeriesText and has no levels, nor has any segment downstream.
// Unusual inputs are designed with a remark: a segment longer than
// UsualLongestSegment, ground rising along the flow, the first segment
// whose F is over UsualLargestArea (GB 50014 asks for a model there); t1
// outside 5–15 minutes is a warning of the design.
//
// Raises OmbrolexError for parameters out of range, for a duration no formula
// covers ("管段Y5的降雨历时t=…分钟没有对应的公式…", naming P too) and for an
// error of the calculation (its message after the segment and t).
TSewerDesign DesignSewerNetwork(const TSewerNetwork &network, const TIntensityAt &intensityAt,
                                const TSewerDesignParameters &parameters);

// The remark texts.
inline const QString UpstreamFlowTakenText = QStringLiteral("取上游流量");
inline const QString BeyondSeriesText = QStringLiteral("超出管径系列");
inline const QString ExceedsSeriesText = QStringLiteral("超出管径系列：需双管、箱涵或调整管网");
inline const QString NoLevelsDownstreamText = QStringLiteral("上游管段超出管径系列，本段未定标高");
inline constexpr double UsualLongestSegment = 200; // m
inline constexpr double UsualLargestArea = 200;    // hm², 2 km²
inline constexpr double UsualSurfaceTimeLeast = 5; // min
inline constexpr double UsualSurfaceTimeMost = 15;
