// The flame graph window: the path bar (the frames from the whole run down to the zoomed one,
// each a button back), the search field with the share it found, the print button, and the
// icicle of the run's calling contexts below. The layout, zoom and search live in the core's
// FlameGraph; these classes bind it to the mouse and paint it.
#pragma once

#include "viewer/flame_graph.h"
#include "viewer/value_format.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPainter;
class QPushButton;
class QScrollArea;

namespace viewer::ui {

// The frames as the screen, the printer and the screenshots draw them.
void PaintFlameFrames(QPainter& p, const std::vector<FlameFrame>& frames, const FlameGeometry& geometry);

class FlameGraphWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 18;

    FlameGraphWidget(const FlameGraph& graph, QWidget* parent = nullptr);
    void SetFormat(const ValueFormat& format) { format_ = format; }
    // Lays the graph out again (after a load, zoom, search or resize).
    void Relayout();
    const std::vector<FlameFrame>& Frames() const { return frames_; }
    FlameGeometry Geometry() const;
    // The centre of a node's frame, for clicks in tests; (-1, -1) when it has none.
    QPoint CentreOf(uint32_t node) const;

signals:
    void FrameClicked(uint32_t node);
    void FrameDoubleClicked(uint32_t node);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int NodeAt(const QPoint& pos) const;

    const FlameGraph& graph_;
    ValueFormat format_;
    std::vector<FlameFrame> frames_;
    // The frame of the first click of a double click: that click zoomed, so the second one
    // lands on whatever frame took its place.
    int64_t pressedNode_ = -1;
};

class FlameGraphWindow : public QWidget {
    Q_OBJECT
public:
    explicit FlameGraphWindow(QWidget* parent = nullptr);

    // Loads the calling contexts of a result file's run and shows the window when there are any;
    // else leaves it hidden and returns why (`problem` for an unreadable file).
    FlameLoad ShowRun(const std::string& resultFile, int32_t run, const ValueFormat& format, std::string& problem);
    void ZoomTo(uint32_t node);
    void SetSearch(const QString& text);
    void ApplyTexts();
    // The graph as a printed page: caption, path and search above the frames fitted to the page.
    void PaintPage(QPainter& p, const QRect& page) const;
    // A PDF of the page; "" on success, else the message.
    QString WritePdf(const QString& fileName) const;
    void Print();

    const FlameGraph& Flame() const { return graph_; }
    FlameGraphWidget* Graph() { return view_; }
    QLineEdit* SearchEdit() { return search_; }
    QLabel* MatchLabel() { return match_; }
    QLabel* Legend() { return legend_; }
    // The path bar's buttons, the whole run first.
    const std::vector<QPushButton*>& PathButtons() const { return pathButtons_; }

protected:
    // Esc closes; Backspace goes one step back along the path.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // A double click on a method's frame: its unit, class ("---" for none) and method.
    void MethodChosen(const std::string& unit, const std::string& cls, const std::string& method);

private:
    void UpdatePath();
    void UpdateMatch();
    void UpdateLegend();
    QString PathText() const;

    FlameGraph graph_;
    std::string resultFile_;
    FlameGraphWidget* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* pathBar_ = nullptr;
    QHBoxLayout* pathLayout_ = nullptr;
    std::vector<QPushButton*> pathButtons_;
    QLineEdit* search_ = nullptr;
    QLabel* match_ = nullptr;
    QPushButton* print_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* legend_ = nullptr;
    ValueFormat format_;
};

} // namespace viewer::ui
