// The network file: a CSV table with a header row and one row per segment.
//
// The bytes are UTF-8 (with or without a byte-order mark) or, where they are
// no UTF-8, GBK as Excel saves CSV on a Chinese Windows. Columns are found by
// their header in any order, Chinese or English (管长(m) or length_m; full-
// width brackets and blanks in a header do not matter); other columns are
// ignored. Rows whose cells are all empty are skipped. Every failure raises
// OmbrolexError naming the line, the segment and the column.
#pragma once

#include "DesignStormExport.h"
#include "SewerNetwork.h"

#include <QByteArray>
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
};
TSewerFileForm SewerFileFormOf(const QByteArray &bytes);
// The header row of SewerNetworkColumns(), then the rows as they are, as CSV
// in the given form. Raises when a cell cannot be written in GBK.
QByteArray SewerNetworkFileBytes(const TTextRows &rows, const TSewerFileForm &form);
