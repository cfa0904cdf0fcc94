// One table model for every result grid: a view over the core's grid data. Row r of the model is
// data row r + 1 of the grid (its row 0 is the header); texts are made only when a cell is shown,
// so that resetting the model after a load of 64,000 methods costs nothing. Sorting stays in the
// core; hidden columns keep their numbers.
#pragma once

#include "viewer/grid_model.h"

#include <QAbstractTableModel>

namespace viewer::ui {

class ResultTableModel : public QAbstractTableModel {
public:
    enum Role { MarkRole = Qt::UserRole + 1 };

    explicit ResultTableModel(const GridModel* grid, QObject* parent = nullptr);

    // After the core changed the grid (a load, a sort, columns shown or hidden).
    void Reset();
    const GridModel& Grid() const { return *grid_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const GridModel* grid_;
};

} // namespace viewer::ui
