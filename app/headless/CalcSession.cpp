#include "app/headless/CalcSession.h"

#include "app/headless/CalcExit.h"
#include "data/Version.h"

#include <OmbrolexBuildConfig.h>

TCalcSession::TCalcSession(const QString &catalogueResource, const QString &customFile)
    : m_customLines(customFile)
    , m_navigator(m_database, m_customLines)
{
    m_temporaryDatabase.extract(catalogueResource);
    const auto opened = m_database.open(m_temporaryDatabase.path(), QByteArray(BuildConfig::DatabasePassword));
    switch (opened.status) {
    case TFormulaDatabase::OpenStatus::Opened:
        break;
    case TFormulaDatabase::OpenStatus::FileMissing:
        throw TCalcFailure{CalcExit::CalculationError, QStringLiteral("程序文件损坏，请重新下载新程序文件！")};
    case TFormulaDatabase::OpenStatus::ConnectFailed:
        throw TCalcFailure{CalcExit::CalculationError, QStringLiteral("出错：") + opened.errorMessage};
    case TFormulaDatabase::OpenStatus::VersionMismatch:
        // The window closes without a word; a script needs to know why nothing came.
        throw TCalcFailure{CalcExit::CalculationError,
                           QStringLiteral("出错：公式数据的版本与本程序（Ver%1）不符，请重新下载新程序文件！")
                               .arg(Ombrolex::Version)};
    }
    m_catalogueProvinces = m_database.provinces();
    m_customLines.LoadCustomFormulas();
}

QStringList TCalcSession::provinceNames() const
{
    return m_navigator.provinceNames(m_catalogueProvinces);
}

void TCalcSession::requireProvince(const QString &province) const
{
    if (!provinceNames().contains(province))
        throw TCalcFailure{CalcExit::WrongInput,
                           QStringLiteral("没有省份“%1”。用 --list 可列出全部省份。").arg(province)};
}

QStringList TCalcSession::cityNames(const QString &province) const
{
    requireProvince(province);
    return m_navigator.cityNames(province);
}

void TCalcSession::requireCity(const QString &province, const QString &city) const
{
    if (!cityNames(province).contains(city))
        throw TCalcFailure{CalcExit::WrongInput,
                           QStringLiteral("省份“%1”中没有城市“%2”。用 --list --province %1 可列出该省的城市。")
                               .arg(province, city)};
}

TFormulaNavigator::CityContents TCalcSession::loadCity(const QString &province, const QString &city,
                                                      TFormulaList &list) const
{
    requireCity(province, city);
    return m_navigator.loadCity(province, city, list);
}
