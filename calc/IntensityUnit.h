// The units a design-storm table is written in, and their conversion from q.
//
// Every number starts as q in L/s·ha; the others follow with the constant the
// publications use, i = q / 167 in mm/min, and depth = i·t. Each unit has its
// own number of decimals, as the publications print it.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

enum class TIntensityUnit {
    LitresPerSecondHectare, // q, L/s·ha
    MillimetresPerMinute,   // i, mm/min
    MillimetresPerHour,     // i, mm/h
    DepthMillimetres,       // rain depth after t minutes, mm
};

// q in L/s·ha per i in mm/min, as the Chinese publications convert.
inline constexpr double LitresPerSecondHectarePerMillimetrePerMinute = 167;

// The value of q (L/s·ha) at duration t (minutes) in the unit.
double ConvertIntensity(double q, double duration, TIntensityUnit unit);
int UnitDecimals(TIntensityUnit unit);
// The value rounded half up to the unit's decimals, with all of them.
QString FormatInUnit(double value, TIntensityUnit unit);
// "q (L/s·ha)", "i (mm/min)", "i (mm/h)", "H (mm)".
QString UnitLabel(TIntensityUnit unit);
// The command-line code: "q", "i", "ih" or "mm".
QString UnitCode(TIntensityUnit unit);
std::optional<TIntensityUnit> UnitFromCode(QStringView code);
