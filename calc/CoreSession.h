// The core's front door: one catalogue, the user's custom file and the
// selected city, calculated.
//
// A session extracts the embedded catalogue to a private temporary copy,
// opens it, loads the custom formula file and answers what the lists and the
// formula box show (provinces, cities, a city's formulas). calculate() runs
// the recalculation for the loaded city and hands back one outcome: q and Q,
// the route taken, the formula used, the report, and what the window changes.
// The main window, ombrolex-calc, the tests and the benchmarks all go through
// a session; nobody else assembles these pieces.
#pragma once

#include "CalculationContext.h"
#include "CalculationType.h"
#include "CatalogueResource.h"
#include "CustomFormulaFile.h"
#include "FormulaDatabase.h"
#include "FormulaList.h"
#include "FormulaNavigator.h"
#include "TemporaryDatabase.h"

#include <QStringList>

class TCoreSession
{
public:
    TCoreSession(const QString &customFormulaPath, TTextWidth textWidth);
    TCoreSession(const TCoreSession &) = delete;
    TCoreSession &operator=(const TCoreSession &) = delete;

    // Copies the embedded catalogue to the temporary copy; raises
    // OmbrolexError when it cannot.
    void extractCatalogue(const QString &resource = CatalogueResourcePath);
    const QString &temporaryCataloguePath() const { return m_temporaryDatabase.path(); }
    // Opens the extracted copy (or, for tests and tools, a given file), then
    // reloads. Query failures raise OmbrolexError.
    TFormulaDatabase::OpenResult openCatalogue(const QByteArray &password);
    TFormulaDatabase::OpenResult openCatalogueFile(const QString &path, const QByteArray &password);
    // Re-reads the catalogue's provinces and the custom file, as after the
    // custom file has changed.
    void reload();
    void closeCatalogue();
    // Deletes the temporary copy; true when it is gone.
    bool removeTemporaryCatalogue();

    const QString &formulaCount() const { return m_database.formulaCount(); }
    const QString &dataUpdateDate() const { return m_database.dataUpdateDate(); }

    QStringList provinceNames() const;
    QStringList cityNames(const QString &province) const;

    struct LoadedCity
    {
        QString province;
        QString city;
        // What the formula box lists: one item per formula, then "临时" for
        // an auto-calculation city.
        QStringList items;
        QString notice;
        TCalculationType calculationType = TCalculationType::Plain;
        // The user's formulas of an auto-calculation city: listed after the
        // catalogue's and before "临时", kept out of the procedure and
        // calculated by themselves when picked.
        int userFormulaCount = 0;
    };
    // Frees the previous city's records and loads the city's.
    const LoadedCity &loadCity(const QString &province, const QString &city);
    const LoadedCity &loadedCity() const { return m_loadedCity; }
    // The records the calculation works on: for an auto-calculation city
    // the catalogue's only.
    const TFormulaList &formulas() const { return m_formulas; }
    // The record behind a formula-box item, or none ("临时", no selection).
    const TFormulaObject *formulaAt(int item) const;
    // Whether the item's formula may be modified and deleted: any formula of
    // an ordinary city, only the user's in an auto-calculation city, whose
    // procedure needs its catalogue formulas as they are.
    bool isMaintainable(int item) const;
    // Whether the user picks the formula: in an ordinary city, and in an
    // auto-calculation city that lists formulas of the user's.
    bool isPickable() const;
    // The return-period list of the loaded city (RepeatYears.h).
    QStringList repeatYears() const;

    // Calculates the loaded city's formulas for the inputs with the
    // formula-box item selected; the inputs' province and city name the
    // autocity row, as the lists' selection does in the window. An error does
    // not escape: the outcome carries it with what had happened before it.
    TCalculationOutcome calculate(const TInputData &numbers, int selectedItem);

    TFormulaDatabase &database() { return m_database; }
    TCustomFormulaLines &customLines() { return m_customLines; }
    const TTextWidth &textWidth() const { return m_textWidth; }

private:
    // Declared first, so it is deleted after the database has closed.
    TTemporaryDatabase m_temporaryDatabase;
    TFormulaDatabase m_database;
    TCustomFormulaLines m_customLines;
    TFormulaNavigator m_navigator;
    QStringList m_catalogueProvinces;
    TTextWidth m_textWidth;
    TFormulaList m_formulas;
    TFormulaList m_userFormulas;
    TFormulaObject m_scratchFormula;
    LoadedCity m_loadedCity;
};

// The report and numbers of one formula by itself at the inputs: interval
// parameters evaluated, composed and calculated as every route ends, without
// testing its condition. The editor's preview and the tools use it; an error
// is in the outcome.
TCalculationOutcome CalculateFormula(const TFormulaObject &formula, const TInputData &numbers,
                                     const TTextWidth &textWidth);
// q in L/s·ha of one formula at P and t, before rounding; raises
// OmbrolexError when the formula does not evaluate there.
double StormIntensity(const TFormulaObject &formula, double period, double duration);
