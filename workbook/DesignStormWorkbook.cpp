/*
 * Builds the design-storm workbooks as xlsx bytes. Each public function gives XlsxWorkbookBytes a
 * filler that adds sheets through TXlsxWorkbook::addSheet from the same text rows as the CSV
 * export and sets their print layout. For curves and hyetographs, the filler also adds
 * libxlsxwriter charts that point at cell ranges of those sheets. The chart ranges come from each
 * sheet's caption row count: the header row has index captionRows and the data start one row below
 * it. A caption row added to the rows therefore moves the charts correctly only if captionRows
 * grows with it.
 */
#include "DesignStormWorkbook.h"

#include "NumberFormat.h"
#include "XlsxWorkbook.h"

#include <xlsxwriter.h>

namespace {

// Which cells of the hyetograph's sheet the charts read.
struct HyetographCharts
{
    // Zero-based indices of the first and last data rows, both inclusive.
    int firstRow = 0;
    int lastRow = 0;
};

// A sheet prints on landscape pages one page wide, its caption and header
// on each page.
void SetPrintLayout(lxw_worksheet *worksheet, int headerRows)
{
    worksheet_set_landscape(worksheet);
    worksheet_set_paper(worksheet, 9); // A4
    // One page wide; a height of 0 lets the sheet run over as many pages as it needs.
    worksheet_fit_to_pages(worksheet, 1, 0);
    // Repeats rows 0 to headerRows-1; callers pass captionRows+1 so the header row repeats too (3
    // caption rows give rows 0 to 3).
    CheckXlsx(worksheet_repeat_rows(worksheet, 0, lxw_row_t(headerRows - 1)));
}

void AddHyetographCharts(TXlsxWorkbook &book, lxw_worksheet *worksheet, const QString &sheetName,
                         const HyetographCharts &cells, const QString &title)
{
    // UTF-8 bytes held for the chart calls below, which take C strings.
    const QByteArray sheet = sheetName.toUtf8();
    lxw_chart *columns = workbook_add_chart(book.book(), LXW_CHART_COLUMN);
    lxw_chart_series *intensity = chart_add_series(columns, nullptr, nullptr);
    // Column 0 (block start) gives the categories and column 3 gives the intensity values, both
    // zero-based.
    chart_series_set_categories(intensity, sheet.constData(), lxw_row_t(cells.firstRow), 0,
                                lxw_row_t(cells.lastRow), 0);
    chart_series_set_values(intensity, sheet.constData(), lxw_row_t(cells.firstRow), 3,
                            lxw_row_t(cells.lastRow), 3);
    chart_series_set_name(intensity, "时段平均雨强 (mm/h)");
    // A gap of 0 makes the columns touch, one bar per block as in a histogram.
    chart_set_series_gap(columns, 0);
    const QByteArray titleText = (title + QStringLiteral(" 时段平均雨强")).toUtf8();
    chart_title_set_name(columns, titleText.constData());
    chart_axis_set_name(columns->x_axis, "时段开始 (min)");
    chart_axis_set_name(columns->y_axis, "雨强 i (mm/h)");
    chart_legend_set_position(columns, LXW_CHART_LEGEND_NONE);
    // The column chart goes at row 1, column 6, to the right of the data; the line chart goes
    // below it at row 17.
    CheckXlsx(worksheet_insert_chart(worksheet, 1, 6, columns));

    lxw_chart *line = workbook_add_chart(book.book(), LXW_CHART_LINE);
    lxw_chart_series *cumulative = chart_add_series(line, nullptr, nullptr);
    // The line chart plots column 4 (cumulative depth) against column 1 (block end).
    chart_series_set_categories(cumulative, sheet.constData(), lxw_row_t(cells.firstRow), 1,
                                lxw_row_t(cells.lastRow), 1);
    chart_series_set_values(cumulative, sheet.constData(), lxw_row_t(cells.firstRow), 4,
                            lxw_row_t(cells.lastRow), 4);
    chart_series_set_name(cumulative, "累计雨量 (mm)");
    chart_title_set_name(line, "累计雨量");
    chart_axis_set_name(line->x_axis, "时段结束 (min)");
    chart_axis_set_name(line->y_axis, "累计雨量 H (mm)");
    chart_legend_set_position(line, LXW_CHART_LEGEND_NONE);
    CheckXlsx(worksheet_insert_chart(worksheet, 17, 6, line));
}

TTextRows CaptionedComparisonRows(const std::vector<TCheckComparison> &comparisons,
                                  const TDesignStormCaption &caption)
{
    // Two caption rows come before the comparison rows, which is why the callers pass captionRows
    // 2 and repeat 3 rows.
    TTextRows rows{{ComparisonSheetName, caption.city}, {QStringLiteral("公式"), caption.formula}};
    rows.append(CheckComparisonRows(comparisons));
    return rows;
}

} // namespace

QByteArray IntensityTableWorkbook(const TIntensityTable &table, const TDesignStormCaption &caption,
                                  const std::vector<TCheckComparison> &comparisons)
{
    return XlsxWorkbookBytes([&](TXlsxWorkbook &book) {
        // The table has 3 caption rows, so the header is row 3 and rows 0 to 3 repeat on each
        // page.
        SetPrintLayout(book.addSheet({TableSheetName, CaptionedIntensityTableRows(table, caption), 3, {}, {}}), 4);
        // The comparison sheet is added only when there are published values to compare.
        if (!comparisons.empty())
            SetPrintLayout(book.addSheet({ComparisonSheetName, CaptionedComparisonRows(comparisons, caption), 2, {}, {}}),
                           3);
    });
}

QByteArray IntensityCurvesWorkbook(const TIntensityTable &table, const TDesignStormCaption &caption)
{
    return XlsxWorkbookBytes([&](TXlsxWorkbook &book) {
        const TWorkbookSheet sheet{TableSheetName, CaptionedIntensityTableRows(table, caption), 3, {}, {}};
        lxw_worksheet *worksheet = book.addSheet(sheet);
        SetPrintLayout(worksheet, sheet.captionRows + 1);
        // Without durations the sheet stays without a chart; the row range computed below would
        // end before it starts.
        if (table.durations.isEmpty())
            return;
        const QByteArray name = sheet.name.toUtf8();
        // With 3 caption rows, the header is row 3 and n durations fill rows 4 to 3+n.
        const lxw_row_t first = lxw_row_t(sheet.captionRows + 1);
        const lxw_row_t last = lxw_row_t(sheet.captionRows + table.durations.size());
        lxw_chart *chart = workbook_add_chart(book.book(), LXW_CHART_SCATTER_STRAIGHT);
        // One series per return period: period c is in column 1+c, and its name is read from the
        // header cell above the data.
        for (qsizetype c = 0; c < table.periods.size(); ++c) {
            lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
            chart_series_set_categories(series, name.constData(), first, 0, last, 0);
            chart_series_set_values(series, name.constData(), first, lxw_col_t(1 + c), last, lxw_col_t(1 + c));
            chart_series_set_name_range(series, name.constData(), first - 1, lxw_col_t(1 + c));
        }
        const QByteArray title = (caption.city + QStringLiteral(" 暴雨强度曲线")).toUtf8();
        chart_title_set_name(chart, title.constData());
        chart_axis_set_name(chart->x_axis, "降雨历时 t (min)");
        const QByteArray unit = UnitLabel(table.unit).toUtf8();
        chart_axis_set_name(chart->y_axis, unit.constData());
        chart_legend_set_position(chart, LXW_CHART_LEGEND_RIGHT);
        // The periods fill columns 1 to n, so the chart at column n+2 leaves one blank column; 3
        // periods put it at column 5.
        CheckXlsx(worksheet_insert_chart(worksheet, 1, lxw_col_t(table.periods.size() + 2), chart));
    });
}

QByteArray CheckComparisonWorkbook(const std::vector<TCheckComparison> &comparisons,
                                   const TDesignStormCaption &caption)
{
    return XlsxWorkbookBytes(
        [&](TXlsxWorkbook &book) {
            SetPrintLayout(book.addSheet({ComparisonSheetName, CaptionedComparisonRows(comparisons, caption), 2, {}, {}}), 3);
        });
}

namespace {

void AddHyetographSheet(TXlsxWorkbook &book, const THyetograph &hyetograph, const TDesignStormCaption &caption,
                        const QString &name)
{
    // captionRows starts at 0 and is derived here: the rows after the caption are one header row
    // and one row per block. Example: 15 rows and 10 blocks give 15-10-1 = 4 caption rows.
    TWorkbookSheet sheet{name, CaptionedHyetographRows(hyetograph, caption), 0, {}, {}};
    sheet.captionRows = int(sheet.rows.size() - hyetograph.blocks.size()) - 1;
    lxw_worksheet *worksheet = book.addSheet(sheet);
    SetPrintLayout(worksheet, sheet.captionRows + 1);
    // A storm without blocks gets its sheet but no charts.
    if (!hyetograph.blocks.empty())
        AddHyetographCharts(book, worksheet, sheet.name,
                            {sheet.captionRows + 1, sheet.captionRows + int(hyetograph.blocks.size())},
                            HyetographPatternName(hyetograph.request.pattern));
}

// All return periods' intensities side by side, charted as one line each.
void AddSummarySheet(TXlsxWorkbook &book, const std::vector<THyetograph> &storms, const TDesignStormCaption &caption)
{
    TWorkbookSheet sheet{HyetographSummarySheetName, {}, 3, {}, {}};
    // Three caption rows, matching the captionRows of 3 set above.
    sheet.rows = {{HyetographPatternName(storms.front().request.pattern), caption.city},
                  {QStringLiteral("公式"), caption.formula},
                  {QStringLiteral("单位"), QStringLiteral("时段平均雨强(mm/h)；末行为总雨量(mm)")}};
    sheet.rows.append(HyetographSummaryRows(storms));
    lxw_worksheet *worksheet = book.addSheet(sheet);
    SetPrintLayout(worksheet, sheet.captionRows + 1);
    const QByteArray name = sheet.name.toUtf8();
    const int first = sheet.captionRows + 1;
    // Every series uses the first storm's block count for its rows, so the storms are expected to
    // share it, and storms must not be empty.
    const int last = first + int(storms.front().blocks.size()) - 1;
    lxw_chart *chart = workbook_add_chart(book.book(), LXW_CHART_LINE);
    for (size_t i = 0; i < storms.size(); ++i) {
        lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
        chart_series_set_categories(series, name.constData(), lxw_row_t(first), 0, lxw_row_t(last), 0);
        // Column 0 holds the categories; storm i's intensities are in column 2+i, named by the
        // header cell above them.
        chart_series_set_values(series, name.constData(), lxw_row_t(first), lxw_col_t(2 + i), lxw_row_t(last),
                                lxw_col_t(2 + i));
        chart_series_set_name_range(series, name.constData(), lxw_row_t(first - 1), lxw_col_t(2 + i));
    }
    const QByteArray title = (HyetographPatternName(storms.front().request.pattern) + QStringLiteral(" 各重现期时段平均雨强")).toUtf8();
    chart_title_set_name(chart, title.constData());
    chart_axis_set_name(chart->x_axis, "时段开始 (min)");
    chart_axis_set_name(chart->y_axis, "雨强 i (mm/h)");
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
    // The last value column is 1+storms.size(), so placing the chart at 3+storms.size() leaves one
    // blank column.
    CheckXlsx(worksheet_insert_chart(worksheet, 1, lxw_col_t(3 + storms.size()), chart));
}

} // namespace

QByteArray HyetographWorkbook(const THyetograph &hyetograph, const TDesignStormCaption &caption)
{
    return XlsxWorkbookBytes(
        [&](TXlsxWorkbook &book) { AddHyetographSheet(book, hyetograph, caption, HyetographPatternName(hyetograph.request.pattern)); });
}

QByteArray HyetographsWorkbook(const std::vector<THyetograph> &storms, const TDesignStormCaption &caption)
{
    // A single storm gets the one-sheet book, named after the pattern, with no summary sheet.
    if (storms.size() == 1)
        return HyetographWorkbook(storms.front(), caption);
    return XlsxWorkbookBytes([&](TXlsxWorkbook &book) {
        // Added first, the summary becomes the workbook's first sheet.
        AddSummarySheet(book, storms, caption);
        for (const THyetograph &storm : storms)
            AddHyetographSheet(book, storm, caption, HyetographPeriodSheetName(storm));
    });
}

QString HyetographPeriodSheetName(const THyetograph &hyetograph)
{
    // The period is formatted by FormatGeneral, so a period of 5 gives "P=5年".
    return QStringLiteral("P=%1年").arg(FormatGeneral(hyetograph.request.period));
}
