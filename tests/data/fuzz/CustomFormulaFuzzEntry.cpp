/*
 * Writes fuzz bytes into a custom formula file, loads it and calls every reader over a bounded set
 * of provinces and cities. It returns an empty string when all checks hold, and otherwise a
 * message naming the first check that failed. A file that fails to load must leave no lines,
 * provinces or hidden ids. A file that loads must save after hiding catalogue id 12, then read
 * back with the same lines and encoding and a nonempty hidden set.
 */
#include "CustomFormulaFuzzEntry.h"

#include "CustomFormulaFile.h"
#include "FormulaList.h"
#include "OmbrolexError.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Enough names to reach every reader without letting one input run long.
constexpr qsizetype MaxNames = 16;

void fillCatalogue(TFormulaList &list)
{
    // Builds a fresh catalogue of four ids for each city, so every mergeCity call starts from the
    // same list.
    for (const char *id : {"11", "12", "13", "50001"}) {
        auto record = std::make_unique<TFormulaObject>();
        record->id = QString::fromLatin1(id);
        const QString key = record->id;
        list.append(key, std::move(record));
    }
}

// A file that loaded never fails a reader; one that did not has no lines.
void readEverything(const TCustomFormulaLines &lines)
{
    lines.hiddenIds();
    lines.cityListHiddenIds();
    // mid() caps the names at MaxNames. The appended province and city make sure at least one
    // merge runs even when the file names none.
    QStringList provinces = lines.provinces().mid(0, MaxNames);
    provinces.append(QStringLiteral("湖北"));
    for (const QString &province : provinces) {
        QStringList cities = lines.cities(province).mid(0, MaxNames);
        cities.append(QStringLiteral("武汉"));
        for (const QString &city : cities) {
            TFormulaList list;
            fillCatalogue(list);
            lines.mergeCity(list, province, city);
        }
    }
}

} // namespace

QString fuzzCustomFormulaFile(const QByteArray &bytes)
{
    // The directory is static, so it is shared by every call and the file is truncated on each
    // input.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    {
        // The inner braces close the file before it is loaded.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QStringLiteral("cannot write the input file");
    }

    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    readEverything(lines);
    // A file that did not load must leave the user's formulas off.
    if (!lines.loadError().isEmpty()) {
        if (!lines.lines().isEmpty() || !lines.provinces().isEmpty() || !lines.hiddenIds().isEmpty())
            return QStringLiteral("a file that did not load left lines in use");
        return {};
    }

    try {
        // Hiding a catalogue formula saves the file, so a throw here means that a file which
        // loaded could not be written back.
        lines.HideCatalogueFormula(QStringLiteral("12"));
    } catch (const OmbrolexError &error) {
        return QStringLiteral("a file that was read could not be saved: ") + error.message();
    }
    TCustomFormulaLines reread(path);
    reread.LoadCustomFormulas();
    if (!reread.loadError().isEmpty())
        return QStringLiteral("a saved file could not be read back: ") + reread.loadError();
    if (reread.lines() != lines.lines() || reread.encoding() != lines.encoding())
        return QStringLiteral("the saved file differs from the lines in memory");
    if (reread.hiddenIds().isEmpty())
        return QStringLiteral("the hidden id did not survive the save");
    // The reread file must survive the same readers as the original.
    readEverything(reread);
    return {};
}
