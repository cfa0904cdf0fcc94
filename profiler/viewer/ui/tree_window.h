// The browser (measured methods) and never-called windows: units at the top level, a unit's
// classes and methods added when it is opened and removed when it is closed. Choosing a node in
// the browser selects its row in the Details table.
#pragma once

#include "viewer/method_tree.h"
#include "viewer/viewer_session.h"

#include <QWidget>

class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace viewer::ui {

class TreeWindow : public QWidget {
    Q_OBJECT
public:
    TreeWindow(const ViewerSession& m, TreeSource source, QWidget* parent = nullptr);
    // The top level from the loaded records.
    void Fill();
    QTreeWidget* Tree() { return tree_; }

signals:
    void RowChosen(int row);

protected:
    // The window's bounds are kept in the registry (BROW... / NEV...): read on show, written on hide.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Expand(QTreeWidgetItem* unit);
    void Chosen(QTreeWidgetItem* item);

    const ViewerSession& m_;
    TreeSource source_;
    QTreeWidget* tree_;
    QProgressBar* progress_;
};

} // namespace viewer::ui
