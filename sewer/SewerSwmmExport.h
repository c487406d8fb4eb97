// The designed network as a SWMM 5 input file that runs as it is, so the
// engineer can check the rational-method design under a dynamic-wave storm.
//
// Junctions stand at the nodes (invert: the lowest pipe invert leaving or
// entering; maximum depth: to the ground), one free outfall ends each
// network, conduits have the design's length, n, offsets and circular
// diameter. Each segment's own area is a subcatchment draining to its
// upstream node (%imperv = 100·ψ; width = area / overland flow length; the
// defaults below); the rain gauge reads the city's Chicago hyetograph as a
// [TIMESERIES] in mm/h. Flow units LPS, areas in hectares, levels in metres.
// The simulation runs for the storm and an hour after it.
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
    double imperviousStorage = 2; // mm
    double perviousStorage = 5;   // mm
    double zeroStoragePercent = 25;
    // Horton infiltration of the pervious part.
    double maximumInfiltration = 75; // mm/h
    double minimumInfiltration = 3;  // mm/h
    double infiltrationDecay = 4;    // 1/h
    double dryingTime = 7;           // days
    // Simulated after the storm ends, minutes.
    double afterStorm = 60;
};

// Raises OmbrolexError when a segment or node name cannot be written as a
// SWMM name distinct from the others, and when the storm's blocks are not
// whole minutes.
QString SewerSwmmInput(const TSewerDesign &design, const THyetograph &storm, const TDesignStormCaption &caption,
                       const TSewerSwmmOptions &options = {});
