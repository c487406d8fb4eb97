#include "DesignStormWorkbook.h"

#include "OmbrolexError.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <optional>

namespace {

struct Sheet
{
    QString name;
    TTextRows rows;
    // Rows of caption above the table's header row.
    int captionRows = 0;
};

// Which cells of the hyetograph's sheet the charts read.
struct HyetographCharts
{
    int firstRow = 0;
    int lastRow = 0;
};

void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw OmbrolexError(QStringLiteral("无法生成Excel工作簿：%1").arg(QString::fromUtf8(lxw_strerror(error))));
}

// A cell's number and the Excel format that shows it as the text did.
struct NumberCell
{
    double value = 0;
    QString format;
};

std::optional<NumberCell> ReadNumberCell(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^([+-]?)\d+(?:\.(\d+))?$)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype decimals = match.capturedLength(2);
    QString digits = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
    QString format = digits;
    // A written plus sign says "a deviation": keep it on every positive one.
    if (match.captured(1) == QLatin1String("+"))
        format = QStringLiteral("+%1;-%1;%1").arg(digits);
    return NumberCell{text.toDouble(), format};
}

class Workbook
{
public:
    explicit Workbook(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_book(workbook_new(m_path.constData()))
    {
        if (!m_book)
            throw OmbrolexError(QStringLiteral("无法生成Excel工作簿：%1").arg(path));
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
    }
    ~Workbook()
    {
        // A book never closed still owns its memory and temporary files.
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_worksheet *addSheet(const Sheet &sheet)
    {
        lxw_worksheet *worksheet = workbook_add_worksheet(m_book, sheet.name.toUtf8().constData());
        if (!worksheet)
            throw OmbrolexError(QStringLiteral("无法生成Excel工作簿：工作表“%1”").arg(sheet.name));
        int widest = 0;
        for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
            const bool heading = r <= sheet.captionRows;
            for (qsizetype c = 0; c < sheet.rows[r].size(); ++c) {
                const QString &text = sheet.rows[r][c];
                if (text.isEmpty())
                    continue;
                const std::optional<NumberCell> number = r > sheet.captionRows ? ReadNumberCell(text) : std::nullopt;
                if (number) {
                    Check(worksheet_write_number(worksheet, lxw_row_t(r), lxw_col_t(c), number->value,
                                                 numberFormat(number->format)));
                } else {
                    Check(worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(),
                                                 heading ? m_bold : nullptr));
                }
            }
            widest = std::max(widest, int(sheet.rows[r].size()));
        }
        if (widest > 0)
            Check(worksheet_set_column(worksheet, 0, lxw_col_t(widest - 1), 14, nullptr));
        return worksheet;
    }

    void addHyetographCharts(lxw_worksheet *worksheet, const QString &sheetName, const HyetographCharts &cells)
    {
        const QByteArray sheet = sheetName.toUtf8();
        lxw_chart *columns = workbook_add_chart(m_book, LXW_CHART_COLUMN);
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
        Check(worksheet_insert_chart(worksheet, 1, 6, columns));

        lxw_chart *line = workbook_add_chart(m_book, LXW_CHART_LINE);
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
        Check(worksheet_insert_chart(worksheet, 17, 6, line));
    }

    void close()
    {
        lxw_workbook *book = m_book;
        m_book = nullptr;
        Check(workbook_close(book));
    }

private:
    lxw_format *numberFormat(const QString &text)
    {
        lxw_format *&format = m_formats[text];
        if (!format) {
            format = workbook_add_format(m_book);
            format_set_num_format(format, text.toUtf8().constData());
        }
        return format;
    }

    QByteArray m_path;
    lxw_workbook *m_book;
    lxw_format *m_bold = nullptr;
    QHash<QString, lxw_format *> m_formats;
};

// libxlsxwriter writes to a file; the caller saves the bytes as it saves
// every other export.
template<typename Fill>
QByteArray WorkbookBytes(Fill fill)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw OmbrolexError(QStringLiteral("无法生成Excel工作簿：%1").arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    {
        Workbook book(path);
        fill(book);
        book.close();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("无法生成Excel工作簿：%1").arg(file.errorString()));
    return file.readAll();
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
    return WorkbookBytes([&](Workbook &book) {
        book.addSheet({TableSheetName, CaptionedIntensityTableRows(table, caption), 3});
        if (!comparisons.empty())
            book.addSheet({ComparisonSheetName, CaptionedComparisonRows(comparisons, caption), 2});
    });
}

QByteArray CheckComparisonWorkbook(const std::vector<TCheckComparison> &comparisons,
                                   const TDesignStormCaption &caption)
{
    return WorkbookBytes(
        [&](Workbook &book) { book.addSheet({ComparisonSheetName, CaptionedComparisonRows(comparisons, caption), 2}); });
}

QByteArray HyetographWorkbook(const THyetograph &hyetograph, const TDesignStormCaption &caption)
{
    return WorkbookBytes([&](Workbook &book) {
        const Sheet sheet{HyetographSheetName, CaptionedHyetographRows(hyetograph, caption), 3};
        lxw_worksheet *worksheet = book.addSheet(sheet);
        if (!hyetograph.blocks.empty())
            book.addHyetographCharts(worksheet, sheet.name,
                                     {sheet.captionRows + 1, sheet.captionRows + int(hyetograph.blocks.size())});
    });
}
