/*
 * Shows a run's units as a tree in a tool window, in one of two variants chosen by the TreeSource.
 * Fill creates the unit items alone; Expand adds a unit's children when it is opened, and
 * collapsing deletes them again. In the Measured variant a newly current item goes through Chosen,
 * which turns its place in the tree into a row of the Details grid and emits RowChosen. Bounds are
 * restored on showing and stored on hiding, which also empties the tree, so Fill has to run again
 * for the next showing.
 */
#include "viewer/ui/tree_window.h"

#include "common/settings.h"
#include "viewer/viewer_texts.h"
#include "viewer/ui/readable_text.h"
#include "viewer/ui/screen_fit.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace viewer::ui {

TreeWindow::TreeWindow(const ViewerSession& m, TreeSource source, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_(m), source_(source)
{
    const bool measured = source == TreeSource::Measured;
    setObjectName(measured ? QStringLiteral("PTForm") : QStringLiteral("PTFormN"));
    setWindowTitle(QString::fromStdString(
        measured ? WindowCaption("PTForm", "Tempograf - Browser", "Browser")
                 : WindowCaption("PTFormN", "Tempograf - NeverCalledFunctions", "Never called functions")));
    // These sizes also serve as the defaults in showEvent as long as no bounds are stored.
    resize(measured ? 260 : 279, 328);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(measured ? QStringLiteral("TreeView1") : QStringLiteral("TreeViewN"));
    tree_->header()->hide();
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Navy and maroon texts on the tree's base colour, readable in dark themes too.
    SetReadableBaseTextColour(tree_, measured ? QColor(0, 0, 128) : QColor(128, 0, 0));
    if (!measured)
        tree_->setSelectionMode(QAbstractItemView::NoSelection);
    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(12);
    layout->addWidget(tree_, 1);
    layout->addWidget(progress_);
    connect(tree_, &QTreeWidget::itemExpanded, this, &TreeWindow::Expand);
    connect(tree_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        // takeChildren hands the items to the caller, so they must be deleted here. A unit left
        // without children is read anew by Expand.
        qDeleteAll(item->takeChildren());
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    });
    if (measured)
        connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { Chosen(item); });
}

void TreeWindow::Fill()
{
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    const std::vector<std::string> units = TreeUnits(m_.Run, m_.Tables, source_);
    const TreeProgress bar = MakeTreeProgress(int(units.size()), progress_->width());
    // At least 1, because a progress bar with both minimum and maximum 0 shows a busy indicator
    // instead of a value.
    progress_->setMaximum(std::max(1, bar.Maximum));
    progress_->setValue(0);
    int j = 0;
    for (const std::string& unit : units) {
        auto* item = new QTreeWidgetItem(tree_, QStringList{QString::fromStdString(unit)});
        // The unit has no children yet; without this policy it would show no expand arrow and its
        // contents could not be opened by mouse.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        // Counts units from 1; a negative position means the bar does not move for this unit.
        const int pos = bar.PositionAfter(++j);
        if (pos >= 0)
            progress_->setValue(pos);
    }
    // Ends full whatever the last step was, also with no units.
    progress_->setValue(progress_->maximum());
    tree_->setUpdatesEnabled(true);
}

void TreeWindow::Expand(QTreeWidgetItem* unit)
{
    // Only top-level items are filled here, and one that already has children is left alone, so
    // nothing is added twice.
    if (unit->parent() || unit->childCount() > 0)
        return;
    tree_->setUpdatesEnabled(false);
    // Both lower levels are built at once; a node without methods becomes a leaf.
    for (const TreeNode& node : TreeChildren(m_.Run, source_, unit->text(0).toStdString())) {
        auto* item = new QTreeWidgetItem(unit, QStringList{QString::fromStdString(node.Text)});
        for (const std::string& method : node.Methods)
            new QTreeWidgetItem(item, QStringList{QString::fromStdString(method)});
    }
    tree_->setUpdatesEnabled(true);
}

void TreeWindow::Chosen(QTreeWidgetItem* item)
{
    // The current item becomes null when the tree loses it, for instance on clearing.
    if (!item || !isVisible())
        return;
    std::string unit, cls, method;
    // The depth decides the meaning. M under C under U gives unit U, class C, method M. A
    // second-level item without children is passed as a method with an empty class, one with
    // children as a class with an empty method.
    if (item->parent() && item->parent()->parent()) {
        unit = item->parent()->parent()->text(0).toStdString();
        cls = item->parent()->text(0).toStdString();
        method = item->text(0).toStdString();
    } else if (item->parent()) {
        unit = item->parent()->text(0).toStdString();
        if (item->childCount() == 0)
            method = item->text(0).toStdString();
        else
            cls = item->text(0).toStdString();
    } else {
        unit = item->text(0).toStdString();
    }
    emit RowChosen(TreeNodeRow(m_.Run, m_.Tables.Grids[kPageDetails], unit, cls, method));
}

namespace {

// Keeps the two variants' bounds apart: "LEFT" becomes "BROWLEFT" or "NEVLEFT".
std::string BoundsKey(TreeSource source, const char* what)
{
    return std::string(source == TreeSource::Measured ? "BROW" : "NEV") + what;
}

} // namespace

void TreeWindow::showEvent(QShowEvent* event)
{
    const QRect g = geometry();
    // A missing value falls back to the present geometry, and PlaceOnScreen fits the result, so
    // bounds stored on a larger screen still end up on the free area.
    PlaceOnScreen(this, QRect(common::ReadRegInt(BoundsKey(source_, "LEFT"), g.x()),
                              common::ReadRegInt(BoundsKey(source_, "TOP"), g.y()),
                              common::ReadRegInt(BoundsKey(source_, "WIDTH"), g.width()),
                              common::ReadRegInt(BoundsKey(source_, "HEIGHT"), g.height())));
    QWidget::showEvent(event);
}

void TreeWindow::hideEvent(QHideEvent* event)
{
    // The geometry without the frame, the same box PlaceOnScreen sets; storing the outer frame
    // would shift the window at each showing.
    const QRect g = geometry();
    common::WriteRegString(BoundsKey(source_, "LEFT"), std::to_string(g.x()));
    common::WriteRegString(BoundsKey(source_, "TOP"), std::to_string(g.y()));
    common::WriteRegString(BoundsKey(source_, "WIDTH"), std::to_string(g.width()));
    common::WriteRegString(BoundsKey(source_, "HEIGHT"), std::to_string(g.height()));
    tree_->clear();
    QWidget::hideEvent(event);
}

} // namespace viewer::ui
