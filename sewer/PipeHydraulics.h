// Full-flow hydraulics of a circular pipe by Manning's formula:
// v = (1/n)·R^(2/3)·I^(1/2) with R = D/4, capacity = v·πD²/4.
// Diameters in metres, slopes as m/m, velocities in m/s, flows in L/s.
#pragma once

// The smallest slope step of the design, 0.1 ‰.
inline constexpr double SlopeStep = 0.0001;

double FullFlowVelocity(double diameter, double slope, double roughness);
double FullFlowCapacity(double diameter, double slope, double roughness);
// The slope at which the full-flow velocity is the given one.
double SlopeForVelocity(double diameter, double velocity, double roughness);
// The slope at which the full-flow capacity is the given flow.
double SlopeForCapacity(double diameter, double flow, double roughness);
// Up to the next multiple of SlopeStep; a slope within 1e-9 of a multiple
// stays on it (a slope computed as 0.003 may come out 0.0030000000000000001).
double RoundSlopeUp(double slope);
