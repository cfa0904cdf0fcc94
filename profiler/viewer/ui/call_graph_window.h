// The call-graph window: one custom-painted widget over the core's graph and box layout (callers
// above, the method's own row in the middle, callees below), Back / Next / Print buttons, and the
// critical-path window beside it.
#pragma once

#include "viewer/call_graph.h"
#include "viewer/ui/source_opener.h"
#include "viewer/viewer_session.h"

#include <QWidget>

class QPushButton;

namespace viewer::ui {

class CriticalPathWindow;

class CallGraphWidget : public QWidget {
    Q_OBJECT
public:
    explicit CallGraphWidget(const ViewerSession& m, const CallGraphView& view, QWidget* parent = nullptr);
    // Paints the whole graph (also for printing and screenshots).
    void PaintGraph(QPainter& p) const;

signals:
    void BoxClicked(bool caller, int slot, Qt::MouseButton button);
    void MiddleClicked(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    const ViewerSession& m_;
    const CallGraphView& view_;
};

class CallGraphWindow : public QWidget {
    Q_OBJECT
public:
    CallGraphWindow(const ViewerSession& m, QWidget* parent = nullptr);
    ~CallGraphWindow() override;

    // The method of a result-grid row; false (nothing shown) when it names no loaded method.
    bool ShowMethod(const std::string& unit, const std::string& cls, const std::string& method);
    void ShowRecord(int record);
    void ResetHistory()
    {
        nav_.ResetHistory();
        UpdateButtons();
    }
    void SetSourceOpener(SourceOpener opener) { opener_ = std::move(opener); }
    void ApplyTexts();

    CallGraphNavigator& Navigator() { return nav_; }
    CallGraphWidget* Graph() { return graph_; }
    CriticalPathWindow* CriticalPath() { return critical_; }
    QPushButton* BackButton() { return back_; }
    QPushButton* NextButton() { return next_; }
    void ShowCriticalPath();
    void Print();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateButtons();
    void OpenSourceOf(const std::string& unit, const std::string& cls, const std::string& method);

    const ViewerSession& m_;
    CallGraphNavigator nav_;
    CallGraphWidget* graph_;
    CriticalPathWindow* critical_;
    QPushButton* print_;
    QPushButton* back_;
    QPushButton* next_;
    SourceOpener opener_;
};

} // namespace viewer::ui
