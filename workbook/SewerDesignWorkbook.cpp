/*
 * Puts the sewer design table on one sheet: the caption rows, then one header and one row per
 * segment. The first three columns and the remarks column stay text, and the remarks column is 48
 * wide. Every data row with a remark is listed in warnedRows so that it is filled yellow. The
 * sheet is written with the header rows and the first column frozen.
 */
#include "SewerDesignWorkbook.h"

#include "SewerDesignTable.h"
#include "XlsxWorkbook.h"

#include <xlsxwriter.h>

QByteArray SewerDesignWorkbook(const TSewerDesign &design, const TDesignStormCaption &caption)
{
    const TTextRows captionRows = SewerDesignCaptionRows(design, caption);
    TWorkbookSheet sheet{SewerDesignSheetName, captionRows, int(captionRows.size())};
    sheet.rows.append(SewerDesignRows(design));
    // The remarks are the last column of the last row, which is a segment row.
    const int remarksColumn = int(sheet.rows.back().size()) - 1;
    // Segment and node names such as "1" stay names.
    sheet.textColumns = {0, 1, 2, remarksColumn};
    sheet.columnWidths.insert(remarksColumn, 48);
    // The loop starts at captionRows+1, so the caption rows and the header are never marked.
    for (qsizetype r = sheet.captionRows + 1; r < sheet.rows.size(); ++r) {
        if (!sheet.rows[r].back().isEmpty())
            sheet.warnedRows.append(int(r));
    }
    return XlsxWorkbookBytes([&](TXlsxWorkbook &book) {
        lxw_worksheet *worksheet = book.addSheet(sheet);
        // The header and the segments' names stay in sight.
        worksheet_freeze_panes(worksheet, lxw_row_t(sheet.captionRows + 1), 1);
    });
}
