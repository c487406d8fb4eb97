/*
 * Turns floating-point faults into OmbrolexError: Checked screens a finished result for NaN or
 * infinity, and Divide screens the divisor before dividing.
 */
#include "ArithmeticFault.h"

#include "OmbrolexError.h"

#include <cmath>

namespace ArithmeticFault {

void RaiseDivisionByZero()
{
    throw OmbrolexError(DivisionByZeroMessage);
}

void RaiseInvalidOperation()
{
    throw OmbrolexError(InvalidOperationMessage);
}

void RaiseOverflow()
{
    throw OmbrolexError(OverflowMessage);
}

double Checked(double value)
{
    if (std::isnan(value))
        RaiseInvalidOperation();
    if (std::isinf(value))
        RaiseOverflow();
    return value;
}

double Divide(double left, double right)
{
    if (right == 0) {
        // 0 ÷ 0 and NaN ÷ 0 are invalid operations; any other x ÷ 0, such as 5 ÷ 0, is a division
        // by zero.
        if (left == 0 || std::isnan(left))
            RaiseInvalidOperation();
        RaiseDivisionByZero();
    }
    return Checked(left / right);
}

} // namespace ArithmeticFault
