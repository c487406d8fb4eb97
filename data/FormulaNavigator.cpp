#include "FormulaNavigator.h"

#include "ChineseNumeral.h"
#include "CustomFormulaFile.h"
#include "FormulaList.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

TFormulaNavigator::TFormulaNavigator(TFormulaDatabase &database, TCustomFormulaLines &customLines)
    : m_database(database)
    , m_customLines(customLines)
{
}

QStringList TFormulaNavigator::sortedNames(QStringList names)
{
    // The names are Chinese places: a system set to English or C would order
    // them by code point (乐山 before 成都).
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names the collator holds equal ("(" and "（", or "A" and "a") may still
    // be different names; ordering those by their characters puts every
    // repeat next to its twin, where unique() can drop it.
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QStringList TFormulaNavigator::provinceNames(const QStringList &catalogueProvinces) const
{
    return sortedNames(catalogueProvinces + m_customLines.provinces());
}

QStringList TFormulaNavigator::cityNames(const QString &province) const
{
    const QStringList &hiddenIds = m_customLines.cityListHiddenIds();
    const QSet<QString> hidden(hiddenIds.begin(), hiddenIds.end());
    QStringList names;
    for (const auto &row : m_database.cities(province)) {
        if (!hidden.contains(row.id))
            names.append(row.city);
    }
    return sortedNames(names + m_customLines.cities(province));
}

TFormulaNavigator::CityContents TFormulaNavigator::loadCity(const QString &province, const QString &city,
                                                          TFormulaList &list) const
{
    list.clear();
    for (auto &record : m_database.cityFormulas(city, province)) {
        const QString id = record->id;
        list.append(id, std::move(record));
    }
    CityContents contents;
    contents.customCount = m_customLines.mergeCity(list, province, city);
    for (int i = 0; i < list.count(); ++i)
        contents.items.append(QStringLiteral("公式%1 %2").arg(ChineseNumeral(i + 1), list.at(i)->A_title));
    contents.notice = QStringLiteral("共包括%1个公式").arg(list.count());
    contents.autoCity = m_database.autoCity(city, province);
    if (contents.autoCity) {
        contents.notice += QStringLiteral(" [按P-t自动计算]");
        contents.items.append(QStringLiteral("临时"));
    }
    return contents;
}
