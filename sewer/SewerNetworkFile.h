// The network file: a CSV table with a header row and one row per segment.
//
// The bytes are UTF-8 (with or without a byte-order mark) or, where they are
// no UTF-8, GBK as Excel saves CSV on a Chinese Windows. Cells are separated
// by commas, or by ";" or tabs as Excel writes them where the decimal mark is
// a comma: the separator under which the header names the most of the
// columns below is the file's. Columns are found by
// their header in any order, Chinese or English (管长(m) or length_m; full-
// width brackets and blanks in a header do not matter); other columns are
// ignored. Rows whose cells are all empty are skipped. Every failure raises
// OmbrolexError naming the line, the segment and the column.
#pragma once

#include "DesignStormExport.h"
#include "SewerNetwork.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

struct TSewerColumn
{
    QString name;    // as the table prints it
    QString alias;   // English
    bool required;
};

// The columns in the order the documentation lists them.
const std::vector<TSewerColumn> &SewerNetworkColumns();

// The column of SewerNetworkColumns() a header names, or -1.
int SewerColumnOfHeader(const QString &header);

QString DecodeSewerNetworkText(const QByteArray &bytes);
// The rows under the header in the order of SewerNetworkColumns(), each cell
// as the file has it ("" for a column the file lacks), with each row's line.
// Raises for a missing or doubled column and an unclosed quote.
struct TSewerNetworkCells
{
    TTextRows rows;
    std::vector<int> lines;
};
TSewerNetworkCells SewerNetworkCells(const QString &text);

struct TSewerCellProblem
{
    TSewerField field;
    QString message;
};
// One row of cells read into a segment, or none when a cell does not read;
// each such cell adds a problem with the message the file reader raises.
std::optional<TSewerSegment> ReadSewerSegmentCells(const QStringList &cells, int line,
                                                   std::vector<TSewerCellProblem> &problems);

std::vector<TSewerSegment> ParseSewerNetworkCsv(const QString &text);
// Decoded, parsed and built into a checked network.
TSewerNetwork ReadSewerNetwork(const QByteArray &bytes);

// How a file was written, so that saving it again changes only what changed.
struct TSewerFileForm
{
    enum class Encoding { Utf8WithMark, Utf8, Gbk };
    Encoding encoding = Encoding::Utf8WithMark;
    QString lineEnd = QStringLiteral("\r\n");
    QChar separator = QLatin1Char(',');
};
TSewerFileForm SewerFileFormOf(const QByteArray &bytes);
// The header row of SewerNetworkColumns(), then the rows as they are, as CSV
// in the given form. Raises when a cell cannot be written in GBK.
QByteArray SewerNetworkFileBytes(const TTextRows &rows, const TSewerFileForm &form);

// A network file as read, to be written back with only what changed
// changed: its header as spelled, its columns in their places (those the
// table does not know ride along in each row after the table's columns),
// its encoding, separator and line ends. Blank records are not rows.
struct TSewerFile
{
    QByteArray bytes;
    TSewerFileForm form;
    QString leading;    // blank lines before the header
    QString headerText; // the header as written
    QStringList header;
    // Per column of SewerNetworkColumns(): the file's column, or -1.
    std::vector<int> columns;
    // The file's columns the table does not know, in the file's order.
    QList<int> otherColumns;
    // Per record: the cells of SewerNetworkColumns(), then otherColumns'.
    TTextRows rows;
    std::vector<int> lines;
    bool endsWithLineEnd = true;
    // Each record's text by its cells, to write an unchanged one as it was.
    QHash<QString, QString> recordTexts;
};
// Raises as SewerNetworkCells does.
TSewerFile ReadSewerFile(const QByteArray &bytes);
// Whether the rows (blank ones aside) are the file's.
bool SewerFileHolds(const TSewerFile &file, const TTextRows &rows);
// The file with the rows in it: its own bytes while it holds them; else
// header, leading lines, form and unchanged records as they were, a column
// the file lacks added at its end once a row fills it, blank rows left out.
// Raises when a cell cannot be written in GBK.
QByteArray SewerFileBytes(const TSewerFile &file, const TTextRows &rows);
