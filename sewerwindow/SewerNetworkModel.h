// The network table the user types into: one row of texts per segment in the
// columns of the network file (SewerNetworkColumns), kept exactly as typed.
//
// The model only holds and edits the texts; what they mean comes from the
// core (ReadSewerNetworkTable), whose problems the window hands back with
// setProblems so that a wrong cell is coloured and carries the message as
// its tip. Pasting takes a block of tab-separated cells from a spreadsheet;
// a block that starts with a header row of the file's column names goes
// into those columns, whatever their order. A row may hold more cells than
// the columns: a file's columns the table does not know, carried along.
//
// Typing, pasting, adding and removing rows go on its undo stack; a file
// read (setRows) starts the stack afresh.
#pragma once

#include "DesignStormExport.h"
#include "SewerNetworkTable.h"

#include <QAbstractTableModel>
#include <QHash>

#include <functional>

class QUndoStack;

class TSewerNetworkModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TSewerNetworkModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    const TTextRows &rows() const { return m_rows; }
    void setRows(const TTextRows &rows);
    QUndoStack *undoStack() const { return m_undo; }
    // Puts the block at (row, column), adding rows below as needed.
    void paste(int row, int column, const QString &text);
    // The core's reading of the rows; shown until the next call.
    void setProblems(const TSewerTableReading &reading);
    // The message shown at a cell, empty where it reads.
    QString problemAt(int row, int column) const;

Q_SIGNALS:
    // The texts changed: typed, pasted, rows added or removed, a file read.
    void edited();

private:
    friend class TSewerTableChange;
    friend class TSewerCellEdit;
    // Runs a change of rows as one step of the undo stack.
    void changeRows(const QString &text, const std::function<void()> &change);
    void restoreRows(const TTextRows &rows);
    void writeCell(int row, int column, const QString &text);

    TTextRows m_rows;
    QHash<quint64, QString> m_problems;
    QUndoStack *m_undo;
    bool m_changing = false;
};
