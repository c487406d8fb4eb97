#include "CustomFormulaFuzzEntry.h"

#include "data/CustomFormulaFile.h"
#include "data/FormulaList.h"
#include "data/OmbrolexError.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Enough names to reach every reader without letting one input run long.
constexpr qsizetype MaxNames = 16;

void fillCatalogue(TFormulaList &list)
{
    for (const char *id : {"11", "12", "13", "50001"}) {
        auto record = std::make_unique<TFormulaObject>();
        record->id = QString::fromLatin1(id);
        const QString key = record->id;
        list.append(key, std::move(record));
    }
}

void readEverything(const TCustomFormulaLines &lines)
{
    lines.hiddenIds();
    lines.cityListHiddenIds();
    QStringList provinces;
    try {
        provinces = lines.provinces().mid(0, MaxNames);
    } catch (const OmbrolexError &) {
    }
    provinces.append(QStringLiteral("湖北"));
    for (const QString &province : provinces) {
        QStringList cities;
        try {
            cities = lines.cities(province).mid(0, MaxNames);
        } catch (const OmbrolexError &) {
        }
        cities.append(QStringLiteral("武汉"));
        for (const QString &city : cities) {
            TFormulaList list;
            fillCatalogue(list);
            try {
                lines.mergeCity(list, province, city);
            } catch (const OmbrolexError &) {
            }
        }
    }
}

} // namespace

QString fuzzCustomFormulaFile(const QByteArray &bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QStringLiteral("cannot write the input file");
    }

    TCustomFormulaLines lines(path);
    try {
        lines.LoadCustomFormulas();
    } catch (const OmbrolexError &) {
        return {};
    }
    readEverything(lines);

    try {
        lines.HideCatalogueFormula(QStringLiteral("12"));
    } catch (const OmbrolexError &error) {
        return QStringLiteral("a file that was read could not be saved: ") + error.message();
    }
    TCustomFormulaLines reread(path);
    try {
        reread.LoadCustomFormulas();
    } catch (const OmbrolexError &error) {
        return QStringLiteral("a saved file could not be read back: ") + error.message();
    }
    if (reread.lines() != lines.lines() || reread.encoding() != lines.encoding())
        return QStringLiteral("the saved file differs from the lines in memory");
    if (reread.hiddenIds().isEmpty())
        return QStringLiteral("the hidden id did not survive the save");
    readEverything(reread);
    return {};
}
