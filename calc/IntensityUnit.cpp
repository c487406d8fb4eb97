/*
 * Converts q to the table units and names them. ConvertIntensity derives i in mm/min from q by the
 * chosen conversion and scales it to mm/h or to depth. FormatInUnit rounds the result to the
 * unit's decimals. The label and code functions map each unit to its header text and command-line
 * code, and UnitFromCode reverses the code mapping.
 */
#include "IntensityUnit.h"

#include "FormulaType.h"
#include "NumberFormat.h"

#include <cmath>

TIntensityConversion ConversionOfFormula(int formulaType)
{
    // Any code with the mm/min bit set counts as an i formula; mm/h codes are included, since they
    // set that bit too.
    return formulaType & FormulaType::UnitMillimetresPerMinute ? TIntensityConversion::FromIFormula
                                                                : TIntensityConversion::QuotientBy167;
}

QString ConversionText(TIntensityConversion conversion)
{
    return conversion == TIntensityConversion::FromIFormula ? QStringLiteral("i = 0.006·q（公式以i给出）")
                                                            : QStringLiteral("i = q/167");
}

double ConvertIntensity(double q, double duration, TIntensityUnit unit, TIntensityConversion conversion)
{
    // For q = 307.7, the quotient gives 1.843 mm/min and the product gives 1.846, both at three
    // decimals.
    const double perMinute = conversion == TIntensityConversion::FromIFormula
                                 ? q * 0.006
                                 : q / LitresPerSecondHectarePerMillimetrePerMinute;
    switch (unit) {
    case TIntensityUnit::LitresPerSecondHectare:
        return q;
    case TIntensityUnit::MillimetresPerMinute:
        return perMinute;
    case TIntensityUnit::MillimetresPerHour:
        return perMinute * 60;
    case TIntensityUnit::DepthMillimetres:
        // Depth is mm/min times the duration in minutes: 1.846 × 10 = 18.46 mm.
        return perMinute * duration;
    }
    return q;
}

int UnitDecimals(TIntensityUnit unit)
{
    // Two decimals for mm/h, three for every other unit.
    return unit == TIntensityUnit::MillimetresPerHour ? 2 : 3;
}

QString FormatInUnit(double value, TIntensityUnit unit)
{
    const int decimals = UnitDecimals(unit);
    // RoundHalfUp cuts a negative value toward zero; round its magnitude.
    const double rounded = std::copysign(RoundHalfUp(decimals, std::fabs(value)), value);
    return QString::number(rounded, 'f', decimals);
}

QString UnitLabel(TIntensityUnit unit)
{
    switch (unit) {
    case TIntensityUnit::LitresPerSecondHectare:
        return QStringLiteral("q (L/s·ha)");
    case TIntensityUnit::MillimetresPerMinute:
        return QStringLiteral("i (mm/min)");
    case TIntensityUnit::MillimetresPerHour:
        return QStringLiteral("i (mm/h)");
    case TIntensityUnit::DepthMillimetres:
        return QStringLiteral("H (mm)");
    }
    return {};
}

QString UnitCode(TIntensityUnit unit)
{
    switch (unit) {
    case TIntensityUnit::LitresPerSecondHectare:
        return QStringLiteral("q");
    case TIntensityUnit::MillimetresPerMinute:
        return QStringLiteral("i");
    case TIntensityUnit::MillimetresPerHour:
        return QStringLiteral("ih");
    case TIntensityUnit::DepthMillimetres:
        return QStringLiteral("mm");
    }
    return {};
}

std::optional<TIntensityUnit> UnitFromCode(QStringView code)
{
    for (const TIntensityUnit unit : {TIntensityUnit::LitresPerSecondHectare, TIntensityUnit::MillimetresPerMinute,
                                      TIntensityUnit::MillimetresPerHour, TIntensityUnit::DepthMillimetres}) {
        // An exact, case-sensitive match against each unit's code; an unknown code gives none.
        if (code == UnitCode(unit))
            return unit;
    }
    return std::nullopt;
}
