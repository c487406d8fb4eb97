// The network as a table the user is still typing: rows of cells in the
// columns of SewerNetworkColumns(), read as far as they go.
//
// A row whose cells do not read, or that the network refuses (a duplicate
// id, a second outgoing segment, two ground levels at a node, a cycle), is
// left out with the message at its cell; so is every row downstream of a row
// left out, because its flow would be missing what drains through that row.
// The rows left are the network the design runs on. Rows whose cells are all
// empty are neither segments nor problems.
#pragma once

#include "DesignStormExport.h"
#include "SewerNetwork.h"

#include <optional>
#include <vector>

struct TSewerTableProblem
{
    int row = 0;
    TSewerField field = TSewerField::Id;
    QString message;
};

struct TSewerTableReading
{
    // The rows that read, in table order; none when no row does. A
    // segment's line is its row's number (1 for the first row).
    std::optional<TSewerNetwork> network;
    // Per row: the index into network->segments(), or -1.
    std::vector<int> segmentOfRow;
    // Per row: why it is left out; empty for a segment and a blank row.
    QStringList rowRemarks;
    std::vector<TSewerTableProblem> problems;
};

TSewerTableReading ReadSewerNetworkTable(const TTextRows &rows);
