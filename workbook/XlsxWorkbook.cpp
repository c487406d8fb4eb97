/*
 * Writes sheets of text rows into an xlsx file through libxlsxwriter and returns the file's bytes.
 * XlsxWorkbookBytes creates the file in a temporary folder, lets the caller fill a TXlsxWorkbook,
 * closes it so the library writes the file, and reads the file back. addSheet turns each cell into
 * a number, a blank or a string. cellFormat shares one lxw_format for each combination of number
 * format, bold and fill. Every library error becomes an OmbrolexError through CheckXlsx.
 */
#include "XlsxWorkbook.h"

#include "OmbrolexError.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <optional>

namespace {

// The windows' yellow of a row with a warning.
constexpr lxw_color_t WarnedFill = 0xFFF2C2;

// A cell's number and the Excel format that shows it as the text did.
struct NumberCell
{
    double value = 0;
    QString format;
};

std::optional<NumberCell> ReadNumberCell(const QString &text)
{
    // An optional sign, digits and an optional decimal part; "1e5", ".5" and "1,5" do not match
    // and stay text.
    static const QRegularExpression number(QStringLiteral(R"(^([+-]?)\d+(?:\.(\d+))?$)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype decimals = match.capturedLength(2);
    // The number of decimals sets the format: "0.740" has 3 and gives "0.000", and "12" gives "0".
    QString digits = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
    QString format = digits;
    // A written plus sign says "a deviation": keep it on every positive one.
    if (match.captured(1) == QLatin1String("+"))
        format = QStringLiteral("+%1;-%1;%1").arg(digits);
    return NumberCell{text.toDouble(), format};
}

} // namespace

void CheckXlsx(int error)
{
    if (error != LXW_NO_ERROR)
        throw OmbrolexError(
            QStringLiteral("无法生成Excel工作簿：%1").arg(QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

TXlsxWorkbook::TXlsxWorkbook(const QString &path)
    : m_path(QFile::encodeName(path))
    , m_book(workbook_new(m_path.constData()))
{
    if (!m_book)
        throw OmbrolexError(QStringLiteral("无法生成Excel工作簿：%1").arg(path));
}

// close() sets m_book to null, so a book already closed is not closed again here.
TXlsxWorkbook::~TXlsxWorkbook()
{
    // A book never closed still owns its memory and temporary files.
    if (m_book)
        workbook_close(m_book);
}

lxw_worksheet *TXlsxWorkbook::addSheet(const TWorkbookSheet &sheet)
{
    lxw_worksheet *worksheet = workbook_add_worksheet(m_book, sheet.name.toUtf8().constData());
    if (!worksheet)
        throw OmbrolexError(QStringLiteral("无法生成Excel工作簿：工作表“%1”").arg(sheet.name));
    int widest = 0;
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        // Rows up to and including the header row (captionRows) are never read as numbers, and
        // their text is bold.
        const bool heading = r <= sheet.captionRows;
        const bool warned = sheet.warnedRows.contains(int(r));
        for (qsizetype c = 0; c < sheet.rows[r].size(); ++c) {
            const QString &text = sheet.rows[r][c];
            // An empty cell is skipped unless its row is warned; there, a blank cell with the fill
            // keeps the yellow band unbroken.
            if (text.isEmpty() && !warned)
                continue;
            const std::optional<NumberCell> number = heading || sheet.textColumns.contains(int(c))
                                                         ? std::nullopt
                                                         : ReadNumberCell(text);
            if (number) {
                CheckXlsx(worksheet_write_number(worksheet, lxw_row_t(r), lxw_col_t(c), number->value,
                                                 cellFormat(number->format, false, warned)));
            } else if (text.isEmpty()) {
                CheckXlsx(worksheet_write_blank(worksheet, lxw_row_t(r), lxw_col_t(c), cellFormat({}, false, warned)));
            } else {
                CheckXlsx(worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(),
                                                 cellFormat({}, heading, warned)));
            }
        }
        widest = std::max(widest, int(sheet.rows[r].size()));
    }
    // Columns given a width count as well, even beyond the widest row.
    for (const int c : sheet.columnWidths.keys())
        widest = std::max(widest, c + 1);
    // Runs of columns of one width, each column in one run.
    const auto width = [&](int c) { return sheet.columnWidths.value(c, 14); };
    // Columns of equal width share one set_column call: widths 14, 14, 14, 48 give columns 0 to 2
    // at 14 and column 3 at 48, with 14 as the default.
    for (int first = 0; first < widest;) {
        int last = first;
        while (last + 1 < widest && width(last + 1) == width(first))
            ++last;
        CheckXlsx(worksheet_set_column(worksheet, lxw_col_t(first), lxw_col_t(last), width(first), nullptr));
        first = last + 1;
    }
    return worksheet;
}

void TXlsxWorkbook::close()
{
    lxw_workbook *book = m_book;
    // m_book is cleared before closing, so the destructor does not close it again even when
    // closing fails and CheckXlsx throws.
    m_book = nullptr;
    CheckXlsx(workbook_close(book));
}

lxw_format *TXlsxWorkbook::cellFormat(const QString &numberFormat, bool bold, bool warned)
{
    // With nothing to set, the cell takes the library's default format.
    if (numberFormat.isEmpty() && !bold && !warned)
        return nullptr;
    // The key holds all three settings, e.g. "0.00|0|1" for two decimals, not bold, filled.
    const QString key = QStringLiteral("%1|%2|%3").arg(numberFormat).arg(int(bold)).arg(int(warned));
    // A reference into the map, so a newly made format is stored in place for the next cell with
    // the same key.
    lxw_format *&format = m_formats[key];
    if (!format) {
        format = workbook_add_format(m_book);
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.toUtf8().constData());
        if (bold)
            format_set_bold(format);
        if (warned) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, WarnedFill);
        }
    }
    return format;
}

QByteArray XlsxWorkbookBytes(const std::function<void(TXlsxWorkbook &)> &fill)
{
    // The folder and the file are removed when it goes out of scope, after the bytes are read.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw OmbrolexError(QStringLiteral("无法生成Excel工作簿：%1").arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    {
        // The inner scope destroys the book before the file is read; if fill throws, the
        // destructor still closes the book.
        TXlsxWorkbook book(path);
        fill(book);
        // Nothing is on disk until close, which writes the whole file.
        book.close();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("无法生成Excel工作簿：%1").arg(file.errorString()));
    return file.readAll();
}
