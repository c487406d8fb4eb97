/*
 * Serves the storm sewer result table to a Qt view, one row per non-blank row of the network
 * table. showDesign rebuilds all rows at once: input rows that map to a designed segment take the
 * matching line of SewerDesignRows, and the rest keep what was typed plus a reason. data picks
 * text, tooltip, colour and alignment from the row's kind and from whether the column is the last
 * one, the remarks.
 */
#include "SewerResultModel.h"

#include "SewerDesignTable.h"

#include <QColor>

namespace {

const QColor WarnedColour(255, 242, 194);
const QColor LeftOutColour(255, 199, 199);

bool IsBlank(const QStringList &cells)
{
    for (const QString &cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

TSewerResultModel::TSewerResultModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_header(SewerDesignRows(TSewerDesign{}).front())
{
}

int TSewerResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TSewerResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_header.size());
}

QVariant TSewerResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The last column is 备注; on designed rows it holds the warnings, on left-out rows the reason.
    const Row &row = m_rows[index.row()];
    const bool remarks = index.column() == m_header.size() - 1;
    const bool leftOut = row.kind == RowKind::LeftOut;
    switch (role) {
    case Qt::DisplayRole:
        // The reason fills the cells that have no numbers (the window spans them).
        if (leftOut && index.column() == ReasonColumn)
            return row.cells.back();
        // value() returns an empty string when a row has fewer cells than the column index.
        return row.cells.value(index.column());
    case Qt::ToolTipRole:
        // A left-out row shows its reason as a tooltip on every cell, not only under ReasonColumn.
        return remarks || leftOut ? row.cells.back() : QVariant();
    case Qt::BackgroundRole:
        if (row.kind == RowKind::LeftOut)
            return LeftOutColour;
        if (row.kind == RowKind::Warned)
            return WarnedColour;
        return {};
    case Qt::TextAlignmentRole:
        if (leftOut && index.column() == ReasonColumn)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        // Columns 0 to 2 are text and left aligned; later ones are numbers and right aligned,
        // except the remarks.
        return int(index.column() >= 3 && !remarks ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TSewerResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return m_rows[section].inputRow + 1;
    return m_header[section];
}

void TSewerResultModel::showDesign(const TTextRows &input, const TSewerTableReading &reading,
                                   const std::optional<TSewerDesign> &design)
{
    beginResetModel();
    m_rows.clear();
    // Made once, so each designed row copies its line from the same printed table.
    const TTextRows printed = design ? SewerDesignRows(*design) : TTextRows{};
    for (int r = 0; r < int(input.size()); ++r) {
        if (IsBlank(input[r]))
            continue;
        // reading.segmentOfRow is indexed by input row and must cover all of input; a negative
        // value means the row did not become a segment.
        const int segment = reading.segmentOfRow[size_t(r)];
        Row row;
        row.inputRow = r;
        if (design && segment >= 0) {
            // Plus one to skip the header row of the printed table.
            row.cells = printed[segment + 1];
            // An empty remarks cell means the segment designed without warnings.
            row.kind = row.cells.back().isEmpty() ? RowKind::Designed : RowKind::Warned;
        } else {
            // What was typed, and why nothing was calculated.
            row.cells = QStringList(m_header.size(), QString());
            // Columns 0 to 3, the ones before ReasonColumn, are copied; missing input cells come
            // out empty.
            for (int c = 0; c < ReasonColumn; ++c)
                row.cells[c] = input[r].value(c).trimmed();
            // Falls back to 未计算 when the reading gave this row no remark.
            row.cells.back() = reading.rowRemarks.value(r).isEmpty() ? QStringLiteral("未计算") : reading.rowRemarks.value(r);
            row.kind = RowKind::LeftOut;
        }
        m_rows.append(row);
    }
    endResetModel();
}
