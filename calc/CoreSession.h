// The core's front door: one catalogue, the user's custom file and the
// selected city, calculated.
//
// A session extracts the embedded catalogue to a private temporary copy,
// opens it with the build's password, loads the custom formula file and
// answers what the lists and the formula box show (provinces, cities, a
// city's formulas). calculate() runs the recalculation for the loaded city
// and hands back one outcome: q and Q, the route taken, the formula used, the
// report, and what the window changes. The user's formulas change only
// through the session's add, modify and delete, which keep the file's rules
// (user ids, hidden catalogue formulas) in one place. The main window,
// ombrolex-calc, the tests and the benchmarks all go through a session;
// nobody else assembles these pieces.
#pragma once

#include "CalculationContext.h"
#include "CalculationType.h"
#include "CatalogueResource.h"
#include "CustomFormulaFile.h"
#include "DesignStormCaption.h"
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
    // Opens the extracted copy (or, for tests and tools, a given file built
    // with the same password), then reloads. Query failures raise
    // OmbrolexError.
    TFormulaDatabase::OpenResult openCatalogue();
    TFormulaDatabase::OpenResult openCatalogueFile(const QString &path);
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

    // The published values beside the computed ones, and the procedure row
    // of an auto-calculation city.
    std::vector<TFormulaDatabase::CheckValue> checkValues(const QString &province, const QString &city);
    std::optional<TFormulaDatabase::AutoCity> autoCity(const QString &province, const QString &city);

    // What the design-storm tools name: the place, and the formula shown for
    // the item (its box text and formula) or the procedure that chooses.
    TDesignStormCaption designStormCaption(const TInputData &numbers, int selectedItem);

    // The user's formulas. Each change is saved before it is taken; a save
    // that fails raises OmbrolexError and changes nothing. The lists and the
    // loaded city show a change after reload() and loadCity().
    const TCustomFormulaLines &customLines() const { return m_customLines; }
    // Whether a value can stand in the custom file (no "|", no line break,
    // no leading double quote, a character its encoding can hold).
    bool isStorable(const QString &value) const { return m_customLines.isStorable(value); }
    // Why a value cannot be stored, in words for the user, or empty.
    QString storingProblem(const QString &value) const { return m_customLines.storingProblem(value); }
    // Stores a new formula of the user's and returns its id.
    QString addFormula(const TCustomFormulaValues &values);
    // Stores the changed version of the formula with the id and returns the
    // id it is stored under: its own for a formula of the user's file, a new
    // user id for a catalogue formula, whose changed version is the user's
    // own and listed after the catalogue's, which stays as it is. With the
    // line the change began from, a line changed on disk since raises
    // TFormulaChangedMeanwhile (see ReplaceCustomFormula).
    QString modifyFormula(const QString &id, const TCustomFormulaValues &values,
                          const std::optional<QString> &startedFrom = std::nullopt);
    // Deletes the user's formula with the id (a catalogue formula the file
    // replaces comes back); a catalogue formula is hidden for good instead,
    // the catalogue itself never changes.
    void deleteFormula(const QString &id);
    // Whether deleting the formula with the id hides a catalogue formula.
    bool deleteHides(const QString &id) const;
    // Reloads when another window or program changed the custom file since
    // it was read; true when it did.
    bool reloadIfCustomFileChanged();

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
