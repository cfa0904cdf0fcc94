/*
 * Draws a method's callers and callees as boxes above and below its own result row, and lets the
 * user walk through that graph by mouse and buttons. The navigator holds the current view and the
 * widget keeps only a reference to it, so a step changes the navigator, calls update() on the
 * widget and then refreshes Back and Next. The widget turns mouse positions into box slots and
 * emits signals; the window decides whether to select, open a source or show the critical path.
 * Painting uses fixed pixel coordinates, which lets printing reuse it through a scaled painter.
 */
#include "viewer/ui/call_graph_window.h"

#include "viewer/text_fit.h"
#include "viewer/ui/box_painting.h"
#include "viewer/ui/critical_path_window.h"
#include "viewer/ui/grid_painting.h"
#include "viewer/ui/readable_text.h"
#include "viewer/viewer_texts.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolTip>

namespace viewer::ui {

namespace {

QString CallString(const char* key, const char* english) { return QString::fromStdString(CallText(key, english)); }

const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kGraphBackground(240, 240, 240);

// The middle row as a one-row result grid with header set A.
GridModel MiddleGrid(const GridModel& details, const CallGraphView& view)
{
    // Row 0 takes the captions and row 1 the values. The column settings come from the details
    // grid, so a column hidden there is hidden here as well; MiddleRow needs an entry for each of
    // the kFullColumns columns.
    GridModel g(kFullColumns, 2);
    for (int c = 0; c < kFullColumns; ++c) {
        g.Column(c) = details.Column(c);
        g.SetCell(c, 0, details.Cell(c, 0));
        g.SetCell(c, 1, view.MiddleRow[size_t(c)]);
    }
    return g;
}

int CentreX(const BoxRect& r) { return r.Left + r.Width / 2; }

} // namespace

// Session and view are kept as references, so both must stay alive while the widget paints or
// handles the mouse, and a changed view shows only after update().
CallGraphWidget::CallGraphWidget(const ViewerSession& m, const CallGraphView& view, QWidget* parent)
    : QWidget(parent), m_(m), view_(view)
{
    setFixedSize(kCallGraphWidth, kCallGraphHeight);
    setMouseTracking(true);
}

// Paints from back to front: ground, captions, connectors, labels with boxes, then the middle row.
// The order matters because the labels and boxes have to cover the connector lines. A caller that
// needs another size scales the painter first, as Print does.
void CallGraphWidget::PaintGraph(QPainter& p) const
{
    p.fillRect(QRect(0, 0, kCallGraphWidth, kCallGraphHeight), kGraphBackground);
    QFont font = GridFont();
    p.setFont(font);
    const QFontMetrics fm(font, p.device());
    // Draws one line of text whose top is y. With Qt::AlignRight, x is the right edge: a text 50
    // pixels wide at x 700 starts at 650. The 2 extra pixels of width leave the last glyph some
    // room against clipping.
    auto text = [&](int x, int y, const QColor& colour, const QString& s, int align = Qt::AlignLeft) {
        p.setPen(ReadableColour(colour, kGraphBackground));
        const int w = fm.horizontalAdvance(s);
        const int left = align == Qt::AlignRight ? x - w : x;
        p.drawText(QRect(left, y, w + 2, fm.height()), Qt::AlignLeft | Qt::AlignTop, s);
    };
    text(330, 4, kGreen, CallString("Lab8", "Calling Procedures"));
    text(330, 548, kNavy, CallString("Lab9", "Called Procedures"));
    text(4, 4, kGreen, CallString("Lab1", "Times only contain childtimes below this"));
    text(4, 18, kGreen, CallString("Lab2", "level until the end of the processed path !"));
    text(4, 508, kNavy, CallString("Lab5", "Times contain the runtime of the named"));
    text(4, 522, kNavy, CallString("Lab6", "procedure + childtimes below  this level"));
    text(4, 536, kNavy, CallString("Lab7", "until the end of the processed path !"));
    const QString calls = CallString("Lab3", "Calls:");
    const QString time = QString::fromStdString(view_.TimeLabel);
    // Connectors: every box to a bus line, the bus to the middle row.
    const int callerBus = 224;
    const int calleeBus = 306;
    const int middleX = kCallGraphMiddleRow.Left + kCallGraphMiddleRow.Width / 2;
    for (int side = 0; side < 2; ++side) {
        const bool caller = side == 0;
        const auto& boxes = caller ? view_.Callers : view_.Callees;
        const int bus = caller ? callerBus : calleeBus;
        // Both ends start at the middle row's centre, so the bus always reaches the line into that
        // row. With the centre at 400 and boxes centred at 100 and 200, the bus runs from 100 to
        // 400 and not just to 200.
        int minX = middleX, maxX = middleX;
        bool any = false;
        p.setPen(QPen(caller ? kGreen : kNavy, 1));
        for (int s = 0; s < kCallGraphSlots; ++s) {
            if (!boxes[size_t(s)].Visible)
                continue;
            any = true;
            const BoxRect r = CallGraphBoxRect(caller, s);
            const int x = CentreX(r);
            p.drawLine(x, caller ? r.Top + r.Height : r.Top, x, bus);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        // Without a visible box on this side neither the bus nor its line to the middle row is
        // drawn, so no loose line remains.
        if (any) {
            p.drawLine(minX, bus, maxX, bus);
            p.drawLine(middleX, bus, middleX,
                       caller ? kCallGraphMiddleRow.Top : kCallGraphMiddleRow.Top + kCallGraphMiddleRow.Height);
        }
    }
    // Calls and time labels, then the boxes over the connectors.
    for (int side = 0; side < 2; ++side) {
        const bool caller = side == 0;
        const auto& boxes = caller ? view_.Callers : view_.Callees;
        const QColor colour = caller ? kGreen : kNavy;
        bool anyInner = false;
        for (int s = 0; s < kCallGraphSlots; ++s) {
            const CallGraphBox& b = boxes[size_t(s)];
            if (!b.Visible)
                continue;
            // Only slots 0 to 6 call for the captions at the left margin; a side that shows just
            // later slots gets none.
            anyInner = anyInner || s <= 6;
            const BoxRect r = CallGraphBoxRect(caller, s);
            // Calls and time stand on two lines between box and bus, below a caller and above a
            // callee. With a font height of 13 and a callee box at 352, they start at 352 - 26 - 2
            // = 324 and end 2 pixels above the box.
            const int callsY = caller ? r.Top + r.Height + 1 : r.Top - 2 * fm.height() - 2;
            const QString c = QString::fromStdString(b.CallsText);
            const QString t = QString::fromStdString(b.TimeText);
            // The connector already runs through this place; blanking it keeps the line from
            // crossing the texts.
            p.fillRect(QRect(CentreX(r) - fm.horizontalAdvance(t) / 2 - 1, callsY, fm.horizontalAdvance(t) + 2,
                             2 * fm.height()),
                       kGraphBackground);
            text(CentreX(r) - fm.horizontalAdvance(c) / 2, callsY, colour, c);
            text(CentreX(r) - fm.horizontalAdvance(t) / 2, callsY + fm.height(), colour, t);
            PaintMethodBox(p, r, b.Style, BoxTexts{b.Unit, b.Class, b.Method, b.Recursive});
        }
        if (anyInner) {
            // Same sums as callsY, for caller boxes that end at 136 + 49 = 185 and callee boxes
            // that start at 352, so the captions stand level with those labels. The numbers must
            // follow if CallGraphBoxRect places the rows elsewhere.
            const int y = caller ? 136 + 49 + 1 : 352 - 2 * fm.height() - 2;
            text(4, y, colour, caller ? calls : CallString("Lab4", "Calls:"));
            text(4, y + fm.height(), colour, time);
        }
    }
    if (!view_.OtherCallers.empty())
        text(kCallGraphWidth - 8, 30, kGreen, QString::fromStdString(view_.OtherCallers), Qt::AlignRight);
    if (!view_.OthersCalled.empty())
        text(kCallGraphWidth - 8, 496, kNavy, QString::fromStdString(view_.OthersCalled), Qt::AlignRight);
    // The method itself: header and row of a result grid.
    const GridModel middle = MiddleGrid(m_.Tables.Grids[kPageDetails], view_);
    std::vector<int> widths(kFullColumns);
    std::vector<bool> visible(kFullColumns);
    const QFontMetrics bold(GridFont(true), p.device());
    // FitColumnWidths expects the widest text plus 4. Both rows are measured in bold: a header of
    // 40 pixels over a value of 62 asks for 66.
    for (int c = 0; c < kFullColumns; ++c) {
        visible[size_t(c)] = middle.Column(c).Visible;
        widths[size_t(c)] = std::max(bold.horizontalAdvance(QString::fromStdString(middle.Cell(c, 0))),
                                     bold.horizontalAdvance(QString::fromStdString(middle.Cell(c, 1)))) +
                            4;
    }
    const std::vector<int> fitted = FitColumnWidths(widths, visible, kCallGraphMiddleRow.Width);
    int x = kCallGraphMiddleRow.Left;
    for (int c = 0; c < kFullColumns; ++c) {
        // A hidden column has width 0, yet without this skip it would still move x by the
        // one-pixel gap.
        if (!visible[size_t(c)])
            continue;
        const int w = fitted[size_t(c)];
        CellStyle header;
        header.Header = true;
        PaintGridCell(p, QRect(x, kCallGraphMiddleRow.Top, w, 20), middle, c, 0, header);
        PaintGridCell(p, QRect(x, kCallGraphMiddleRow.Top + 20, w, 20), middle, c, 1, CellStyle{});
        x += w + 1;
    }
    // x now lies one gap past the last cell, so the frame's right edge falls into that gap. Two
    // cells of 100 and 50 pixels leave x at Left + 152 and the edge at Left + 151.
    p.setPen(QColor(160, 160, 160));
    p.setBrush(Qt::NoBrush);
    p.drawRect(kCallGraphMiddleRow.Left - 1, kCallGraphMiddleRow.Top - 1, x - kCallGraphMiddleRow.Left,
               kCallGraphMiddleRow.Height);
    if (view_.Recursive) {
        QFont r = GridFont(true);
        p.setFont(r);
        // The mark stands in the left margin, inside the 16-pixel strip that event() tests for its
        // tooltip.
        text(4, kCallGraphMiddleRow.Top + 22, kMaroon, QStringLiteral("R"));
    }
}

void CallGraphWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintGraph(p);
}

// Boxes are tested before the middle row, and the button is passed on untouched, because its
// meaning is decided in CallGraphWindow.
void CallGraphWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    bool caller = false;
    const int slot = CallGraphBoxAt(view_, pos.x(), pos.y(), caller);
    if (slot >= 0) {
        emit BoxClicked(caller, slot, event->button());
        return;
    }
    if (kCallGraphMiddleRow.Contains(pos.x(), pos.y()))
        emit MiddleClicked(event->button());
}

// Chooses the hint in the order box, middle row, recursion mark, so the middle row wins where the
// mark's strip overlaps it. An empty hint, as for a placeholder box, hides a tooltip still showing
// from the last place.
bool CallGraphWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        bool caller = false;
        const int slot = CallGraphBoxAt(view_, help->pos().x(), help->pos().y(), caller);
        QString hint;
        if (slot >= 0) {
            const CallGraphBox& b = (caller ? view_.Callers : view_.Callees)[size_t(slot)];
            hint = MethodBoxHint(BoxTexts{b.Unit, b.Class, b.Method, b.Recursive}, true, true);
        } else if (kCallGraphMiddleRow.Contains(help->pos().x(), help->pos().y())) {
            hint = CallString("Hint", "Left-click to show critical path, right-click to open source file in the editor");
        } else if (view_.Recursive && QRect(0, kCallGraphMiddleRow.Top, 16, 41).contains(help->pos())) {
            hint = CallString("RekuKenn", "Called recursive");
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(event);
}

// nav_ has to be ready before the graph widget, which keeps a reference to nav_.View(); that call
// must go on returning the same object for later steps to show. The buttons must exist before
// ApplyTexts and UpdateButtons touch them.
CallGraphWindow::CallGraphWindow(const ViewerSession& m, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_(m), nav_(m.Run, m.Options), opener_(OpenInEditor)
{
    setObjectName(QStringLiteral("CallForm"));
    graph_ = new CallGraphWidget(m, nav_.View(), this);
    setFixedSize(kCallGraphWidth, kCallGraphHeight);
    print_ = new QPushButton(this);
    back_ = new QPushButton(this);
    next_ = new QPushButton(this);
    print_->setObjectName(QStringLiteral("PrintBut"));
    back_->setObjectName(QStringLiteral("BackBut"));
    next_->setObjectName(QStringLiteral("NextBut"));
    print_->setGeometry(520, 530, 75, 25);
    back_->setGeometry(605, 530, 75, 25);
    next_->setGeometry(690, 530, 75, 25);
    critical_ = new CriticalPathWindow(m, this);
    ApplyTexts();
    UpdateButtons();
    connect(back_, &QPushButton::clicked, this, [this] {
        nav_.Back();
        graph_->update();
        UpdateButtons();
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        nav_.Next();
        graph_->update();
        UpdateButtons();
    });
    connect(print_, &QPushButton::clicked, this, &CallGraphWindow::Print);
    // The left button makes the box's method the new centre; any other button opens its source and
    // leaves the graph as it is.
    connect(graph_, &CallGraphWidget::BoxClicked, this, [this](bool caller, int slot, Qt::MouseButton button) {
        const CallGraphBox& b = (caller ? nav_.View().Callers : nav_.View().Callees)[size_t(slot)];
        if (button == Qt::LeftButton) {
            nav_.SelectBox(b);
            graph_->update();
            UpdateButtons();
        } else {
            OpenSourceOf(b.Unit, b.Class, b.Method);
        }
    });
    connect(graph_, &CallGraphWidget::MiddleClicked, this, [this](Qt::MouseButton button) {
        // While the current record is 0, clicks on the middle row do nothing.
        if (nav_.View().CurrentRecord == 0)
            return;
        if (button == Qt::RightButton) {
            const auto& row = nav_.View().MiddleRow;
            OpenSourceOf(row[kColUnit], row[kColClass], row[kColMethod]);
        } else {
            ShowCriticalPath();
        }
    });
    // ShowRecord changes the graph but not the path, so the user can visit the boxes of one path
    // in turn.
    connect(critical_, &CriticalPathWindow::BoxChosen, this, [this](int record) { ShowRecord(record); });
}

CallGraphWindow::~CallGraphWindow() = default;

void CallGraphWindow::ApplyTexts()
{
    setWindowTitle(QString::fromStdString(WindowCaption("CallForm", "Tempograf - CallGraph", "CallGraph")));
    print_->setText(CallString("PrintBut", "Print"));
    back_->setText(CallString("BackBut", "Back"));
    back_->setToolTip(CallString("BackHint", "Select data from previous run"));
    next_->setText(CallString("NextBut", "Next"));
    next_->setToolTip(CallString("NextHint", "Select data from next run"));
}

// An unknown method returns before anything changes, so a graph already on screen stays as it was.
bool CallGraphWindow::ShowMethod(const std::string& unit, const std::string& cls, const std::string& method)
{
    const int r = FindMethodRecord(m_.Run, unit, cls, method);
    if (r == kNoRecord)
        return false;
    ShowRecord(r);
    // Shown first: until then the window has no place on the screen to put the path beside.
    show();
    raise();
    ShowCriticalPath();
    return true;
}

// Goes through the navigator and therefore updates the buttons too; unlike ShowMethod it neither
// shows the window nor refreshes the critical path.
void CallGraphWindow::ShowRecord(int record)
{
    nav_.Show(record);
    graph_->update();
    UpdateButtons();
}

// Asks for a place just inside the frame's right edge. With a frame from x 100 and 800 pixels
// wide, right() is 899 and the path is asked to start at 893, 2 pixels below the frame's top.
void CallGraphWindow::ShowCriticalPath()
{
    critical_->ShowFor(nav_.View().CurrentRecord, frameGeometry().right() - 6, frameGeometry().top() + 2);
}

void CallGraphWindow::UpdateButtons()
{
    back_->setEnabled(nav_.BackEnabled());
    next_->setEnabled(nav_.NextEnabled());
}

// SetSourceOpener may install an empty function; then the request is dropped.
void CallGraphWindow::OpenSourceOf(const std::string& unit, const std::string& cls, const std::string& method)
{
    if (opener_)
        opener_(FindSourceLocation(m_.Run, m_.Options, unit, cls, method));
}

// The smaller of the two page ratios scales both directions, so the whole graph fits undistorted.
// Ratios of 2.0 across and 1.5 down give 1.5.
void CallGraphWindow::Print()
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter p(&printer);
    const QRect page = p.viewport();
    const double scale = std::min(double(page.width()) / kCallGraphWidth, double(page.height()) / kCallGraphHeight);
    p.scale(scale, scale);
    graph_->PaintGraph(p);
}

void CallGraphWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Each way of hiding the window passes here, so the path is not left behind alone.
void CallGraphWindow::hideEvent(QHideEvent* event)
{
    critical_->hide();
    QWidget::hideEvent(event);
}

} // namespace viewer::ui
