// Recalculate: the single entry point of a calculation, without the window.
//
// The window reads the five input boxes (each with ReadInputValue) and the
// selected province and city into InputData, then calls Recalculate with the
// selected formula-box item. Recalculate asks the catalogue for the city's
// auto-calculation row and dispatches: no row, the plain calculation of the
// selected formula; calc_type 1 interpolation; 2 and 4 conditions; 3 table
// lookup; any other type nothing. The returned outcome says what to show.
// Errors are not caught: they leave Recalculate as OmbrolexError, and
// context.Outcome then holds what had happened up to the failure.
#pragma once

#include "calc/CalculationContext.h"

#include <QString>
#include <QStringView>

#include <optional>

TCalculationOutcome Recalculate(TCalculationContext &context, int selectedItem);

// The value of an input box's text by the standard conversion, or none.
std::optional<double> ReadInputValue(QStringView text);
// The balloon text of a wrong input, e.g. "出错：[汇水面积F]数值有误，请检查！".
QString InputErrorText(const QString &label);
