// The shipped catalogue, calculated with the way the program does it.
//
// ShippedCatalogue extracts the catalogue embedded in the program (resource
// ":/STORM") to a temporary copy and opens it with the build's password, as
// the main window does at start-up; the user's custom file is absent. A
// CityCalculation loads one city-list entry as a click on it does and runs
// Recalculate as the window does, with the selected item 0 (the item a city
// load selects). FormulaAloneReport calculates one record by itself. Both
// hand back the report; ReportedQ reads q from the line the user sees.
#pragma once

#include "calc/CalculationContext.h"
#include "data/CustomFormulaFile.h"
#include "data/FormulaDatabase.h"
#include "data/FormulaList.h"
#include "data/FormulaNavigator.h"
#include "data/TemporaryDatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

class ShippedCatalogue
{
public:
    // Raises OmbrolexError when the copy cannot be made or opened.
    ShippedCatalogue();

    TFormulaDatabase &database() { return m_database; }
    const TFormulaNavigator &navigator() const { return m_navigator; }
    // Every (province, city) pair of the province and city lists.
    std::vector<std::pair<QString, QString>> cities();

private:
    TTemporaryDatabase m_copy;
    TFormulaDatabase m_database;
    QTemporaryDir m_programFolder;
    TCustomFormulaLines m_customLines;
    TFormulaNavigator m_navigator;
};

class CityCalculation
{
public:
    CityCalculation(ShippedCatalogue &catalogue, const QString &province, const QString &city);
    CityCalculation(const CityCalculation &) = delete;
    CityCalculation &operator=(const CityCalculation &) = delete;

    const TFormulaList &formulas() const { return m_formulas; }
    // The window's Recalculate for P and t, the other inputs at their
    // initial values.
    TCalculationOutcome recalculate(double period, double duration);
    // The context recalculate runs, with the entry loaded.
    TCalculationContext &context() { return m_context; }

private:
    TFormulaList m_formulas;
    TFormulaObject m_scratch;
    TCalculationContext m_context;
};

// The report of the record calculated by itself. Every zone entry of the
// catalogue has an autocity row, so Recalculate never takes the plain route
// for its records, and 深圳's table answers before any formula. The condition
// procedure run on a list holding only this record does what the program does
// once it has picked a formula: it tests the record's condition, evaluates
// interval parameters, composes, calculates and reports; for a record with
// plain coefficients that is the plain route itself. Empty when the condition
// does not admit (P, t).
QString FormulaAloneReport(const TFormulaObject &record, double period, double duration);

// q of the report's "暴雨强度q = …(L/S.ha)" line; none without that line.
std::optional<double> ReportedQ(const QString &report);
