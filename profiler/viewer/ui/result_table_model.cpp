/*
 * Answers Qt's requests for sizes, cells and headers straight from the core's grid and keeps no
 * copy of its own. Column numbers are the same on both sides, while row numbers differ by one
 * because of the grid's header row. The grid changes without the model noticing, so whoever
 * changes it must call Reset before the view asks again.
 */
#include "viewer/ui/result_table_model.h"

#include "viewer/ui/grid_painting.h"

namespace viewer::ui {

ResultTableModel::ResultTableModel(const GridModel* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

void ResultTableModel::Reset()
{
    beginResetModel();
    endResetModel();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const
{
    // A grid with no rows at all gives 0 here, not -1. A valid parent gives 0 because the cells of
    // a table have no children.
    return parent.isValid() ? 0 : std::max(0, grid_->RowCount() - 1);
}

int ResultTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_->ColCount(); }

QVariant ResultTableModel::data(const QModelIndex& index, int role) const
{
    // The row test is made on the grid row: with a RowCount of 5, model row 3 reads grid row 4 and
    // model row 4 is refused.
    if (!index.isValid() || index.row() + 1 >= grid_->RowCount() || index.column() >= grid_->ColCount())
        return {};
    const int col = index.column();
    const int row = index.row() + 1;
    const GridColumn& column = grid_->Column(col);
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(grid_->Cell(col, row));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter | (column.AlignRight ? Qt::AlignRight : Qt::AlignLeft)));
    case Qt::ForegroundRole: return ColourOfGroup(column.ColourGroup);
    case Qt::FontRole: return GridFont(column.Bold);
    case MarkRole: return int(grid_->Mark(col, row));
    default: return {};
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Section 0 is labelled 1, so the number shown is also the grid row.
        if (role == Qt::DisplayRole && section >= 0 && section + 1 < grid_->RowCount())
            return section + 1;
        return {};
    }
    if (section < 0 || section >= grid_->ColCount())
        return {};
    const GridColumn& column = grid_->Column(section);
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(grid_->Cell(section, 0));
    case Qt::ForegroundRole: return ColourOfGroup(column.ColourGroup);
    case Qt::FontRole: return GridFont(column.Bold);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default: return {};
    }
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace viewer::ui
