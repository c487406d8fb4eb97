#include "CatalogueCalculation.h"

#include "calc/ConditionProcedures.h"
#include "calc/NumberFormat.h"
#include "calc/Recalculation.h"
#include "data/OmbrolexError.h"

#include <OmbrolexBuildConfig.h>

#include <QRegularExpression>

#include <memory>

namespace {

// q does not depend on the padding of the report's two-column lines.
int CharacterCountWidth(const QString &text)
{
    return int(text.size()) * 8;
}

// The initial texts of the flow coefficient, area and runoff boxes.
void SetInputs(TInputData &input, double period, double duration)
{
    input.A_重现期 = period;
    input.A_降雨历时 = duration;
    input.A_流量校正系数 = 1;
    input.A_汇水面积 = 500;
    input.A_综合径流系数 = 0.65;
}

} // namespace

ShippedCatalogue::ShippedCatalogue()
    : m_customLines(m_programFolder.filePath(QStringLiteral("自定义暴雨强度公式.txt")))
    , m_navigator(m_database, m_customLines)
{
    const auto opened = m_database.open(m_copy.extract(QStringLiteral(":/STORM")),
                                        QByteArray(BuildConfig::DatabasePassword));
    if (opened.status != TFormulaDatabase::OpenStatus::Opened)
        throw OmbrolexError(QStringLiteral("the embedded catalogue did not open: ") + opened.errorMessage);
    m_customLines.LoadCustomFormulas();
}

std::vector<std::pair<QString, QString>> ShippedCatalogue::cities()
{
    std::vector<std::pair<QString, QString>> found;
    for (const QString &province : m_navigator.provinceNames(m_database.provinces())) {
        for (const QString &city : m_navigator.cityNames(province))
            found.emplace_back(province, city);
    }
    return found;
}

CityCalculation::CityCalculation(ShippedCatalogue &catalogue, const QString &province, const QString &city)
    : m_context(m_formulas, m_scratch, CharacterCountWidth, &catalogue.database())
{
    catalogue.navigator().loadCity(province, city, m_formulas);
    m_context.InputData.Province = province;
    m_context.InputData.City = city;
}

TCalculationOutcome CityCalculation::recalculate(double period, double duration)
{
    SetInputs(m_context.InputData, period, duration);
    return Recalculate(m_context, 0);
}

QString FormulaAloneReport(const TFormulaObject &record, double period, double duration)
{
    TFormulaList list;
    list.append(record.id, std::make_unique<TFormulaObject>(record));
    TFormulaObject scratch;
    TCalculationContext context(list, scratch, CharacterCountWidth);
    SetInputs(context.InputData, period, duration);
    CalculateByConditions(context);
    return context.CalcReport;
}

std::optional<double> ReportedQ(const QString &report)
{
    static const QRegularExpression line(QStringLiteral("^      暴雨强度q = (\\S+)\\(L/S\\.ha\\)\r$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(report);
    if (!match.hasMatch())
        return std::nullopt;
    return TryStrToFloat(match.capturedView(1));
}
