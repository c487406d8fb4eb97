#include "DesignStormWorkbook.h"

#include "XlsxWorkbook.h"

#include <xlsxwriter.h>

namespace {

// Which cells of the hyetograph's sheet the charts read.
struct HyetographCharts
{
    int firstRow = 0;
    int lastRow = 0;
};

void AddHyetographCharts(TXlsxWorkbook &book, lxw_worksheet *worksheet, const QString &sheetName,
                         const HyetographCharts &cells)
{
    const QByteArray sheet = sheetName.toUtf8();
    lxw_chart *columns = workbook_add_chart(book.book(), LXW_CHART_COLUMN);
    lxw_chart_series *intensity = chart_add_series(columns, nullptr, nullptr);
    chart_series_set_categories(intensity, sheet.constData(), lxw_row_t(cells.firstRow), 0,
                                lxw_row_t(cells.lastRow), 0);
    chart_series_set_values(intensity, sheet.constData(), lxw_row_t(cells.firstRow), 3,
                            lxw_row_t(cells.lastRow), 3);
    chart_series_set_name(intensity, "时段平均雨强 (mm/h)");
    chart_set_series_gap(columns, 0);
    chart_title_set_name(columns, "芝加哥雨型 时段平均雨强");
    chart_axis_set_name(columns->x_axis, "时段开始 (min)");
    chart_axis_set_name(columns->y_axis, "雨强 i (mm/h)");
    chart_legend_set_position(columns, LXW_CHART_LEGEND_NONE);
    CheckXlsx(worksheet_insert_chart(worksheet, 1, 6, columns));

    lxw_chart *line = workbook_add_chart(book.book(), LXW_CHART_LINE);
    lxw_chart_series *cumulative = chart_add_series(line, nullptr, nullptr);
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
    TTextRows rows{{ComparisonSheetName, caption.city}, {QStringLiteral("公式"), caption.formula}};
    rows.append(CheckComparisonRows(comparisons));
    return rows;
}

} // namespace

QByteArray IntensityTableWorkbook(const TIntensityTable &table, const TDesignStormCaption &caption,
                                  const std::vector<TCheckComparison> &comparisons)
{
    return XlsxWorkbookBytes([&](TXlsxWorkbook &book) {
        book.addSheet({TableSheetName, CaptionedIntensityTableRows(table, caption), 3});
        if (!comparisons.empty())
            book.addSheet({ComparisonSheetName, CaptionedComparisonRows(comparisons, caption), 2});
    });
}

QByteArray CheckComparisonWorkbook(const std::vector<TCheckComparison> &comparisons,
                                   const TDesignStormCaption &caption)
{
    return XlsxWorkbookBytes(
        [&](TXlsxWorkbook &book) { book.addSheet({ComparisonSheetName, CaptionedComparisonRows(comparisons, caption), 2}); });
}

QByteArray HyetographWorkbook(const THyetograph &hyetograph, const TDesignStormCaption &caption)
{
    return XlsxWorkbookBytes([&](TXlsxWorkbook &book) {
        const TWorkbookSheet sheet{HyetographSheetName, CaptionedHyetographRows(hyetograph, caption), 3};
        lxw_worksheet *worksheet = book.addSheet(sheet);
        if (!hyetograph.blocks.empty())
            AddHyetographCharts(book, worksheet, sheet.name,
                                {sheet.captionRows + 1, sheet.captionRows + int(hyetograph.blocks.size())});
    });
}
