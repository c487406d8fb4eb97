// What the main window shows and decides, without widgets.
//
// The presenter holds the selection (province, city, formula-box item, and
// the return-period list that stands for P in some cities), the five input
// texts, which commands apply, and the last calculation with the text the
// report shows. The window binds its widgets to it: a user's action becomes
// one call here, and changed() says which parts the window must show again.
// Everything it shows comes from the core session, and the user's formulas
// change only through it (storeFormula, deleteCurrentFormula), after which it
// shows the stored formula, or what is left, never a place nobody selected.
//
// Calculation errors follow the window's rule: while the user types, the
// report says what failed and nothing is raised; otherwise the error is
// raised as OmbrolexError after the state is shown, so the caller's handler
// shows it in a box.
#pragma once

#include "CoreSession.h"
#include "LastData.h"

#include <QObject>

#include <array>
#include <optional>

class TStormCalcPresenter : public QObject
{
    Q_OBJECT

public:
    enum Part {
        Provinces = 0x01,   // the province list and its selected row
        Cities = 0x02,      // the city list and its selected row
        Formulas = 0x04,    // the formula box's items, the notice, the return-period list
        FormulaItem = 0x08, // the selected item and the last item's text
        Inputs = 0x10,      // the five input texts and the selected return period
        Commands = 0x20,    // modify, delete and picking a formula
        Outcome = 0x40,     // the formula panel, the report, the input at fault
    };
    Q_DECLARE_FLAGS(Parts, Part)

    explicit TStormCalcPresenter(TCoreSession &session, QObject *parent = nullptr);

    const QStringList &provinces() const { return m_provinces; }
    int provinceRow() const { return m_provinceRow; }
    QString province() const;
    const QStringList &cities() const { return m_cities; }
    int cityRow() const { return m_cityRow; }
    QString city() const;
    const QStringList &formulaItems() const { return m_formulaItems; }
    int formulaItem() const { return m_formulaItem; }
    const QString &notice() const { return m_notice; }
    // Whether P is picked from the city's return-period list, the list, and
    // the row picked (-1 for none).
    bool periodFromList() const { return m_periodFromList; }
    const QStringList &repeatYears() const { return m_repeatYears; }
    int repeatYearRow() const { return m_repeatYearRow; }
    const std::array<QString, 5> &inputTexts() const { return m_inputs; }

    // The formula shown may be modified and deleted.
    bool canChangeFormula() const;
    // The user picks the formula from the box.
    bool canPickFormula() const;
    // The record of the selected item, or none.
    const TFormulaObject *currentFormula() const;

    // What the last calculation gave; empty after an input that does not read.
    const TCalculationOutcome &outcome() const { return m_outcome; }
    // The text of the report box.
    const QString &report() const { return m_report; }
    // The input whose text did not read at the last calculation (an index
    // into InputFields()), or none.
    std::optional<int> wrongInput() const { return m_wrongInput; }

    // Lists the provinces again (after the catalogue was opened) and clicks
    // the first.
    void showCatalogue();
    // A click on a row; -1 (no row) clicks the first.
    void clickProvince(int row);
    void clickCity(int row);
    void pickFormula(int item);
    void pickRepeatYear(int row);
    // Takes the formula box's item without calculating.
    void setFormulaItem(int item) { m_formulaItem = item; }
    // Takes a box's text without calculating.
    void setInputText(int field, const QString &text);
    void setInputTexts(const std::array<QString, 5> &texts);
    // Reads the inputs and calculates the selected formula or procedure.
    // typing: a value on its way to the one meant, whose failure the report
    // shows instead of an error.
    void recalculate(bool typing = false);

    // The selection and inputs, as the settings file keeps them.
    TLastData selection() const;
    // Puts a saved selection and inputs on screen (a name no longer listed
    // falls back to the first row); true when all of it was restored, false
    // when a place the user's file would list is missing while that file is
    // off, so the saved state is kept for the next start.
    bool restore(const TLastData &saved);

    // Stores a new formula (modifiedId empty) or the changed version of the
    // formula with the id, then shows it selected and calculated under its
    // place with the inputs kept. Returns its id. A failed save raises and
    // changes nothing; a formula that was stored but does not calculate at
    // the inputs shown says so in the report, since the save worked.
    // startedFrom: see TCoreSession::modifyFormula.
    QString storeFormula(const QString &modifiedId, const TCustomFormulaValues &values,
                         const std::optional<QString> &startedFrom = std::nullopt);
    // Deletes (or for a catalogue formula hides) the formula shown, then
    // shows what is selected now, or nothing.
    void deleteCurrentFormula();
    // Shows the lists again when another window or program changed the
    // user's formulas since they were read; true when it did.
    bool refreshIfChanged();

Q_SIGNALS:
    void changed(TStormCalcPresenter::Parts parts);

private:
    void loadCity();
    void clearCity();
    // The formula box, notice and return-period list of no city.
    void forgetCityContents();
    // Selects a row by its text; false when it is not listed.
    bool selectProvince(const QString &name);
    bool selectCity(const QString &name);
    void showAgain(const QString &province, const QString &city, const QString &id, int item);
    void emitChanged(Parts parts) { Q_EMIT changed(parts); }

    TCoreSession &m_session;
    QStringList m_provinces;
    int m_provinceRow = -1;
    QStringList m_cities;
    int m_cityRow = -1;
    QStringList m_formulaItems;
    int m_formulaItem = -1;
    QString m_notice;
    bool m_periodFromList = false;
    QStringList m_repeatYears;
    int m_repeatYearRow = -1;
    std::array<QString, 5> m_inputs;
    TCalculationOutcome m_outcome;
    QString m_report;
    std::optional<int> m_wrongInput;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TStormCalcPresenter::Parts)
