// A result grid on screen: a table view over ResultTableModel with the grid delegate, Arial
// 12-pixel text, rows of 20 pixels, one selected row, columns fitted to the width. Clicks are
// reported as the viewer needs them.
#pragma once

#include "viewer/grid_model.h"
#include "viewer/ui/result_table_model.h"

#include <QStyledItemDelegate>
#include <QTableView>

namespace viewer::ui {

// Paints every cell through PaintGridCell (marks, colours, bold columns, shortened texts).
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ResultGridView : public QTableView {
    Q_OBJECT
public:
    explicit ResultGridView(const GridModel* grid, QWidget* parent = nullptr);

    ResultTableModel& Model() { return model_; }
    // After the core changed the grid: the model is reset, hidden columns follow the core, and
    // the columns are fitted.
    void Refresh();
    void FitColumns();
    // Grid row (1..) selected, -1 none; selecting scrolls only when asked.
    int SelectedRow() const;
    void SelectRow(int row, bool scrollIntoView = true);
    void ClearSelectedRow();
    int TopRow() const;      // first data row shown
    int VisibleRows() const; // data rows that fit
    void SetTopRow(int row);
    // The wheel moves the selection to the last/first visible row (Details and StartPoints).
    bool WheelMovesSelection = false;

signals:
    void HeaderClicked(int column);
    void RowClicked(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void Scrolled();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    const GridModel* grid_;
    ResultTableModel model_;
    GridCellDelegate delegate_;
};

} // namespace viewer::ui
