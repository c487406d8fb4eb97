/*
 * Fills and reads an intensity table. BuildIntensityTable asks the TIntensityAt once per cell and
 * stores raw q, one row per duration and one column per period. value and cellText convert a
 * stored q to the table's unit only when they read it.
 */
#include "IntensityTable.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QRegularExpression>

#include <cmath>

std::optional<double> TIntensityTable::value(qsizetype row, qsizetype column) const
{
    // Bounds-checked in both indices; the row indexes durations and the column indexes periods.
    const std::optional<double> q = intensities.at(size_t(row)).at(size_t(column));
    if (!q)
        return std::nullopt;
    // From q as the report prints it, so a cell is the report's number.
    return ConvertIntensity(RoundHalfUp(3, *q), durations.at(row), unit, conversion);
}

QString TIntensityTable::cellText(qsizetype row, qsizetype column) const
{
    const std::optional<double> v = value(row, column);
    return v ? FormatInUnit(*v, unit) : QString();
}

QString TableTooLargeText(qsizetype periods, qsizetype durations)
{
    return QStringLiteral("暴雨强度表最多%1格（重现期个数×历时个数），现为%2×%3=%4格，请减少重现期或历时")
        .arg(MaximumTableCells)
        .arg(periods)
        .arg(durations)
        .arg(periods * durations);
}

TIntensityTable BuildIntensityTable(const TIntensityAt &intensityAt, const QList<double> &periods,
                                    const QList<double> &durations, TIntensityUnit unit,
                                    TIntensityConversion conversion)
{
    // Checked before any cell is computed; 100 periods by 1440 durations is 144000 cells and
    // passes.
    if (periods.size() * durations.size() > MaximumTableCells)
        throw OmbrolexError(TableTooLargeText(periods.size(), durations.size()));
    // Aggregate order: periods, durations, unit, conversion, then the empty intensities.
    TIntensityTable table{periods, durations, unit, conversion, {}};
    table.intensities.reserve(size_t(durations.size()));
    for (const double t : durations) {
        std::vector<std::optional<double>> row;
        row.reserve(size_t(periods.size()));
        for (const double p : periods) {
            try {
                row.push_back(intensityAt(p, t));
            } catch (const OmbrolexError &error) {
                throw OmbrolexError(QStringLiteral("重现期P=%1年、降雨历时t=%2分钟：%3")
                                        .arg(FormatGeneral(p), FormatGeneral(t), error.message()));
            }
        }
        table.intensities.push_back(std::move(row));
    }
    return table;
}

QList<double> ParseNumberList(QStringView text, const QString &listName)
{
    // One or more of ASCII or full-width commas, the enumeration comma, ASCII or full-width
    // semicolons and whitespace make one separator. SkipEmptyParts drops leading and trailing
    // ones, so " 1，2、 3.5;" gives 1, 2 and 3.5.
    static const QRegularExpression separator(QStringLiteral("[,，、;；\\s]+"));
    QList<double> values;
    for (const QString &item : text.toString().split(separator, Qt::SkipEmptyParts)) {
        const std::optional<double> value = TryStrToFloat(item);
        if (!value || !std::isfinite(*value) || *value <= 0)
            throw OmbrolexError(QStringLiteral("%1中的“%2”不是正数").arg(listName, item));
        values.append(*value);
    }
    // A text of separators only ends here.
    if (values.isEmpty())
        throw OmbrolexError(QStringLiteral("%1为空").arg(listName));
    return values;
}
