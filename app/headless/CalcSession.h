// The catalogue and the custom formula file, open for one run of
// ombrolex-calc, opened as the main window opens them: the embedded catalogue
// extracted to a private temporary file (deleted when the session ends) and
// checked, the custom file loaded. Names the user gives that the lists do not
// hold end the run with a TCalcFailure.
#pragma once

#include "data/CustomFormulaFile.h"
#include "data/FormulaDatabase.h"
#include "data/FormulaNavigator.h"
#include "data/TemporaryDatabase.h"

#include <QStringList>

class TFormulaList;

class TCalcSession
{
public:
    TCalcSession(const QString &catalogueResource, const QString &customFile);

    QStringList provinceNames() const;
    void requireProvince(const QString &province) const;
    QStringList cityNames(const QString &province) const;
    void requireCity(const QString &province, const QString &city) const;
    TFormulaNavigator::CityContents loadCity(const QString &province, const QString &city, TFormulaList &list) const;
    TFormulaDatabase &database() { return m_database; }

private:
    // Declared first, so it is deleted after the database has closed.
    TTemporaryDatabase m_temporaryDatabase;
    TFormulaDatabase m_database;
    TCustomFormulaLines m_customLines;
    TFormulaNavigator m_navigator;
    QStringList m_catalogueProvinces;
};
