// The global inputs of a storm sewer design and their defaults (GB 50014).
#pragma once

#include <QList>

#include <optional>

// Circular pipes, mm.
inline const QList<double> StandardPipeDiameters{300,  400,  500,  600,  700,  800,  900,  1000, 1100, 1200,
                                                 1350, 1500, 1650, 1800, 2000, 2200, 2400, 2600, 2800, 3000};

struct TSewerDesignParameters
{
    double period = 2;          // P, years
    double flowCorrection = 1;  // K, as the main window's k
    double surfaceTime = 10;    // t1 (地面集水时间), minutes
    double concreteRoughness = 0.013;
    double plasticRoughness = 0.010;
    double minimumVelocity = 0.75; // m/s, full flow
    double maximumVelocity = 5.0;  // m/s, non-metal pipes
    double minimumCover = 0.7;     // m, ground to crown
    double minimumDiameter = 300;  // mm
    // For pipes of the minimum diameter; larger ones have none.
    double minimumSlope = 0.003;
    double plasticMinimumSlope = 0.002;
    // Ground to invert, m; none: not checked.
    std::optional<double> maximumDepth;
    // Ascending, mm.
    QList<double> diameters = StandardPipeDiameters;
};

// Raises OmbrolexError naming the parameter that is out of range.
void CheckSewerDesignParameters(const TSewerDesignParameters &parameters);
