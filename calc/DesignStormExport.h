// The design-storm tables as text and bytes for the user's other tools:
// CSV for Excel, tab-separated text for the clipboard, SWMM input.
//
// A table is first laid out as rows of cells (IntensityTableRows,
// HyetographRows, CheckComparisonRows); a caption put before the rows names
// the city, formula, P and units so that a pasted table explains itself. The
// writers then turn rows into CSV (UTF-8 with a byte-order mark for files, so
// Excel reads the Chinese headers) or tab-separated text. The SWMM writers
// take a hyetograph: a [TIMESERIES] block (time H:MM, intensity mm/h) and a
// rain-gauge data file in SWMM's user-prepared format.
#pragma once

#include "ChicagoHyetograph.h"
#include "DesignStormCaption.h"
#include "IntensityTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

using TTextRows = QList<QStringList>;

// A header row ("历时t(min)", then "P=<period>" per column), then one row per
// duration: the duration, then the cells (empty where no formula applies).
TTextRows IntensityTableRows(const TIntensityTable &table);
// The caption lines (city, formula, unit), then IntensityTableRows.
TTextRows CaptionedIntensityTableRows(const TIntensityTable &table, const TDesignStormCaption &caption);

// A header row, then one row per block: start and end (min), depth (mm),
// mean intensity (mm/h), cumulative depth (mm).
TTextRows HyetographRows(const THyetograph &hyetograph);
// The caption lines (city, formula, P, T, Δt, r and the total), then
// HyetographRows.
TTextRows CaptionedHyetographRows(const THyetograph &hyetograph, const TDesignStormCaption &caption);
// "P=5年  T=120分钟  Δt=5分钟  r=0.4（雨峰在0.417处）  总雨量H=…mm"
QString HyetographParameterText(const THyetograph &hyetograph);

// RFC 4180 cells (quoted where they hold a comma, quote or line break).
QString CsvText(const TTextRows &rows, const QString &lineEnd = QStringLiteral("\n"));
// CsvText with CR LF line ends, as UTF-8 after a byte-order mark.
QByteArray CsvFileBytes(const TTextRows &rows);
// Cells separated by tabs, rows by line feeds; tabs and line breaks inside
// a cell become blanks, so each cell pastes into one spreadsheet cell.
QString TabSeparatedText(const TTextRows &rows);

// The [TIMESERIES] section: comment lines naming the storm, one line per
// block start "name H:MM intensity(mm/h)", and a zero at T that ends the rain.
// Raises OmbrolexError when a block edge is not a whole minute.
QString SwmmTimeseries(const THyetograph &hyetograph, const QString &name, const TDesignStormCaption &caption);
// SWMM's user-prepared rain file: "station year month day hour minute
// intensity(mm/h)" per block, the storm starting at start; the gauge reads it
// as INTENSITY at an interval of Δt. Raises as SwmmTimeseries.
QString SwmmRainGaugeFile(const THyetograph &hyetograph, const QString &station,
                          const QDateTime &start = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
// A name SWMM accepts for the series: "Chicago_P5_T120".
QString SwmmSeriesName(const THyetograph &hyetograph);
