#include "viewer/ui/result_grid_view.h"

#include "viewer/text_fit.h"
#include "viewer/ui/grid_painting.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <unordered_map>

namespace viewer::ui {

namespace {

// True when every digit has the same advance (the grid fonts' figures are tabular): then two
// numbers that differ only in their digits are equally wide, and one measurement serves both.
bool DigitsAlike(const QFontMetrics& fm)
{
    const int zero = fm.horizontalAdvance(QLatin1Char('0'));
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) != zero)
            return false;
    return true;
}

// The text a width is looked up by: digits as "0" when they are alike.
void WidthKey(const std::string& text, bool digitsAlike, std::string& key)
{
    // With equal digit widths "12,34" and "98,76" share the key "00,00". Assigning into the
    // caller's string lets its buffer be reused from cell to cell.
    key = text;
    if (digitsAlike)
        for (char& ch : key)
            if (ch >= '1' && ch <= '9')
                ch = '0';
}

} // namespace

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the delegate works directly on a ResultTableModel, and a proxy model
    // in between would break it.
    const auto* model = static_cast<const ResultTableModel*>(index.model());
    CellStyle style;
    style.Selected = option.state & QStyle::State_Selected;
    painter->setFont(GridFont());
    PaintGridCell(*painter, option.rect, model->Grid(), index.column(), index.row() + 1, style);
}

ResultGridView::ResultGridView(const GridModel* grid, QWidget* parent)
    : QTableView(parent), grid_(grid), model_(grid, this), delegate_(this)
{
    setModel(&model_);
    setItemDelegate(&delegate_);
    setFont(GridFont());
    horizontalHeader()->setFont(GridFont());
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Lets the fitted widths go below the style's usual minimum, which would otherwise widen
    // narrow columns.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setFixedHeight(20);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // VisibleRows divides by this same 20, so the two must change together.
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumSectionSize(20);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by item makes the scroll bar's value a row number, which SetTopRow relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Clicks within 5 pixels of a column's left edge or 4 of its right edge are resizes.
        const QPoint pos = horizontalHeader()->mapFromGlobal(QCursor::pos());
        const int left = horizontalHeader()->sectionViewportPosition(section);
        const int right = left + horizontalHeader()->sectionSize(section);
        // The pointer is tested just while it is over the view, so a click signalled with the
        // cursor elsewhere is passed on.
        if (underMouse() && (pos.x() < left + 5 || pos.x() > right - 4))
            return;
        emit HeaderClicked(section);
    });
    Refresh();
}

void ResultGridView::Refresh()
{
    // The reset comes first, so that the header knows the grid's current columns before they are
    // hidden and sized.
    model_.Reset();
    for (int c = 0; c < grid_->ColCount(); ++c)
        setColumnHidden(c, !grid_->Column(c).Visible);
    FitColumns();
}

void ResultGridView::FitColumns()
{
    const int cols = grid_->ColCount();
    std::vector<int> widths(size_t(cols), 0);
    std::vector<bool> visible(size_t(cols), false);
    const QFontMetrics plain(GridFont(false));
    const QFontMetrics bold(GridFont(true));
    const bool plainDigitsAlike = DigitsAlike(plain);
    const bool boldDigitsAlike = DigitsAlike(bold);
    std::string key;
    for (int c = 0; c < cols; ++c) {
        visible[size_t(c)] = grid_->Column(c).Visible;
        if (!visible[size_t(c)])
            continue;
        const QFontMetrics& fm = grid_->Column(c).Bold ? bold : plain;
        const bool digitsAlike = grid_->Column(c).Bold ? boldDigitsAlike : plainDigitsAlike;
        int widest = bold.horizontalAdvance(QString::fromStdString(grid_->Cell(c, 0)));
        // Many rows repeat the same text (units, classes): each distinct text is measured once,
        // and only texts at least as long as the longest seen can be wider in practice. Numbers
        // are looked up with their digits as "0": 64,000 distinct times cost a handful of
        // measurements.
        std::unordered_map<std::string, int> measured;
        size_t longest = 0;
        for (int r = 1; r < grid_->RowCount(); ++r) {
            const std::string& text = grid_->Cell(c, r);
            if (text.empty() || text.size() + 4 < longest)
                continue;
            WidthKey(text, digitsAlike, key);
            auto it = measured.find(key);
            if (it == measured.end()) {
                const int w = fm.horizontalAdvance(QString::fromStdString(text));
                it = measured.emplace(key, w).first;
            }
            longest = std::max(longest, text.size());
            widest = std::max(widest, it->second);
        }
        widths[size_t(c)] = widest + 4 + 6;
    }
    // The rule counts a pixel of grid line between columns; here each column's width holds its
    // line, so those pixels are the columns' too and the row ends at the grid's right edge.
    int shown = 0;
    for (bool v : visible)
        shown += v ? 1 : 0;
    const std::vector<int> fitted = FitColumnWidths(widths, visible, viewport()->width() + 5 + std::max(0, shown - 1));
    for (int c = 0; c < cols; ++c)
        if (visible[size_t(c)])
            setColumnWidth(c, std::max(1, fitted[size_t(c)]));
}

int ResultGridView::SelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Returns a grid row from 1 on, or -1 without a selection. Callers compare it with TopRow, so
    // -1 counts as above all rows.
    return rows.isEmpty() ? -1 : rows.first().row() + 1;
}

void ResultGridView::SelectRow(int row, bool scrollIntoView)
{
    // The header row and numbers past the end clear the selection instead of failing.
    if (row < 1 || row >= grid_->RowCount()) {
        ClearSelectedRow();
        return;
    }
    const QModelIndex index = model_.index(row - 1, 0);
    // Setting the current index, not just the selection, makes keyboard movement continue from
    // this row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (scrollIntoView)
        scrollTo(index);
}

void ResultGridView::ClearSelectedRow() { selectionModel()->clearSelection(); }

// rowAt gives -1 for an empty table, which is raised to 0, so the result is then 1.
int ResultGridView::TopRow() const { return std::max(0, rowAt(0)) + 1; }

// Counts whole rows: a viewport of 215 pixels gives 10. It is at least 1 even when the viewport is
// lower than a row.
int ResultGridView::VisibleRows() const { return std::max(1, viewport()->height() / 20); }

void ResultGridView::SetTopRow(int row) { verticalScrollBar()->setValue(std::max(0, row - 1)); }

void ResultGridView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    // The position is relative to the viewport, as rowAt expects, and a release below the last row
    // gives -1.
    const int row = rowAt(event->position().toPoint().y());
    if (row < 0)
        return;
    // A row whose unit column is empty ends the data rows.
    if (grid_->Cell(kColUnit, row + 1).empty())
        return;
    emit RowClicked(row + 1, event->button(), event->modifiers());
}

void ResultGridView::wheelEvent(QWheelEvent* event)
{
    // The base class scrolls first, so TopRow below already tells the new position.
    QTableView::wheelEvent(event);
    if (!WheelMovesSelection)
        return;
    const int selected = SelectedRow();
    const int top = TopRow();
    const int last = top + VisibleRows() - 1;
    // Scrolling down moves the selection to the last row in view, scrolling up to the first. With
    // top 5 and 10 rows in view, a selection on row 3 goes to 14. The cap matters for short grids:
    // with a RowCount of 8 it stops at 7. Nothing is scrolled into view, as that could move the
    // table again.
    if (event->angleDelta().y() < 0 && selected < last)
        SelectRow(std::min(last, grid_->RowCount() - 1), false);
    else if (event->angleDelta().y() > 0 && selected > top)
        SelectRow(top, false);
}

void ResultGridView::resizeEvent(QResizeEvent* event)
{
    const int oldWidth = viewport()->width();
    QTableView::resizeEvent(event);
    if (viewport()->width() != oldWidth)
        FitColumns();
}

void ResultGridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Sent after the base class has moved the contents, so a receiver that asks for TopRow gets
    // the new value.
    emit Scrolled();
}

} // namespace viewer::ui
