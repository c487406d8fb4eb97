/*
 * Builds the catalogue fixtures. ShippedCatalogue owns a temporary program folder and a core
 * session whose custom-formula file lies in that folder, then extracts and opens the embedded
 * catalogue. A CityCalculation borrows that one session and loads its city into it, so
 * constructing another replaces the loaded list. Both calculation paths fill every input field
 * from its initial text, then set P and t, and measure report text with a fixed width per
 * character.
 */
#include "CatalogueCalculation.h"

#include "ConditionProcedures.h"
#include "InputFields.h"
#include "OmbrolexError.h"


namespace {

// q does not depend on the padding of the report's two-column lines.
int CharacterCountWidth(const QString &text)
{
    // Eight units per character, so a line's measured width depends on its character count alone;
    // "ab" measures 16.
    return int(text.size()) * 8;
}

// P and t, the other inputs at the boxes' initial texts.
TInputData Inputs(double period, double duration)
{
    TInputData input;
    // Each field's member pointer names the TInputData member that its parsed initial text goes
    // into.
    for (const TInputField &field : InputFields())
        input.*field.value = *ReadInputValue(field.initialText);
    // Set after the loop, so P and t override whatever the boxes' initial texts held.
    input.A_重现期 = period;
    input.A_降雨历时 = duration;
    return input;
}

} // namespace

ShippedCatalogue::ShippedCatalogue()
    : m_session(m_programFolder.filePath(QStringLiteral("自定义暴雨强度公式.txt")), CharacterCountWidth)
{
    // Extraction must come before openCatalogue, which reads the copy; any status other than
    // Opened aborts the fixture.
    m_session.extractCatalogue(CatalogueResourcePath);
    const auto opened = m_session.openCatalogue();
    if (opened.status != TFormulaDatabase::OpenStatus::Opened)
        throw OmbrolexError(QStringLiteral("the embedded catalogue did not open: ") + opened.errorMessage);
}

std::vector<std::pair<QString, QString>> ShippedCatalogue::cities()
{
    std::vector<std::pair<QString, QString>> found;
    for (const QString &province : m_session.provinceNames()) {
        for (const QString &city : m_session.cityNames(province))
            found.emplace_back(province, city);
    }
    return found;
}

CityCalculation::CityCalculation(ShippedCatalogue &catalogue, const QString &province, const QString &city)
    : m_session(catalogue.session())
    , m_province(province)
    , m_city(city)
{
    m_session.loadCity(province, city);
}

TCalculationOutcome CityCalculation::recalculate(double period, double duration)
{
    TInputData input = Inputs(period, duration);
    input.Province = m_province;
    input.City = m_city;
    return m_session.calculate(input, 0);
}

TIntensityAt CityCalculation::intensityAt()
{
    TInputData input = Inputs(0, 0);
    input.Province = m_province;
    input.City = m_city;
    return IntensityFromSession(m_session, input, 0);
}

std::optional<TCalculationOutcome> FormulaAlone(const TFormulaObject &record, double period, double duration)
{
    if (!ConditionAdmits(record, period, duration))
        return std::nullopt;
    return CalculateFormula(record, Inputs(period, duration), CharacterCountWidth);
}
