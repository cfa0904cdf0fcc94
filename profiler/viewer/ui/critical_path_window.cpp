/*
 * Shows a chain of method boxes in a small tool window and reports which one is clicked. ShowFor
 * computes the path, its place and its height in one go and stores them in path_; painting, clicks
 * and tooltips then read that same path_ through CriticalPathBoxRect, so what is drawn and what is
 * hit agree.
 */
#include "viewer/ui/critical_path_window.h"

#include "viewer/ui/box_painting.h"
#include "viewer/ui/grid_painting.h"
#include "viewer/ui/screen_fit.h"
#include "viewer/viewer_texts.h"

#include <QHelpEvent>
#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace viewer::ui {

namespace {

// path_ holds record numbers, and the names are looked up at each use. The numbers must therefore
// stay valid in m.Run until ShowFor replaces the path.
BoxTexts TextsOf(const ViewerSession& m, int record)
{
    const MethodRecord& r = m.Run.Rec(record);
    return BoxTexts{r.Unit, r.Class, r.Method, r.Recursive != 0};
}

} // namespace

CriticalPathWindow::CriticalPathWindow(const ViewerSession& m, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_(m)
{
    setObjectName(QStringLiteral("CritForm"));
    setWindowTitle(QString::fromStdString(ViewText("CritForm", "Critical Path")));
    setFixedSize(kCriticalPathWidth, 618);
    createdHeight_ = 618 + 28;
}

// Replaces path_ even when the result is not visible and the window hides. createdHeight_ is
// passed rather than the present height, which changes with each path.
void CriticalPathWindow::ShowFor(int record, int left, int top)
{
    // The title in the language shown now, and a window wide enough for it beside the boxes.
    setWindowTitle(QString::fromStdString(ViewText("CritForm", "Critical Path")));
    const int width = std::max(kCriticalPathWidth, TitleFitWidth(this));
    path_ = CriticalPathOf(m_.Run, record, left, top, createdHeight_, width + 8);
    if (!path_.Visible) {
        hide();
        return;
    }
    setFixedSize(width, path_.ClientHeight);
    move(path_.Left, path_.Top);
    show();
    // A window already visible with the same size gets no repaint from show(), so the new path
    // needs this.
    update();
}

void CriticalPathWindow::PaintPath(QPainter& p) const
{
    p.fillRect(QRect(0, 0, width(), height()), QColor(240, 240, 240));
    for (size_t k = 0; k < path_.Boxes.size() && int(k) < kCriticalPathBoxes; ++k)
        PaintMethodBox(p, CriticalPathBoxRect(int(k)), kBoxOtherCallee, TextsOf(m_, path_.Boxes[k]));
    if (path_.Etc) {
        p.setFont(GridFont());
        p.setPen(Qt::black);
        p.drawText(QRect(24, 584, 120, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("etc., etc., etc."));
    }
}

void CriticalPathWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the call graph that this path belongs to, and with it the path.
    if (event->key() == Qt::Key_Escape) {
        if (parentWidget())
            parentWidget()->hide();
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CriticalPathWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintPath(p);
}

// The handler runs inside this loop. CallGraphWindow answers with ShowRecord, which leaves path_
// alone; a handler calling ShowFor would swap the boxes while they are being walked.
void CriticalPathWindow::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    for (size_t k = 0; k < path_.Boxes.size(); ++k)
        if (CriticalPathBoxRect(int(k)).Contains(pos.x(), pos.y()))
            emit BoxChosen(path_.Boxes[k]);
}

bool CriticalPathWindow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (size_t k = 0; k < path_.Boxes.size(); ++k) {
            if (CriticalPathBoxRect(int(k)).Contains(help->pos().x(), help->pos().y())) {
                // The last argument is false because a click here opens no source.
                const QString hint = MethodBoxHint(TextsOf(m_, path_.Boxes[k]), true, false);
                if (!hint.isEmpty())
                    QToolTip::showText(help->globalPos(), hint, this);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace viewer::ui
