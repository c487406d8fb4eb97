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
// The lines naming the formula the storm is built from and where the
// city's formulas change below T, where the procedure picks by t; else none.
TTextRows HyetographFormulaRows(const THyetograph &hyetograph);
// The caption lines (pattern and city, formula, the storm's formula, P, T,
// Δt, r and the total), then HyetographRows.
TTextRows CaptionedHyetographRows(const THyetograph &hyetograph, const TDesignStormCaption &caption);
// Storms of several return periods side by side: a header row (start,
// end, "P=5年" per storm), one row per block with each storm's mean
// intensity (mm/h), then a row of the totals (mm).
TTextRows HyetographSummaryRows(const std::vector<THyetograph> &storms);
// The caption (pattern and city, formula; each storm's formula lines and
// parameters), then HyetographSummaryRows.
TTextRows CaptionedHyetographSummaryRows(const std::vector<THyetograph> &storms, const TDesignStormCaption &caption);
// "P=5年  T=120分钟  Δt=5分钟  r=0.4（雨峰在0.417处）  总雨量H=…mm"
QString HyetographParameterText(const THyetograph &hyetograph);

// RFC 4180 cells (quoted where they hold a comma, quote or line break).
QString CsvText(const TTextRows &rows, const QString &lineEnd = QStringLiteral("\n"));
// CsvText with CR LF line ends, as UTF-8 after a byte-order mark.
QByteArray CsvFileBytes(const TTextRows &rows);
// Cells separated by tabs, rows by line feeds; tabs and line breaks inside
// a cell become blanks, so each cell pastes into one spreadsheet cell.
QString TabSeparatedText(const TTextRows &rows);

// The SWMM comment lines that name a storm: pattern, city and formula, the
// storm's formula lines, the parameters.
QString StormCommentLines(const THyetograph &hyetograph, const TDesignStormCaption &caption);

// SWMM's side of a storm. Names are ASCII and carry every parameter and a
// digest of the city and formula, so blocks of two cities pasted into one
// model never share a name. Times go to the second (H:MM, or H:MM:SS where a
// block edge is not a whole minute); SWMM's user-prepared rain file has whole
// minutes only.
struct TSwmmStorm
{
    QString seriesName; // "Chicago_3fa2b1c0_P5_T120_D5_R0.4"
    QString gaugeName;  // "RG_3fa2b1c0_P5_T120_D5_R0.4", also the rain file's station
    QString interval;   // the gauge's recording interval, Δt as SWMM reads it
};
TSwmmStorm SwmmStormNames(const THyetograph &hyetograph, const TDesignStormCaption &caption);

// Comment lines naming the storm, the [RAINGAGES] line of a gauge that reads
// the series (its interval is Δt, as SWMM requires), and the [TIMESERIES]
// section: one line per block start "name H:MM intensity(mm/h)" and a zero at
// T that ends the rain. Raises OmbrolexError when a block edge is not a whole
// second.
QString SwmmTimeseries(const THyetograph &hyetograph, const TDesignStormCaption &caption);
// Several storms in one file: a gauge and a series for each, all under one
// [RAINGAGES] and one [TIMESERIES] section. Their names carry P, so storms
// of different return periods never share one.
QString SwmmTimeseries(const std::vector<THyetograph> &storms, const TDesignStormCaption &caption);
// SWMM's user-prepared rain file: "station year month day hour minute
// intensity(mm/h)" per block, the storm starting at start. Comment lines
// after the readings give the [OPTIONS] start lines and the [RAINGAGES]
// line (file fileName) that read it right. Raises OmbrolexError when a block
// edge is not a whole minute.
QString SwmmRainGaugeFile(const THyetograph &hyetograph, const TDesignStormCaption &caption,
                          const QDateTime &start, const QString &fileName);
