// The core session of one run of ombrolex-calc, opened as the main window
// opens it (the catalogue extracted and checked, the custom file loaded), and
// the names the user gave checked against the lists: a name the lists do not
// hold ends the run with a TCalcFailure.
#pragma once

#include "calc/CoreSession.h"

#include <QStringList>

class TCalcSession
{
public:
    TCalcSession(const QString &catalogueResource, const QString &customFile, TTextWidth textWidth);

    QStringList provinceNames() const;
    QStringList cityNames(const QString &province) const;
    const TCoreSession::LoadedCity &loadCity(const QString &province, const QString &city);
    TCoreSession &core() { return m_session; }

private:
    void requireProvince(const QString &province) const;
    void requireCity(const QString &province, const QString &city) const;

    TCoreSession m_session;
};
