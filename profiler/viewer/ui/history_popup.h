// The history pop-up: a Ctrl+left click on a result row shows the method's average runtimes of
// the history run (own in maroon, incl. child in navy) just above the row.
#pragma once

#include "viewer/history.h"
#include "viewer/viewer_session.h"

#include <QWidget>

class QLabel;

namespace viewer::ui {

class ResultGridView;

class HistoryPopup : public QWidget {
public:
    explicit HistoryPopup(QWidget* parent = nullptr);
    // Shows the pop-up for a row of `view`'s grid (hidden when the row names nothing).
    void ShowFor(const ViewerSession& m, ResultGridView& view, int row);
    QString OwnText() const;
    QString ChildText() const;

private:
    QLabel* own_;
    QLabel* child_;
};

} // namespace viewer::ui
