// The form code Formula_Type: bit fields for the quantity (q or i), the unit
// of the result, the style of the formula and its logarithm. The composer,
// the report and the table lookup read it; the editor builds it as unit value
// + style value + logarithm value (for example 17 + 256 + 4096 = 4369).
#pragma once

namespace FormulaType {

constexpr int QuantityQ = 0x0001;
constexpr int QuantityI = 0x0002;
constexpr int UnitLitresPerSecondHectare = 0x0010;
constexpr int UnitMillimetresPerMinute = 0x0020;
constexpr int UnitMillimetresPerHour = 0x0030; // both unit bits
constexpr int StyleOne = 0x0100;
constexpr int StyleTwo = 0x0200;
constexpr int LogarithmLg = 0x1000;
constexpr int LogarithmLn = 0x2000;

// A value in the unit the code names, converted to q in L/s·ha.
// mm/min ÷ 0.006, mm/h ÷ 0.006 ÷ 60; L/s·ha and no unit bit stay as they are.
double ToLitresPerSecondHectare(double value, int code);

} // namespace FormulaType
