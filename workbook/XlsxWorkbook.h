// One .xlsx workbook being written with libxlsxwriter: sheets of text rows
// in which a cell that reads as a number becomes that number, with a number
// format that shows the decimals the text had ("0.740" stays 0.740, "+1.25"
// keeps its sign). The design-storm and the sewer workbooks are made of it.
//
// libxlsxwriter writes to a file: XlsxWorkbookBytes fills a book in a
// temporary folder and hands back its bytes, which the caller saves as it
// saves every other export.
#pragma once

#include "DesignStormExport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

struct TWorkbookSheet
{
    QString name;
    TTextRows rows;
    // Rows of caption above the table's header row; they and the header are bold.
    int captionRows = 0;
    // Columns kept as text below the header even where a cell reads as a number (names).
    QList<int> textColumns;
    // Rows (indexes into rows) filled as the windows mark a warning.
    QList<int> warnedRows;
    // Widths other than the default, by column; each column's width is set
    // once (overlapping <col> ranges are invalid).
    QHash<int, double> columnWidths;
};

class TXlsxWorkbook
{
public:
    explicit TXlsxWorkbook(const QString &path);
    ~TXlsxWorkbook();
    TXlsxWorkbook(const TXlsxWorkbook &) = delete;
    TXlsxWorkbook &operator=(const TXlsxWorkbook &) = delete;

    lxw_worksheet *addSheet(const TWorkbookSheet &sheet);
    lxw_workbook *book() const { return m_book; }
    // Raises OmbrolexError when the book cannot be finished.
    void close();

private:
    lxw_format *cellFormat(const QString &numberFormat, bool bold, bool warned);

    QByteArray m_path;
    lxw_workbook *m_book;
    QHash<QString, lxw_format *> m_formats;
};

// Raises OmbrolexError with libxlsxwriter's reason.
void CheckXlsx(int error);
QByteArray XlsxWorkbookBytes(const std::function<void(TXlsxWorkbook &)> &fill);
