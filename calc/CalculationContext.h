// What the calculation procedures share, and what they hand back.
//
// The engine runs in this order: Recalculate (Recalculation.h) asks the
// catalogue whether the city is an auto-calculation city and dispatches to
// the plain calculation or to a procedure (conditions, interpolation, table
// lookup). The procedures choose or derive the formula (CurrentFormula),
// ComposeFormula builds its display and expression, CalculateByFormula and
// WriteResultReport evaluate it and write CalcReport.
//
// The engine never touches a widget. What a calculation does to the window
// (which formula-box item to select, the new text of the box's last item,
// the formula panel's message caption, the composed panel pieces) is
// collected in TCalculationOutcome; the main window and a headless tool apply
// the same outcome.
//
// The formula box lists the records of FormulaList in order; an
// auto-calculation city has one more, last item (index FormulaList.count())
// that refers to no record and that the procedures rename.
#pragma once

#include "calc/FormulaComposer.h"
#include "data/FormulaDatabase.h"
#include "data/FormulaList.h"
#include "data/FormulaObject.h"

#include <QString>

#include <functional>
#include <optional>

// Width in pixels of a text in the report's font; the window passes its font
// metrics, tests a deterministic measure.
using TTextWidth = std::function<int(const QString &)>;

struct TCalculationOutcome
{
    // The report to show; empty when there is nothing to show.
    QString report;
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
    TInputData InputData;
    // Lines end with CR LF.
    QString CalcReport;
    TFormulaDatabase *Database = nullptr;
    TTextWidth TextWidth;
    // Filled while the procedures run; after an error it still holds what
    // had happened before it (a composed formula, a selected item).
    TCalculationOutcome Outcome;
};

inline const QString ReportLineEnd = QStringLiteral("\r\n");
inline const QString NoMatchingFormulaText = QStringLiteral("没有对应的公式");
