// The design storms as Excel workbooks (.xlsx), which Excel and WPS open
// without asking for a code page and keep every decimal of.
//
// A workbook is made of the same rows as the CSV export (caption, header,
// values), so the two never tell different numbers. Every sheet prints
// landscape, one page wide, its caption and header repeated on each page: a cell that reads as a
// number is written as that number with a number format that shows the
// decimals the text had ("0.740" stays 0.740, "+1.25" keeps its sign); every
// other cell is text. The hyetograph's sheet carries two native charts, the
// blocks' intensity as columns and the cumulative depth as a line.
#pragma once

#include "CheckComparison.h"
#include "DesignStormExport.h"

#include <QByteArray>

#include <vector>

// The intensity table on the sheet "暴雨强度表"; where comparisons are
// given, the published values and deviations on a second sheet "公布值对照".
QByteArray IntensityTableWorkbook(const TIntensityTable &table, const TDesignStormCaption &caption,
                                  const std::vector<TCheckComparison> &comparisons = {});
// The curves' points on the sheet "暴雨强度表" with a chart of one line per
// return period.
QByteArray IntensityCurvesWorkbook(const TIntensityTable &table, const TDesignStormCaption &caption);
// The published values alone, on the sheet "公布值对照".
QByteArray CheckComparisonWorkbook(const std::vector<TCheckComparison> &comparisons,
                                   const TDesignStormCaption &caption);
// The hyetograph's blocks on the sheet "芝加哥雨型", with its charts.
QByteArray HyetographWorkbook(const THyetograph &hyetograph, const TDesignStormCaption &caption);
// Storms of several return periods: the sheet "各重现期汇总" with every
// period's intensities and one chart of them all, then a sheet per period
// ("P=5年") as HyetographWorkbook's. One storm makes HyetographWorkbook's.
QByteArray HyetographsWorkbook(const std::vector<THyetograph> &storms, const TDesignStormCaption &caption);
QString HyetographPeriodSheetName(const THyetograph &hyetograph);

// The names of the sheets, as the workbooks above give them.
inline const QString TableSheetName = QStringLiteral("暴雨强度表");
inline const QString ComparisonSheetName = QStringLiteral("公布值对照");
inline const QString HyetographSheetName = QStringLiteral("芝加哥雨型");
inline const QString HyetographSummarySheetName = QStringLiteral("各重现期汇总");
