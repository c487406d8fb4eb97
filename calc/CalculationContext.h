// What the calculation procedures share, and what they hand back.
//
// The engine runs in this order: Recalculate (Recalculation.h) asks the
// catalogue whether the city is an auto-calculation city and dispatches to
// the plain calculation or to a procedure (conditions, interpolation, table
// lookup). The procedures choose or derive the formula (CurrentFormula),
// ComposeFormula builds its display and expression, CalculateByFormula and
// WriteResultReport evaluate it and write CalcReport.
//
// The engine never touches a widget. What a calculation found and what it
// does to the window is collected in the context's Outcome
// (CalculationOutcome.h); the core session hands it out, and the main window
// and the headless tool apply the same outcome.
//
// The formula box lists the records of FormulaList in order; an
// auto-calculation city has one more, last item (index FormulaList.count())
// that refers to no record and that the procedures rename.
#pragma once

#include "CalculationOutcome.h"
#include "ReportTexts.h"
#include "FormulaDatabase.h"
#include "FormulaList.h"
#include "FormulaObject.h"

#include <QString>

#include <functional>
#include <optional>

// Width in pixels of a text in the report's font; the window passes its font
// metrics, tests a deterministic measure.
using TTextWidth = std::function<int(const QString &)>;

struct TCalculationContext
{
    TCalculationContext(TFormulaList &formulaList, TFormulaObject &scratchFormula, TTextWidth textWidth,
                        TFormulaDatabase *database = nullptr)
        : FormulaList(formulaList), ScratchFormula(scratchFormula), Database(database),
          TextWidth(std::move(textWidth))
    {
    }

    TFormulaList &FormulaList;
    // The work record of derived formulas; never in FormulaList.
    TFormulaObject &ScratchFormula;
    // The formula shown and calculated: a record of FormulaList, the scratch
    // record, or none. It stays set after the calculation.
    TFormulaObject *CurrentFormula = nullptr;
    // The formula as written when CurrentFormula holds its parameters
    // evaluated at this P and t; none otherwise.
    const TFormulaObject *WrittenFormula = nullptr;
    TInputData InputData;
    // Lines end with CR LF.
    QString CalcReport;
    TFormulaDatabase *Database = nullptr;
    TTextWidth TextWidth;
    // Filled while the procedures run; after an error it still holds what
    // had happened before it (a composed formula, a selected item).
    TCalculationOutcome Outcome;
};

