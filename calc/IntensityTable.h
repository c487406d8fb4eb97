// A storm intensity table: one row per duration, one column per return
// period, each cell the intensity the report gives for that (P, t), in the
// chosen unit.
//
// BuildIntensityTable asks the TIntensityAt once per cell. A cell for which
// no formula applies stays empty (none), never filled from its neighbours; a
// calculation error ends the table with the error, naming P and t.
#pragma once

#include "IntensityAt.h"
#include "IntensityUnit.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

struct TIntensityTable
{
    QList<double> periods;   // years, one per column
    QList<double> durations; // minutes, one per row
    TIntensityUnit unit = TIntensityUnit::LitresPerSecondHectare;
    TIntensityConversion conversion = TIntensityConversion::QuotientBy167;
    // q in L/s·ha as the report gives it, [row][column]; none where no
    // formula applies.
    std::vector<std::vector<std::optional<double>>> intensities;

    std::optional<double> value(qsizetype row, qsizetype column) const;
    // The value in the table's unit and decimals; empty where none.
    QString cellText(qsizetype row, qsizetype column) const;
};

// The most cells one table is built with: a minute's durations for a day
// at a hundred return periods, a few seconds' work.
inline constexpr qsizetype MaximumTableCells = 150000;

inline const QList<double> DefaultTablePeriods{1, 2, 3, 5, 10, 20, 30, 50, 100};
inline const QList<double> DefaultTableDurations{5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};

// Why a table of so many periods and durations is not built.
QString TableTooLargeText(qsizetype periods, qsizetype durations);
// Raises OmbrolexError for more than MaximumTableCells cells (naming the
// limit), and as said above.
TIntensityTable BuildIntensityTable(const TIntensityAt &intensityAt, const QList<double> &periods,
                                    const QList<double> &durations, TIntensityUnit unit,
                                    TIntensityConversion conversion = TIntensityConversion::QuotientBy167);

// "1,2,3.5": positive numbers separated by commas (blanks and Chinese
// commas allowed). Raises OmbrolexError naming the list and the bad item.
QList<double> ParseNumberList(QStringView text, const QString &listName);
