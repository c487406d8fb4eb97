/*
 * Holds the network table as rows of texts and edits them through a QUndoStack. Typing goes
 * through setData as a TSewerCellEdit that writes one cell. Row insertions, removals and pastes
 * run inside changeRows, which snapshots the rows before and after and pushes a TSewerTableChange
 * that swaps whole tables. A paste that needs new rows calls insertRows from inside its own
 * change, and the nesting guard in changeRows folds both into one undo step. Each change of texts
 * ends in edited, and a change of rows or a restore drops the cell problems until setProblems is
 * called again.
 */
#include "SewerNetworkModel.h"

#include "SewerNetworkFile.h"

#include <QColor>
#include <QUndoStack>

#include <algorithm>

namespace {

// Pale red behind a cell with a problem; the parameter boxes use the same colour for a wrong
// number.
const QColor ProblemColour(255, 199, 199);

quint64 CellKey(int row, int column)
{
    // Puts the row in the high 32 bits and the column in the low 32, so each cell gets one hash
    // key: row 2, column 5 gives 2·2^32 + 5.
    return (quint64(quint32(row)) << 32) | quint32(column);
}

int ColumnCount()
{
    return int(SewerNetworkColumns().size());
}

QStringList EmptyRow()
{
    // One empty text per known column, so every known column of a new row can be written by index.
    return QStringList(ColumnCount(), QString());
}

// Lines of tab-separated cells as a spreadsheet copies them; the line break
// after the last row is no row of its own.
QList<QStringList> PastedCells(QString text)
{
    // Windows and old Mac line ends become \n before splitting. Only one trailing break is
    // dropped, so "a\tb\n" is one row of two cells, while "a\n\n" still gives a second row holding
    // one empty cell.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    QList<QStringList> cells;
    if (text.isEmpty())
        return cells;
    for (const QString &line : text.split(QLatin1Char('\n')))
        cells.append(line.split(QLatin1Char('\t')));
    return cells;
}

// The file's column of each cell when the line is a header row, else empty.
QList<int> HeaderColumns(const QStringList &line)
{
    QList<int> columns;
    int named = 0;
    for (const QString &cell : line) {
        // A blank cell maps to -1 and is skipped. A non-blank cell that names no column makes the
        // whole line data, and a line of only blanks is no header either, since named stays 0.
        const int column = cell.trimmed().isEmpty() ? -1 : SewerColumnOfHeader(cell);
        if (column < 0 && !cell.trimmed().isEmpty())
            return {};
        named += column >= 0 ? 1 : 0;
        columns.append(column);
    }
    return named > 0 ? columns : QList<int>{};
}

} // namespace

// A change of rows already made; undone and redone as whole tables, which
// share their unchanged rows.
class TSewerTableChange : public QUndoCommand
{
public:
    TSewerTableChange(TSewerNetworkModel *model, const QString &text, TTextRows before, TTextRows after)
        : QUndoCommand(text), m_model(model), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_model->restoreRows(m_before); }
    void redo() override
    {
        // QUndoStack::push calls redo at once, but the change is already in m_rows, so the first
        // call only marks it done; later redos put back the after-table.
        if (m_done)
            m_model->restoreRows(m_after);
        m_done = true;
    }

private:
    TSewerNetworkModel *m_model;
    TTextRows m_before;
    TTextRows m_after;
    bool m_done = false;
};

// One typed cell. Unlike a table change, its first redo, run by push, is what writes the text.
class TSewerCellEdit : public QUndoCommand
{
public:
    TSewerCellEdit(TSewerNetworkModel *model, int row, int column, QString before, QString after)
        : QUndoCommand(QStringLiteral("输入")), m_model(model), m_row(row), m_column(column),
          m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_model->writeCell(m_row, m_column, m_before); }
    void redo() override { m_model->writeCell(m_row, m_column, m_after); }

private:
    TSewerNetworkModel *m_model;
    int m_row;
    int m_column;
    QString m_before;
    QString m_after;
};

TSewerNetworkModel::TSewerNetworkModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_undo(new QUndoStack(this))
{
}

void TSewerNetworkModel::changeRows(const QString &text, const std::function<void()> &change)
{
    // A nested call, as when paste calls insertRows, joins the outer step instead of pushing its
    // own.
    if (m_changing) {
        change();
        return;
    }
    // Snapshot before running; the after-table is taken only once the change is done.
    const TTextRows before = m_rows;
    m_changing = true;
    change();
    m_changing = false;
    m_undo->push(new TSewerTableChange(this, text, before, m_rows));
}

void TSewerNetworkModel::restoreRows(const TTextRows &rows)
{
    // A reset rather than dataChanged, since an undo may change the row count. Problems point at
    // the old rows, so they go until the next setProblems.
    beginResetModel();
    m_rows = rows;
    m_problems.clear();
    endResetModel();
    emit edited();
}

void TSewerNetworkModel::writeCell(int row, int column, const QString &text)
{
    // Problems are left as they are here; a corrected cell keeps its colour until setProblems is
    // called again.
    m_rows[row][column] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
    emit edited();
}

int TSewerNetworkModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TSewerNetworkModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant TSewerNetworkModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_rows[index.row()][index.column()];
    case Qt::ToolTipRole:
        return m_problems.value(CellKey(index.row(), index.column()));
    case Qt::BackgroundRole:
        if (m_problems.contains(CellKey(index.row(), index.column())))
            return ProblemColour;
        return {};
    case Qt::TextAlignmentRole:
        // Columns from Length onward, except Material, hold numbers and are right-aligned; this
        // rests on the order of TSewerField.
        return int(index.column() >= int(TSewerField::Length) && index.column() != int(TSewerField::Material)
                       ? Qt::AlignRight | Qt::AlignVCenter
                       : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool TSewerNetworkModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString &cell = m_rows[index.row()][index.column()];
    // An unchanged text pushes nothing, so closing an editor without a change leaves no empty undo
    // step.
    if (cell == value.toString())
        return true;
    // The command's redo, run by push, does the write.
    m_undo->push(new TSewerCellEdit(this, index.row(), index.column(), cell, value.toString()));
    return true;
}

QVariant TSewerNetworkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const TSewerColumn &column = SewerNetworkColumns()[size_t(section)];
    if (role == Qt::DisplayRole)
        return column.name;
    if (role == Qt::ToolTipRole)
        return column.required ? column.alias : column.alias + QStringLiteral("（可不填）");
    return {};
}

Qt::ItemFlags TSewerNetworkModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool TSewerNetworkModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal rowCount to append; a count below 1 is refused.
    if (parent.isValid() || row < 0 || row > rowCount() || count < 1)
        return false;
    changeRows(QStringLiteral("插入行"), [&] {
        beginInsertRows(parent, row, row + count - 1);
        for (int i = 0; i < count; ++i)
            m_rows.insert(row, EmptyRow());
        // Problems are keyed by row number, so any shift of rows drops them.
        m_problems.clear();
        endInsertRows();
    });
    emit edited();
    return true;
}

bool TSewerNetworkModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    changeRows(QStringLiteral("删除行"), [&] {
        beginRemoveRows(parent, row, row + count - 1);
        m_rows.remove(row, count);
        m_problems.clear();
        endRemoveRows();
    });
    emit edited();
    return true;
}

void TSewerNetworkModel::setRows(const TTextRows &rows)
{
    beginResetModel();
    m_rows.clear();
    for (QStringList row : rows) {
        // Short rows are padded to the known columns; longer rows keep their extra cells, the
        // file's columns the table does not show.
        row.resize(std::max(row.size(), qsizetype(ColumnCount())));
        m_rows.append(row);
    }
    m_problems.clear();
    endResetModel();
    // A file read is a new start: undo cannot go back past it.
    m_undo->clear();
    emit edited();
}

void TSewerNetworkModel::paste(int row, int column, const QString &text)
{
    QList<QStringList> cells = PastedCells(text);
    if (cells.isEmpty())
        return;
    // With a header row, each cell goes to the column its header names, whatever the anchor
    // column: headers [B, blank, A] send cell 0 to B's column, skip cell 1 and send cell 2 to A's
    // column.
    QList<int> columns = HeaderColumns(cells.front());
    if (!columns.isEmpty()) {
        cells.removeFirst();
    } else {
        // Cells beyond the last column are dropped, as a spreadsheet would.
        qsizetype width = 0;
        for (const QStringList &line : std::as_const(cells))
            width = std::max(width, line.size());
        // Without a header, columns run on from the anchor: anchored at the second-last column, a
        // line of three cells maps to [last-1, last, -1], and the third cell is dropped.
        for (int c = 0; c < width; ++c)
            columns.append(column + c < ColumnCount() ? column + c : -1);
    }
    // A header row alone pastes nothing.
    if (cells.isEmpty())
        return;
    changeRows(QStringLiteral("粘贴"), [&] {
        // Rows run short: insertRows appends them inside this change, so undoing the paste removes
        // them along with the texts.
        if (row + cells.size() > rowCount())
            insertRows(rowCount(), int(row + cells.size() - rowCount()));
        for (qsizetype r = 0; r < cells.size(); ++r) {
            // A line longer than the header row loses its extra cells.
            for (qsizetype c = 0; c < cells[r].size() && c < columns.size(); ++c) {
                if (columns[c] >= 0)
                    m_rows[row + r][columns[c]] = cells[r][c];
            }
        }
        emit dataChanged(index(row, 0), index(int(row + cells.size() - 1), ColumnCount() - 1));
    });
    emit edited();
}

void TSewerNetworkModel::setProblems(const TSewerTableReading &reading)
{
    m_problems.clear();
    for (const TSewerTableProblem &problem : reading.problems)
        m_problems.insert(CellKey(problem.row, int(problem.field)), problem.message);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount() - 1), {Qt::BackgroundRole, Qt::ToolTipRole});
}

QString TSewerNetworkModel::problemAt(int row, int column) const
{
    // Uses the same key as data, so it returns exactly the tip shown at that cell.
    return m_problems.value(CellKey(row, column));
}
