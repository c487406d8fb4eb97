// What the province list, the city list and the formula box show.
//
// The navigator combines the catalogue with the user's custom file: the
// provinces and cities either of them names (hidden catalogue ids left out),
// and a city's formulas (catalogue rows by prior, the file's lines merged,
// hidden ids removed) with the formula box's item texts and notice. The
// window and the headless tool show what it returns.
#pragma once

#include "FormulaDatabase.h"

#include <QStringList>

#include <optional>

class TCustomFormulaLines;
class TFormulaList;

class TFormulaNavigator
{
public:
    TFormulaNavigator(TFormulaDatabase &database, TCustomFormulaLines &customLines);

    struct CityContents
    {
        QStringList items;  // one per record, then "临时" for an auto-calculation city
        QString notice;     // "共包括%d个公式", perhaps with " [按P-t自动计算]"
        std::optional<TFormulaDatabase::AutoCity> autoCity;
        // The records at the end of the list that the custom file gave.
        int customCount = 0;
        TCalculationType calcType() const { return autoCity ? autoCity->type() : TCalculationType::Plain; }
    };

    // The catalogue's provinces (from the province query) with those of the
    // custom file, sorted, each once.
    QStringList provinceNames(const QStringList &catalogueProvinces) const;
    QStringList cityNames(const QString &province) const;
    // Frees the list's records and fills it with the city's formulas.
    CityContents loadCity(const QString &province, const QString &city, TFormulaList &list) const;

    // Ascending by pinyin (Chinese collation, whatever the system's locale),
    // case-insensitively, each name once; names that differ only in case or
    // width are different names.
    static QStringList sortedNames(QStringList names);

private:
    TFormulaDatabase &m_database;
    TCustomFormulaLines &m_customLines;
};
