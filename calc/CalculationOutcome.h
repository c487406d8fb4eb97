// What one calculation hands back: the numbers, the route it took, the
// formula it used and the report, and what the window must change to show
// them. The window, the headless tool, the tests and the design-storm tools
// read the same value.
#pragma once

#include "FormulaComposer.h"
#include "FormulaObject.h"

#include <QString>

#include <optional>

// Which way the procedures reached q.
enum class TCalculationRoute {
    // Nothing was calculated (no formula selected, or an error first).
    None,
    // The selected formula of an ordinary city.
    Plain,
    // A formula chosen by its conditions on P and t.
    Conditions,
    // A formula chosen by its conditions whose parameters are expressions
    // in P and t.
    IntervalParameters,
    // A formula built between the neighbouring return periods' formulas.
    Interpolation,
    // A formula built on the line through the two nearest return periods.
    Extrapolation,
    // The tabulated intensity.
    TableHit,
    // No tabulated intensity; the city's formulas answered instead.
    TableFallback,
    // No formula applies to P and t.
    NoFormula,
};

struct TCalculationNumbers
{
    // As calculated, before any rounding.
    double q = 0;
    double flow = 0;
    // As the report prints them: q to three decimals, Q from that q to two.
    double reportedQ = 0;
    double reportedFlow = 0;
};

struct TCalculationOutcome
{
    // The report to show; empty when there is nothing to show.
    QString report;
    // Set when the calculation reached q.
    std::optional<TCalculationNumbers> numbers;
    TCalculationRoute route = TCalculationRoute::None;
    // The formula that gave q, as composed (a copy: derived formulas live in
    // a work record that the next calculation overwrites). None for a
    // tabulated value.
    std::optional<TFormulaObject> formula;
    // Why the calculation stopped, when it failed; what is above still
    // holds what had happened before (a composed formula, a selected item).
    std::optional<QString> error;

    // The formula-box item to select, if the calculation selects one.
    std::optional<int> selectItem;
    // The new text of the formula box's last item, if it is renamed.
    std::optional<QString> lastItemText;
    // The caption of the panel's message state; none leaves the panel in the
    // formula state.
    std::optional<QString> panelMessage;
    // The pieces of the last composition, for the formula panel; none keeps
    // what the panel shows.
    std::optional<TComposedFormula> composed;
};
