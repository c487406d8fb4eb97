/*
 * Wraps a TCoreSession for the command-line tool. The constructor prepares the catalogue. The
 * lookups check each name the user gave against the session's own lists before passing the call
 * on, and end the run with a WrongInput TCalcFailure when a name is missing.
 */
#include "app/headless/CalcSession.h"

#include "app/headless/CalcExit.h"

#include <OmbrolexBuildConfig.h>

TCalcSession::TCalcSession(const QString &catalogueResource, const QString &customFile, TTextWidth textWidth)
    : m_session(customFile, std::move(textWidth))
{
    m_session.extractCatalogue(catalogueResource);
    // Opening follows extraction; any status but Opened throws, so a constructed TCalcSession has
    // an open catalogue.
    const auto opened = m_session.openCatalogue(QByteArray(BuildConfig::DatabasePassword));
    // The window closes quietly on a version mismatch; a script needs to
    // know why nothing came.
    if (opened.status != TFormulaDatabase::OpenStatus::Opened)
        throw TCalcFailure{CalcExit::CalculationError, opened.userMessage()};
}

QStringList TCalcSession::provinceNames() const
{
    return m_session.provinceNames();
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
    return m_session.cityNames(province);
}

void TCalcSession::requireCity(const QString &province, const QString &city) const
{
    // cityNames checks the province first, so an unknown province reports the province message,
    // not this one.
    if (!cityNames(province).contains(city))
        throw TCalcFailure{CalcExit::WrongInput,
                           QStringLiteral("省份“%1”中没有城市“%2”。用 --list --province %1 可列出该省的城市。")
                               .arg(province, city)};
}

const TCoreSession::LoadedCity &TCalcSession::loadCity(const QString &province, const QString &city)
{
    requireCity(province, city);
    return m_session.loadCity(province, city);
}
