// The designed network as a SWMM 5 input file that runs as it is, so the
// engineer can check the rational-method design under a dynamic-wave storm.
//
// Junctions stand at the nodes (invert: the lowest pipe invert leaving or
// entering; maximum depth: to the ground), one free outfall ends each
// network, conduits have the design's length, n, offsets and circular
// diameter. Each segment's own area is a subcatchment draining to its
// upstream node; the rain gauge reads the city's Chicago hyetograph as a
// [TIMESERIES] in mm/h. Flow units LPS, areas in hectares, levels in metres.
// The simulation runs for the storm and an hour after it.
//
// SWMM's runoff coefficient is to be the design's ψ: the impervious share is
// ψ and runs off whole (no depression storage on it, PctZero 100), the
// pervious share infiltrates whatever falls (Horton capacity far above any
// design rain), so runoff / rain = ψ less what is still on its way when the
// simulation ends.
//
// Every object's ID is unique across all kinds ignoring case and short
// enough for SWMM's lines; a name that cannot be the ID as it is (blanks,
// ";", quotes, too long, taken) is kept in the comment before the object.
#pragma once

#include "ChicagoHyetograph.h"
#include "DesignStormExport.h"
#include "SewerDesign.h"

#include <QString>

struct TSewerSwmmOptions
{
    double overlandFlowLength = 40; // m; width = own area / this
    double catchmentSlope = 0.5;    // %
    double imperviousRoughness = 0.013;
    double perviousRoughness = 0.15;
    double imperviousStorage = 2; // mm, on no part of it (PctZero)
    double perviousStorage = 5;   // mm
    double zeroStoragePercent = 100;
    // Horton infiltration of the pervious part: above any design rain.
    double maximumInfiltration = 1000; // mm/h
    double minimumInfiltration = 1000; // mm/h
    double infiltrationDecay = 4;    // 1/h
    double dryingTime = 7;           // days
    // Simulated after the storm ends, minutes.
    double afterStorm = 60;
};

// Raises OmbrolexError when a segment has no levels (beyond the diameter
// series, or below one) and when the storm's blocks are not whole minutes.
QString SewerSwmmInput(const TSewerDesign &design, const THyetograph &storm, const TDesignStormCaption &caption,
                       const TSewerSwmmOptions &options = {});
