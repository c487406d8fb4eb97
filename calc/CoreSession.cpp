/*
 * Implements the session that ties the catalogue database, the custom formula lines and the
 * navigator to the loaded city and its calculations. Opening a catalogue reloads the provinces and
 * custom formulas. loadCity fills m_formulas; for a non-plain city it moves the user's trailing
 * formulas into m_userFormulas, so box items number the catalogue's records first and the user's
 * after them. calculate() builds its context on one list or the other, chosen by the selected
 * item, and shifts the outcome's item back into box numbering. Each step runs through Guarded;
 * CalculateFormula and StormIntensity calculate one formula alone on a throwaway context.
 */
#include "CoreSession.h"

#include "ConditionProcedures.h"
#include "FormulaReport.h"
#include "Recalculation.h"
#include "RepeatYears.h"
#include "OmbrolexError.h"

#include <OmbrolexBuildConfig.h>

namespace {

// Runs a calculation step, turning an error into the outcome's.
template<typename Step>
TCalculationOutcome Guarded(TCalculationContext &context, Step step)
{
    // The step writes into context.Outcome as it goes, so on an error what it set before the throw
    // stays and only error is added; the outcome is moved out, so a context serves one Guarded
    // call.
    try {
        step();
    } catch (const OmbrolexError &error) {
        context.Outcome.error = error.message();
    }
    return std::move(context.Outcome);
}

} // namespace

// m_navigator takes references to m_database and m_customLines, which the header declares before
// it and so are constructed first.
TCoreSession::TCoreSession(const QString &customFormulaPath, TTextWidth textWidth)
    : m_customLines(customFormulaPath)
    , m_navigator(m_database, m_customLines)
    , m_textWidth(std::move(textWidth))
{
}

void TCoreSession::extractCatalogue(const QString &resource)
{
    m_temporaryDatabase.extract(resource);
}

TFormulaDatabase::OpenResult TCoreSession::openCatalogue()
{
    return openCatalogueFile(m_temporaryDatabase.path());
}

TFormulaDatabase::OpenResult TCoreSession::openCatalogueFile(const QString &path)
{
    // A file that opened, and one whose version differs, both reload the lists; any other status
    // returns with the previous provinces and custom formulas left as they were.
    const auto result = m_database.open(path, QByteArray(BuildConfig::DatabasePassword));
    if (result.status == TFormulaDatabase::OpenStatus::Opened
        || result.status == TFormulaDatabase::OpenStatus::VersionMismatch)
        reload();
    return result;
}

void TCoreSession::reload()
{
    m_catalogueProvinces = m_database.provinces();
    m_customLines.LoadCustomFormulas();
}

void TCoreSession::closeCatalogue()
{
    m_database.close();
}

bool TCoreSession::removeTemporaryCatalogue()
{
    return m_temporaryDatabase.remove();
}

QStringList TCoreSession::provinceNames() const
{
    // A province whose every formula the user hid or deleted has nothing to
    // show: it is not listed.
    QStringList names = m_navigator.provinceNames(m_catalogueProvinces);
    // Only hiding empties one; without it every start skips the queries.
    if (m_customLines.cityListHiddenIds().isEmpty())
        return names;
    // A province stays only when the navigator still lists a city for it, at one city query per
    // province.
    names.removeIf([this](const QString &province) { return m_navigator.cityNames(province).isEmpty(); });
    return names;
}

QStringList TCoreSession::cityNames(const QString &province) const
{
    return m_navigator.cityNames(province);
}

const TCoreSession::LoadedCity &TCoreSession::loadCity(const QString &province, const QString &city)
{
    // The previous city's description and its user formulas are dropped before the navigator fills
    // m_formulas for the new city.
    m_loadedCity = {};
    m_userFormulas.clear();
    const TFormulaNavigator::CityContents contents = m_navigator.loadCity(province, city, m_formulas);
    m_loadedCity.province = province;
    m_loadedCity.city = city;
    m_loadedCity.items = contents.items;
    m_loadedCity.notice = contents.notice;
    m_loadedCity.calculationType = contents.calcType();
    if (m_loadedCity.calculationType != TCalculationType::Plain && contents.customCount > 0) {
        // A user formula has no condition (and so no return period): in the
        // procedure it would stand for every P and t, or fail to read.
        std::vector<std::pair<QString, std::unique_ptr<TFormulaObject>>> taken;
        // The user's formulas sit at the end of m_formulas; takeLast removes them last-first, and
        // walking taken in reverse appends them in box order, e.g. A, B, U1, U2 with customCount 2
        // gives taken U2, U1 and then m_userFormulas U1, U2.
        for (int i = 0; i < contents.customCount; ++i)
            taken.push_back(m_formulas.takeLast());
        for (auto it = taken.rbegin(); it != taken.rend(); ++it)
            m_userFormulas.append(it->first, std::move(it->second));
        m_loadedCity.userFormulaCount = contents.customCount;
    }
    return m_loadedCity;
}

// Items number the catalogue's records and then the user's, e.g. with 3 catalogue and 2 user
// formulas item 4 is user record 1 and item 5 ("临时") gives nullptr.
const TFormulaObject *TCoreSession::formulaAt(int item) const
{
    if (item < 0)
        return nullptr;
    if (item < m_formulas.count())
        return m_formulas.at(item);
    item -= m_formulas.count();
    return item < m_userFormulas.count() ? m_userFormulas.at(item) : nullptr;
}

bool TCoreSession::isMaintainable(int item) const
{
    // In a plain city nothing is moved out, so every record is in m_formulas and any existing one
    // qualifies.
    if (m_loadedCity.calculationType == TCalculationType::Plain)
        return formulaAt(item) != nullptr;
    return item >= m_formulas.count() && item < m_formulas.count() + m_userFormulas.count();
}

bool TCoreSession::isPickable() const
{
    return m_loadedCity.calculationType == TCalculationType::Plain || m_userFormulas.count() > 0;
}

QStringList TCoreSession::repeatYears() const
{
    return RepeatYears(m_formulas);
}

TCalculationOutcome TCoreSession::calculate(const TInputData &numbers, int selectedItem)
{
    // With 3 catalogue and 2 user formulas, selectedItem 4 gives userItem 1: the context runs on
    // the user list alone, and a returned item 1 is shifted back to box item 4.
    const int userItem = selectedItem - m_formulas.count();
    if (m_userFormulas.count() > 0 && userItem >= 0 && userItem < m_userFormulas.count()) {
        // Without the catalogue the city counts as ordinary: the user's
        // formula is calculated by itself.
        TCalculationContext context(m_userFormulas, m_scratchFormula, m_textWidth);
        context.InputData = numbers;
        TCalculationOutcome outcome = Guarded(context, [&] { Recalculate(context, userItem); });
        if (outcome.selectItem)
            *outcome.selectItem += m_formulas.count();
        return outcome;
    }
    // Only this route gets the database, which the procedures of an auto-calculation city query;
    // the user-formula route above runs without it.
    TCalculationContext context(m_formulas, m_scratchFormula, m_textWidth, &m_database);
    context.InputData = numbers;
    // selectedItem goes in unchanged; with 3 catalogue and 2 user formulas a returned 3 ("临时")
    // becomes box item 5 below.
    TCalculationOutcome outcome = Guarded(context, [&] { Recalculate(context, selectedItem); });
    // The procedures count "临时" right after the catalogue's formulas; in
    // the box the user's stand between.
    if (outcome.selectItem && *outcome.selectItem == m_formulas.count())
        *outcome.selectItem += m_userFormulas.count();
    return outcome;
}

std::vector<TFormulaDatabase::CheckValue> TCoreSession::checkValues(const QString &province, const QString &city)
{
    // The database takes the city before the province, the reverse of this method's parameters.
    return m_database.checkValues(city, province);
}

std::optional<TFormulaDatabase::AutoCity> TCoreSession::autoCity(const QString &province, const QString &city)
{
    return m_database.autoCity(city, province);
}

TDesignStormCaption TCoreSession::designStormCaption(const TInputData &numbers, int selectedItem)
{
    const QString place = m_loadedCity.province + QLatin1Char(' ') + m_loadedCity.city;
    // The procedure chooses unless the item is one of the user's formulas (past the catalogue's
    // and backed by a record); in that case the caption names the procedure with the city's notice
    // and nothing is calculated.
    const bool chosenByProcedure = m_loadedCity.calculationType != TCalculationType::Plain
                                   && !(selectedItem >= m_formulas.count() && formulaAt(selectedItem));
    if (chosenByProcedure)
        return {place, QStringLiteral("按P、t自动选用公式（%1）").arg(m_loadedCity.notice)};
    const QString item = selectedItem >= 0 && selectedItem < m_loadedCity.items.size()
                             ? m_loadedCity.items.at(selectedItem).trimmed() : QString();
    // The formula actually used comes from a full calculation; when it yields none (an error), the
    // caption carries only the place and the box text.
    const TCalculationOutcome outcome = calculate(numbers, selectedItem);
    if (!outcome.formula)
        return {place, item};
    return {place, item + QStringLiteral("：") + outcome.formula->A_显示公式,
            ConversionOfFormula(outcome.formula->Formula_Type)};
}

QString TCoreSession::addFormula(const TCustomFormulaValues &values)
{
    return m_customLines.AppendCustomFormula(values);
}

QString TCoreSession::modifyFormula(const QString &id, const TCustomFormulaValues &values,
                                   const std::optional<QString> &startedFrom)
{
    // A catalogue-range id that the custom file does not yet hold is a catalogue formula changed
    // for the first time, so its new version is appended under a new user id and that id is
    // returned.
    if (id.toLongLong() < TCustomFormulaLines::CatalogueIdLimit && !m_customLines.hasFormula(id))
        return m_customLines.AppendCustomFormula(values);
    m_customLines.ReplaceCustomFormula(id, values, startedFrom);
    return id;
}

void TCoreSession::deleteFormula(const QString &id)
{
    // The same test as deleteHides, so the header's predicate and the action taken always agree.
    if (deleteHides(id))
        m_customLines.HideCatalogueFormula(id);
    else
        m_customLines.RemoveCustomFormula(id);
}

bool TCoreSession::deleteHides(const QString &id) const
{
    return id.toLongLong() < TCustomFormulaLines::CatalogueIdLimit && !m_customLines.hasFormula(id);
}

bool TCoreSession::reloadIfCustomFileChanged()
{
    if (!m_customLines.changedOnDisk())
        return false;
    reload();
    return true;
}

TCalculationOutcome CalculateFormula(const TFormulaObject &formula, const TInputData &numbers,
                                     const TTextWidth &textWidth)
{
    // An empty list, because no condition is matched, and a copy of the formula, so the const
    // argument is never handed to the context as writable; interval parameters may still move
    // CurrentFormula to scratch.
    TFormulaList list;
    TFormulaObject record = formula;
    TFormulaObject scratch;
    TCalculationContext context(list, scratch, textWidth);
    context.InputData = numbers;
    context.CurrentFormula = &record;
    return Guarded(context, [&] {
        context.CalcReport = ReportHeading + ReportLineEnd;
        context.Outcome.route = TCalculationRoute::Plain;
        EvaluateIntervalVariables(context);
        ComposeAndCalculate(context);
        context.Outcome.report = context.CalcReport;
    });
}

double StormIntensity(const TFormulaObject &formula, double period, double duration)
{
    // The text width returns 0 for every string, since only the numbers are used; an error in the
    // outcome is raised again.
    const TCalculationOutcome outcome =
        CalculateFormula(formula, IntensityInputs(period, duration), [](const QString &) { return 0; });
    if (outcome.error)
        throw OmbrolexError(*outcome.error);
    return outcome.numbers->q;
}
