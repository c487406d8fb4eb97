// The shipped catalogue, calculated through the core session as the program
// does it.
//
// ShippedCatalogue opens a session on the catalogue embedded in the program
// (resource ":/STORM") with the build's password, as the main window does at
// start-up; the user's custom file is absent. A CityCalculation loads one
// city-list entry as a click on it does and calculates as the window does,
// with the selected item 0 (the item a city load selects); one city is
// loaded at a time. FormulaAlone calculates one record by itself.
#pragma once

#include "CoreSession.h"
#include "IntensityAt.h"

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

    TCoreSession &session() { return m_session; }
    // Every (province, city) pair of the province and city lists.
    std::vector<std::pair<QString, QString>> cities();

private:
    QTemporaryDir m_programFolder;
    TCoreSession m_session;
};

class CityCalculation
{
public:
    CityCalculation(ShippedCatalogue &catalogue, const QString &province, const QString &city);
    CityCalculation(const CityCalculation &) = delete;
    CityCalculation &operator=(const CityCalculation &) = delete;

    const TFormulaList &formulas() const { return m_session.formulas(); }
    // The window's Recalculate for P and t, the other inputs at their
    // initial values.
    TCalculationOutcome recalculate(double period, double duration);
    // q of the entry for P and t, as recalculate() calculates it.
    TIntensityAt intensityAt();

private:
    TCoreSession &m_session;
    QString m_province;
    QString m_city;
};

// The outcome of the record calculated by itself. Every zone entry of the
// catalogue has an autocity row, so Recalculate never takes the plain route
// for its records, and 深圳's table answers before any formula. This does
// what the program does once it has picked a formula: it tests the record's
// condition, evaluates interval parameters, composes, calculates and
// reports. None when the condition does not admit (P, t).
std::optional<TCalculationOutcome> FormulaAlone(const TFormulaObject &record, double period, double duration);
