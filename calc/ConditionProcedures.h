// Formula selection by conditions (calculation types 2 and 4) and the
// evaluation of interval variables.
//
// MatchFormulaConditions walks FormulaList in order and takes the first
// formula whose condition items ("P≤10|T>5", split at "|") all hold for the
// inputs; an empty condition holds always. When the chosen formula's
// parameters are expressions in P and t, EvaluateIntervalVariables copies it
// into ScratchFormula and replaces each parameter by its value, writing the
// "区间变量计算：" block. The interpolation and table-lookup procedures use the
// matcher too.
#pragma once

#include "CalculationContext.h"

#include <QString>

// Sets CurrentFormula to the first matching formula (ScratchFormula when its
// interval variables were evaluated) or to none; selects the match.
void MatchFormulaConditions(TCalculationContext &context);
void EvaluateIntervalVariables(TCalculationContext &context);
// The parameter text's value in the five-decimals format; also appended to
// CalcReport with CR LF.
QString EvaluateParameterExpression(TCalculationContext &context, const QString &parameter);
// A parameter's value at P and t: a number, or an expression in P and t
// ("12.8*P^0.231"); raises the evaluator's OmbrolexError when it does not read.
double EvaluateParameterAt(const QString &parameter, double period, double duration);
// Why a parameter the user typed does not read (the evaluator's message), or
// empty when it is a number or an expression in P and t.
QString ParameterProblem(const QString &parameter);
void CalculateByConditions(TCalculationContext &context);
// Whether every item of the formula's condition holds for P and t (an empty
// condition always holds).
bool ConditionAdmits(const TFormulaObject &formula, double period, double duration);

// The result without a formula: the box's last item renamed to
// "没有对应的公式" and selected, the panel in the message state, no report.
void ShowNoMatchingFormula(TCalculationContext &context);
