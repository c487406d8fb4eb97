/*
 * Runs the main window's selection as a cascade: showCatalogue lists the provinces and clicks the
 * first, clickProvince lists that province's cities and clicks the first, and clickCity has the
 * session load the city and calculate its first formula. recalculate reads the five input texts,
 * asks the session to calculate, and keeps the outcome and the report text. Each step emits
 * changed() with the parts it touched, so the window redraws only those. storeFormula,
 * deleteCurrentFormula and refreshIfChanged reload the session and then go through showAgain to
 * select the same place and formula again where they still exist.
 */
#include "StormCalcPresenter.h"

#include "FormulaSource.h"
#include "InputFields.h"
#include "MemoText.h"
#include "OmbrolexError.h"

namespace {

// A row outside the list, including -1 for none, gives an empty string, so province() and city()
// are empty while nothing is selected, and the checks below treat an empty city as no place.
QString RowText(const QStringList &rows, int row)
{
    return row >= 0 && row < rows.size() ? rows.at(row) : QString();
}

} // namespace

TStormCalcPresenter::TStormCalcPresenter(TCoreSession &session, QObject *parent)
    : QObject(parent), m_session(session)
{
    // Each input starts with its field's initial text; InputFields() is indexed in the same order
    // as the five input texts.
    for (size_t i = 0; i < m_inputs.size(); ++i)
        m_inputs[i] = InputFields()[i].initialText;
}

QString TStormCalcPresenter::province() const
{
    return RowText(m_provinces, m_provinceRow);
}

QString TStormCalcPresenter::city() const
{
    return RowText(m_cities, m_cityRow);
}

bool TStormCalcPresenter::canChangeFormula() const
{
    return !city().isEmpty() && m_session.isMaintainable(m_formulaItem);
}

bool TStormCalcPresenter::canPickFormula() const
{
    // With no city selected the box is open to picking; otherwise the session decides.
    return city().isEmpty() || m_session.isPickable();
}

const TFormulaObject *TStormCalcPresenter::currentFormula() const
{
    return city().isEmpty() ? nullptr : m_session.formulaAt(m_formulaItem);
}

void TStormCalcPresenter::showCatalogue()
{
    m_provinces = m_session.provinceNames();
    m_provinceRow = -1;
    emitChanged(Provinces);
    // With no provinces the city list is emptied and clearCity also sets the session to no place.
    if (m_provinces.isEmpty()) {
        m_cities.clear();
        m_cityRow = -1;
        emitChanged(Cities);
        clearCity();
        return;
    }
    clickProvince(0);
}

void TStormCalcPresenter::clickProvince(int row)
{
    if (m_provinces.isEmpty())
        return;
    // A row out of range, including -1, selects the first: row 7 of 3 provinces selects row 0.
    m_provinceRow = row >= 0 && row < m_provinces.size() ? row : 0;
    m_cities = m_session.cityNames(province());
    // The city row stays -1 until clickCity sets it, so a province without cities selects no city.
    m_cityRow = -1;
    emitChanged(Provinces | Cities);
    // A province without cities shows no other place's formula.
    if (m_cities.isEmpty()) {
        clearCity();
        return;
    }
    clickCity(0);
}

void TStormCalcPresenter::clickCity(int row)
{
    if (m_cities.isEmpty())
        return;
    m_cityRow = row >= 0 && row < m_cities.size() ? row : 0;
    loadCity();
}

void TStormCalcPresenter::forgetCityContents()
{
    // Leaves the outcome and the report alone; clearCity clears those as well.
    m_formulaItems.clear();
    m_formulaItem = -1;
    m_notice.clear();
    m_periodFromList = false;
    m_repeatYears.clear();
    m_repeatYearRow = -1;
}

void TStormCalcPresenter::loadCity()
{
    // Selected only at the end: a load that fails leaves no selection.
    forgetCityContents();
    // Inputs is added only when the city's return-period list sets P.
    Parts parts = Cities | Formulas | FormulaItem | Commands;
    try {
        const TCoreSession::LoadedCity &contents = m_session.loadCity(province(), city());
        m_formulaItems = contents.items;
        m_notice = contents.notice;
        if (contents.calculationType == TCalculationType::ConditionsWithPeriodList) {
            m_periodFromList = true;
            m_repeatYears = m_session.repeatYears();
            if (!m_repeatYears.isEmpty()) {
                m_repeatYearRow = 0;
                // P takes the first listed return period, replacing what the user typed.
                m_inputs[0] = m_repeatYears.first();
                parts |= Inputs;
            }
        }
    } catch (const OmbrolexError &) {
        // The window still shows the emptied box and notice before the error goes to the caller.
        emitChanged(parts);
        throw;
    }
    if (!m_formulaItems.isEmpty())
        m_formulaItem = 0;
    emitChanged(parts);
    // A city without items is not calculated.
    if (!m_formulaItems.isEmpty())
        recalculate();
}

void TStormCalcPresenter::clearCity()
{
    // Empty province and city load no place into the session.
    m_session.loadCity(QString(), QString());
    forgetCityContents();
    m_outcome = {};
    m_report.clear();
    m_wrongInput.reset();
    emitChanged(Formulas | FormulaItem | Inputs | Commands | Outcome);
}

void TStormCalcPresenter::pickFormula(int item)
{
    // The item is not checked against the box; only a non-empty box is calculated.
    m_formulaItem = item;
    emitChanged(FormulaItem | Commands);
    if (!m_formulaItems.isEmpty())
        recalculate();
}

void TStormCalcPresenter::pickRepeatYear(int row)
{
    m_repeatYearRow = row;
    // A row outside the list leaves P empty.
    m_inputs[0] = RowText(m_repeatYears, row);
    emitChanged(Inputs);
    recalculate();
}

void TStormCalcPresenter::setInputText(int field, const QString &text)
{
    // field must be 0 to 4: std::array's operator[] does not check it.
    m_inputs[size_t(field)] = text;
}

void TStormCalcPresenter::setInputTexts(const std::array<QString, 5> &texts)
{
    m_inputs = texts;
}

void TStormCalcPresenter::recalculate(bool typing)
{
    m_report.clear();
    m_wrongInput.reset();
    TInputData input;
    // An input that does not read empties the outcome and marks the field, without calling the
    // session.
    if (const auto wrong = ReadInputs(m_inputs, input)) {
        m_wrongInput = *wrong;
        m_outcome = {};
        emitChanged(Outcome);
        return;
    }
    input.Province = province();
    input.City = city();

    m_outcome = m_session.calculate(input, m_formulaItem);
    // The session may rewrite the text of the box's last item and may choose the item itself, so
    // the selection and the item text are taken from the outcome.
    if (m_outcome.lastItemText && !m_formulaItems.isEmpty())
        m_formulaItems.last() = *m_outcome.lastItemText;
    if (m_outcome.selectItem)
        m_formulaItem = *m_outcome.selectItem;
    const Parts parts = FormulaItem | Commands | Outcome;
    if (m_outcome.error) {
        // A user's formula that fails says where it is written.
        const QString message = WithFormulaSource(*m_outcome.error, m_outcome.formula, m_session.customLines());
        if (typing) {
            m_report = QStringLiteral("出错：") + message;
            emitChanged(parts);
            return;
        }
        // The panel may already show the new formula; the report stays empty.
        emitChanged(parts);
        throw OmbrolexError(message);
    }
    // MemoText::of shortens lines longer than MaxLineLength before they reach the report box.
    m_report = MemoText::of(m_outcome.report);
    emitChanged(parts);
}

TLastData TStormCalcPresenter::selection() const
{
    TLastData data;
    data.province = province();
    data.city = city();
    data.formulaIndex = m_formulaItem;
    for (size_t i = 0; i < m_inputs.size(); ++i)
        data.inputs[i] = m_inputs[i];
    return data;
}

bool TStormCalcPresenter::restore(const TLastData &saved)
{
    for (size_t i = 0; i < m_inputs.size(); ++i) {
        const QString &value = saved.inputs[i];
        // A blank saved input keeps the text already there.
        if (value.trimmed().isEmpty())
            continue;
        m_inputs[i] = value;
        if (i == 0)
            m_repeatYearRow = m_repeatYears.indexOf(value);
    }
    emitChanged(Inputs);
    recalculate();

    // A saved place that is not listed while the custom file is off may be
    // one of the user's own formulas: it is kept for the next start.
    const bool customFileOff = !m_session.customLines().loadError().isEmpty();
    // true when the fallback may be kept: the user's file was read, or nothing was saved for that
    // place.
    auto fellBack = [&](const QString &savedText) { return !customFileOff || savedText.trimmed().isEmpty(); };

    // With no saved province the current row stays, so the selection goes on from there.
    if (!saved.province.trimmed().isEmpty())
        m_provinceRow = m_provinces.indexOf(saved.province);
    if (m_provinceRow < 0) {
        clickProvince(0);
        return fellBack(saved.province);
    }
    // This also lists the province's cities and clicks the first, which loadCity calculates; the
    // saved city is then looked up in that new list.
    clickProvince(m_provinceRow);

    if (!saved.city.trimmed().isEmpty())
        m_cityRow = m_cities.indexOf(saved.city);
    if (m_cityRow < 0) {
        clickCity(0);
        return fellBack(saved.city);
    }
    clickCity(m_cityRow);

    // A saved number that is no item of the box selects the first formula.
    int formula = saved.formulaIndex;
    // Saved item 5 with three items selects item 0.
    if (formula < 0 || formula >= m_formulaItems.size())
        formula = 0;
    m_formulaItem = formula;
    emitChanged(FormulaItem | Commands);
    recalculate();
    return true;
}

bool TStormCalcPresenter::selectProvince(const QString &name)
{
    const int row = m_provinces.indexOf(name);
    if (row < 0)
        return false;
    clickProvince(row);
    return true;
}

bool TStormCalcPresenter::selectCity(const QString &name)
{
    const int row = m_cities.indexOf(name);
    if (row < 0)
        return false;
    clickCity(row);
    return true;
}

QString TStormCalcPresenter::storeFormula(const QString &modifiedId, const TCustomFormulaValues &values,
                                         const std::optional<QString> &startedFrom)
{
    // An empty id adds a new formula; otherwise the formula with that id is replaced. A failure
    // here throws before the presenter changes.
    const QString id = modifiedId.isEmpty() ? m_session.addFormula(values)
                                            : m_session.modifyFormula(modifiedId, values, startedFrom);
    // The session is reloaded so the lists show the stored record.
    m_session.reload();
    // Stored: the user may have agreed to keep a formula that does not
    // calculate here, and a failure now must not read as a failed save.
    try {
        showAgain(values.province, values.city, id, 0);
    } catch (const OmbrolexError &error) {
        m_report = QStringLiteral("出错：") + error.message();
        emitChanged(Outcome);
    }
    return id;
}

void TStormCalcPresenter::deleteCurrentFormula()
{
    const TFormulaObject *formula = currentFormula();
    if (!formula || !canChangeFormula())
        return;
    // The id is taken before the session deletes the formula.
    const QString id = formula->id;
    m_session.deleteFormula(id);
    m_session.reload();
    // The item now at the deleted one's place, or the last.
    showAgain(province(), city(), QString(), m_formulaItem);
}

bool TStormCalcPresenter::refreshIfChanged()
{
    // Nothing changes when the user's file is unchanged.
    if (!m_session.reloadIfCustomFileChanged())
        return false;
    const TFormulaObject *formula = currentFormula();
    showAgain(province(), city(), formula ? formula->id : QString(), m_formulaItem);
    return true;
}

// The typed inputs are copied first because loadCity may put the first listed return period into
// P.
void TStormCalcPresenter::showAgain(const QString &place, const QString &placeCity, const QString &id, int item)
{
    // The province and city shown again where they are still listed, else
    // the first; the formula with the id, else the item at the same place;
    // the user's inputs stay, though loading a city may set P from its list.
    const QString shownProvince = place;
    const QString shownCity = placeCity;
    const std::array<QString, 5> typed = m_inputs;
    m_provinces = m_session.provinceNames();
    m_provinceRow = -1;
    emitChanged(Provinces);
    if (m_provinces.isEmpty()) {
        showCatalogue();
        return;
    }
    // A province no longer listed falls back to the first province and its first city, with inputs
    // and formula left as loading made them.
    if (!selectProvince(shownProvince)) {
        clickProvince(0);
        return;
    }
    // selectCity failing leaves the first city, which clickProvince has already loaded and
    // calculated.
    if (!selectCity(shownCity))
        return;
    // The typed inputs come back only if the typed P is listed; otherwise P stays the first listed
    // period, and the other four texts were never changed.
    if (m_periodFromList) {
        const int period = m_repeatYears.indexOf(typed[0]);
        if (period >= 0) {
            m_repeatYearRow = period;
            m_inputs = typed;
            emitChanged(Inputs);
        }
    } else if (m_inputs != typed) {
        m_inputs = typed;
        emitChanged(Inputs);
    }
    // A city calculated by its procedure selects its own item, except the
    // user's formula asked for by its id.
    int wanted = -1;
    // Every item is checked against the id; the last match wins.
    for (int i = 0; !id.isEmpty() && i < m_formulaItems.size(); ++i) {
        const TFormulaObject *formula = m_session.formulaAt(i);
        if (formula && formula->id == id)
            wanted = i;
    }
    // Only a Plain city keeps the item position: item 4 with three items picks item 2. Item 0 is
    // left as loadCity selected it.
    if (wanted < 0 && m_session.loadedCity().calculationType == TCalculationType::Plain && item > 0
        && !m_formulaItems.isEmpty())
        wanted = qMin(item, int(m_formulaItems.size()) - 1);
    // Either path calculates again, so the outcome uses the typed inputs put back above.
    if (wanted >= 0)
        pickFormula(wanted);
    else
        recalculate();
}
