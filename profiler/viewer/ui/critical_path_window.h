// The critical-path window beside the call graph: the chain of most expensive callees, one box
// per call level, up to ten. A click on a box shows that method in the call graph.
#pragma once

#include "viewer/call_graph.h"
#include "viewer/viewer_session.h"

#include <QWidget>

namespace viewer::ui {

class CriticalPathWindow : public QWidget {
    Q_OBJECT
public:
    CriticalPathWindow(const ViewerSession& m, QWidget* parent = nullptr);
    // Places and shows the window for record a (hidden when a has no callees).
    void ShowFor(int record, int left, int top);
    const CriticalPath& Path() const { return path_; }
    void PaintPath(QPainter& p) const;

signals:
    void BoxChosen(int record);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    const ViewerSession& m_;
    CriticalPath path_;
    int createdHeight_ = 646;
};

} // namespace viewer::ui
