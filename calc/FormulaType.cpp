/*
 * Turns an intensity in the unit that a form code's unit bits name into L/s·ha.
 */
#include "FormulaType.h"

#include "ArithmeticFault.h"

namespace FormulaType {

double ToLitresPerSecondHectare(double value, int code)
{
    // Tested before mm/min, since mm/h holds the mm/min bit too: 3.6 mm/h gives 3.6 ÷ 0.006 ÷ 60 =
    // 10.
    if ((code & UnitMillimetresPerHour) == UnitMillimetresPerHour)
        return ArithmeticFault::Checked(value / 0.006 / 60);
    if (code & UnitMillimetresPerMinute)
        return ArithmeticFault::Checked(value / 0.006);
    return value;
}

} // namespace FormulaType
