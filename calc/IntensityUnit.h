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

// How i comes from q. A q formula's i is q/167, as published tables give it;
// a formula published as i was turned into q by q = i/0.006, so its own i is
// q·0.006: q/167 would be 0.2 % off the formula (1.843 for 1.846).
enum class TIntensityConversion {
    QuotientBy167,
    FromIFormula,
};
// The conversion for a formula of the form code Formula_Type.
TIntensityConversion ConversionOfFormula(int formulaType);
// "i = q/167" or "i = 0.006·q（公式以i给出）", for a table's header.
QString ConversionText(TIntensityConversion conversion);

// The value of q (L/s·ha) at duration t (minutes) in the unit.
double ConvertIntensity(double q, double duration, TIntensityUnit unit,
                        TIntensityConversion conversion = TIntensityConversion::QuotientBy167);
int UnitDecimals(TIntensityUnit unit);
// The value rounded half up to the unit's decimals, with all of them.
QString FormatInUnit(double value, TIntensityUnit unit);
// "q (L/s·ha)", "i (mm/min)", "i (mm/h)", "H (mm)".
QString UnitLabel(TIntensityUnit unit);
// The command-line code: "q", "i", "ih" or "mm".
QString UnitCode(TIntensityUnit unit);
std::optional<TIntensityUnit> UnitFromCode(QStringView code);
