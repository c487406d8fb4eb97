// The trial line under the editor's formula template: what the formula being
// typed gives for the main window's current P and t.
//
// The record is calculated the way the main window calculates a formula
// (CalculateFormula of the core session), so the line shows exactly the q,
// or the i and its q, that the window will show once the formula is stored;
// when it does not evaluate, the line carries the evaluator's own message.
#pragma once

#include "FormulaObject.h"

#include <QString>

#include <optional>

// The inputs are the window's five numbers, or none when its P or t is not a
// number. The record's parameters may still be blank while the user types.
QString FormulaTrialText(const TFormulaObject &formula, const std::optional<TInputData> &inputs);
