// The 雨水管渠水力计算表 beside the network: the core's rows as it prints
// them (SewerDesignRows), one per segment typed, in the table's order.
//
// A row with warnings in 备注 is coloured; a segment the design left out
// (a wrong cell in it or above it) keeps its id and says why in 备注. The
// vertical header is the network table's row number.
#pragma once

#include "DesignStormExport.h"
#include "SewerDesign.h"
#include "SewerNetworkTable.h"

#include <QAbstractTableModel>

#include <optional>

class TSewerResultModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TSewerResultModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The design of the rows the reading kept (none when nothing designs).
    void showDesign(const TTextRows &input, const TSewerTableReading &reading, const std::optional<TSewerDesign> &design);
    // The cells of a row as shown.
    const QStringList &rowCells(int row) const { return m_rows[row].cells; }
    // The network table's row a row shows.
    int inputRow(int row) const { return m_rows[row].inputRow; }
    enum class RowKind { Designed, Warned, LeftOut };
    // A row left out shows its id, nodes and length, then the reason from here on.
    static constexpr int ReasonColumn = 4;
    RowKind rowKind(int row) const { return m_rows[row].kind; }

private:
    struct Row
    {
        int inputRow = 0;
        QStringList cells;
        RowKind kind = RowKind::Designed;
    };
    QStringList m_header;
    QList<Row> m_rows;
};
