// Floating-point faults as errors. A result that would be infinite or not a
// number is never handed on: the operation raises an OmbrolexError carrying
// the fault's own message instead, so every caller sees one kind of failure.
#pragma once

#include <QString>

namespace ArithmeticFault {

inline const QString DivisionByZeroMessage = QStringLiteral("Floating point division by zero");
inline const QString InvalidOperationMessage = QStringLiteral("Invalid floating point operation");
inline const QString OverflowMessage = QStringLiteral("Floating point overflow");

[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseInvalidOperation();
[[noreturn]] void RaiseOverflow();

// The value when finite; an infinity raises the overflow, a NaN the invalid
// operation.
double Checked(double value);
// left ÷ right: 0 ÷ 0 is an invalid operation, x ÷ 0 a division by zero.
double Divide(double left, double right);

} // namespace ArithmeticFault
