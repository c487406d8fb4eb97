// The network file: a CSV table with a header row and one row per segment.
//
// The bytes are UTF-8 (with or without a byte-order mark) or, where they are
// no UTF-8, GBK as Excel saves CSV on a Chinese Windows. Columns are found by
// their header in any order, Chinese or English (管长(m) or length_m; full-
// width brackets and blanks in a header do not matter); other columns are
// ignored. Rows whose cells are all empty are skipped. Every failure raises
// OmbrolexError naming the line, the segment and the column.
#pragma once

#include "SewerNetwork.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct TSewerColumn
{
    QString name;    // as the table prints it
    QString alias;   // English
    bool required;
};

// The columns in the order the documentation lists them.
const std::vector<TSewerColumn> &SewerNetworkColumns();

QString DecodeSewerNetworkText(const QByteArray &bytes);
std::vector<TSewerSegment> ParseSewerNetworkCsv(const QString &text);
// Decoded, parsed and built into a checked network.
TSewerNetwork ReadSewerNetwork(const QByteArray &bytes);
