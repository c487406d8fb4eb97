/*
 * Computes full-pipe velocity and capacity from diameter, slope and roughness, and their inverses,
 * the slope that gives a velocity or a flow. RoundSlopeUp puts computed slopes onto the design's
 * 0.1 ‰ steps.
 */
#include "PipeHydraulics.h"

#include <cmath>
#include <numbers>

namespace {

// For a full circle, area πD²/4 over perimeter πD gives D/4.
double HydraulicRadius(double diameter)
{
    return diameter / 4;
}

double FlowArea(double diameter)
{
    return std::numbers::pi * diameter * diameter / 4;
}

} // namespace

double FullFlowVelocity(double diameter, double slope, double roughness)
{
    return std::pow(HydraulicRadius(diameter), 2.0 / 3) * std::sqrt(slope) / roughness;
}

double FullFlowCapacity(double diameter, double slope, double roughness)
{
    // ×1000 turns m³/s into L/s.
    return FullFlowVelocity(diameter, slope, roughness) * FlowArea(diameter) * 1000;
}

double SlopeForVelocity(double diameter, double velocity, double roughness)
{
    // Solves v = R^(2/3)·√I / n for √I, then squares it.
    const double root = velocity * roughness / std::pow(HydraulicRadius(diameter), 2.0 / 3);
    return root * root;
}

double SlopeForCapacity(double diameter, double flow, double roughness)
{
    // The flow goes from L/s to m³/s and then to a velocity through the area.
    return SlopeForVelocity(diameter, flow / 1000 / FlowArea(diameter), roughness);
}

double RoundSlopeUp(double slope)
{
    const double steps = slope / SlopeStep;
    const double nearest = std::round(steps);
    // 0.00301 gives 30.1 steps; it is 1e-5 from step 30, so it rounds up to 31, that is 0.0031.
    const double whole = std::fabs(slope - nearest * SlopeStep) <= 1e-9 ? nearest : std::ceil(steps);
    // Divided rather than multiplied, so 35 steps is the double nearest 0.0035.
    return whole / 10000;
}
