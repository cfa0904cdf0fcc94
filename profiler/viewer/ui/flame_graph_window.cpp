/*
 * Shows one run of a result file as a flame graph with zoom, search, a row of path buttons, a unit
 * legend and output to printer or PDF. The graph object holds the data, the zoom and the search
 * text, and the widget caches the frames laid out from it for its present width. After each change
 * to the graph the window therefore refreshes the path or match texts concerned and calls
 * Relayout, or old frames would be painted and hit. Clicks travel from the widget as signals with
 * a node number. Screen and page share PaintFlameFrames, so print shows the frames as laid out on
 * screen.
 */
#include "viewer/ui/flame_graph_window.h"

#include "viewer/load_failure.h"
#include "viewer/ui/grid_painting.h"
#include "viewer/viewer_texts.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

namespace viewer::ui {

namespace {

QString FlameString(const char* key, const char* english)
{
    return QString::fromStdString(SectionText("FlameForm", key, english));
}

QColor ToQColor(const FlameColour& c) { return QColor(c.R, c.G, c.B); }

// The metrics are captured by value because the function outlives the argument, which Relayout
// passes as a temporary. The length goes along since a string_view need not end in a zero.
TextWidth MeasureWith(const QFontMetrics& fm)
{
    return [fm](std::string_view s) { return fm.horizontalAdvance(QString::fromUtf8(s.data(), qsizetype(s.size()))); };
}

// A frame's name on a path button: the method (the class with it), the full name in the hint.
QString PathButtonText(const FlameGraph& g, uint32_t node)
{
    // A node without parts shows its full name. Otherwise class "List" and method "Add" give
    // "List.Add", while a class of "---" leaves just "Add".
    const RoutineNames::Parts* p = g.Parts(node);
    if (!p)
        return QString::fromStdString(g.Name(node));
    return QString::fromStdString(p->Class == "---" ? p->Method : p->Class + "." + p->Method);
}

} // namespace

// Paints frames that are already laid out, in the layout's own coordinates; the painter's
// transform decides where they land and how large. The painter is saved and restored, so the
// caller keeps its pen and font.
void PaintFlameFrames(QPainter& p, const std::vector<FlameFrame>& frames, const FlameGeometry& geometry)
{
    p.save();
    const QFont font = GridFont();
    p.setFont(font);
    const QFontMetrics fm(font, p.device());
    for (const FlameFrame& f : frames) {
        // One pixel less than the row height leaves a gap between rows: with rows of 18 pixels,
        // row 2 covers y 36 to 52.
        const QRect r(f.Left, f.Row * geometry.RowHeight, f.Width, geometry.RowHeight - 1);
        p.fillRect(r, ToQColor(f.Fill));
        // A light seam on the right keeps neighbouring frames of one unit apart.
        if (f.Width > 2) {
            p.setPen(QColor(255, 255, 255));
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
        if (f.Match) {
            // drawRect with a one-pixel pen reaches one pixel beyond the given width and height,
            // so the rectangle is shrunk to keep the outline inside its frame.
            p.setPen(QPen(QColor(96, 0, 96), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (!f.Label.empty()) {
            p.setPen(Qt::black);
            p.drawText(r.adjusted(geometry.TextPadding, 0, -geometry.TextPadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromStdString(f.Label));
        }
    }
    p.restore();
}

FlameGraphWidget::FlameGraphWidget(const FlameGraph& graph, QWidget* parent) : QWidget(parent), graph_(graph)
{
    setObjectName(QStringLiteral("FlameGraph"));
    setMouseTracking(true);
    setFont(GridFont());
    setMinimumWidth(200);
    // A click takes the keys from the search field, so that Backspace goes back.
    setFocusPolicy(Qt::ClickFocus);
}

// Sets just the width and the row height; the other fields, such as TextPadding, keep their
// defaults. Layout, hit test and painting all take their geometry from here and so stay in step.
FlameGeometry FlameGraphWidget::Geometry() const
{
    FlameGeometry g;
    g.Width = width();
    g.RowHeight = kRowHeight;
    return g;
}

// Rebuilds the cached frames; call it after a load, zoom or search. The minimum height makes the
// scroll area scroll when the rows need more room, and at least one row is kept for an empty
// graph. If a scroll bar appears and narrows the widget, resizeEvent lays out again.
void FlameGraphWidget::Relayout()
{
    frames_ = graph_.Layout(Geometry(), MeasureWith(QFontMetrics(GridFont(), this)));
    setMinimumHeight(std::max(1, graph_.Rows()) * kRowHeight);
    update();
}

// Returns (-1, -1) for a node that has no frame in the present layout. A frame at left 10 with
// width 5 gives x 12.
QPoint FlameGraphWidget::CentreOf(uint32_t node) const
{
    for (const FlameFrame& f : frames_)
        if (f.Node == node)
            return QPoint(f.Left + f.Width / 2, f.Row * kRowHeight + kRowHeight / 2);
    return QPoint(-1, -1);
}

// FrameAt yields an index into frames_, not a node number, so it is translated here; -1 means no
// frame at that point.
int FlameGraphWidget::NodeAt(const QPoint& pos) const
{
    const int i = FlameGraph::FrameAt(frames_, Geometry(), pos.x(), pos.y());
    return i < 0 ? -1 : int(frames_[size_t(i)].Node);
}

void FlameGraphWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 255));
    PaintFlameFrames(p, frames_, Geometry());
}

void FlameGraphWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

// Qt sends release, double click, release for a double click. The first release emits FrameClicked
// and remembers its node; the -2 set by the double click makes the last release silent, as it
// would otherwise zoom a second time.
void FlameGraphWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (pressedNode_ == -2) {
        pressedNode_ = -1; // the release that ends a double click
        return;
    }
    const int node = NodeAt(event->position().toPoint());
    pressedNode_ = node;
    if (node >= 0)
        emit FrameClicked(uint32_t(node));
}

void FlameGraphWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The first click has already zoomed, so another frame may now lie under the pointer. The node
    // remembered from that click is the one the user aimed at; the position counts only if that
    // click hit none.
    const int64_t node = pressedNode_ >= 0 ? pressedNode_ : NodeAt(event->position().toPoint());
    pressedNode_ = -2;
    if (node >= 0)
        emit FrameDoubleClicked(uint32_t(node));
}

bool FlameGraphWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int node = NodeAt(help->pos());
        if (node < 0) {
            QToolTip::hideText();
            return true;
        }
        QStringList lines;
        for (const std::string& line : graph_.TooltipLines(uint32_t(node), format_))
            lines << QString::fromStdString(line);
        QToolTip::showText(help->globalPos(), lines.join(QLatin1Char('\n')), this);
        return true;
    }
    return QWidget::event(event);
}

FlameGraphWindow::FlameGraphWindow(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FlameForm"));
    resize(900, 520);
    setFont(GridFont());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    auto* top = new QHBoxLayout();
    auto* pathScroll = new QScrollArea(this);
    pathScroll->setFrameShape(QFrame::NoFrame);
    pathScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pathScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pathScroll->setWidgetResizable(true);
    pathScroll->setFixedHeight(30);
    pathBar_ = new QWidget(pathScroll);
    pathBar_->setObjectName(QStringLiteral("PathBar"));
    pathLayout_ = new QHBoxLayout(pathBar_);
    pathLayout_->setContentsMargins(0, 0, 0, 0);
    pathLayout_->setSpacing(2);
    // The stretch stays the last item, so the buttons that UpdatePath inserts before it are packed
    // to the left.
    pathLayout_->addStretch(1);
    pathScroll->setWidget(pathBar_);
    top->addWidget(pathScroll, 1);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("SearchEdit"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(200);
    match_ = new QLabel(this);
    match_->setObjectName(QStringLiteral("MatchLab"));
    match_->setMinimumWidth(110);
    print_ = new QPushButton(this);
    print_->setObjectName(QStringLiteral("PrintBut"));
    top->addWidget(search_);
    top->addWidget(match_);
    top->addWidget(print_);
    root->addLayout(top);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_ = new FlameGraphWidget(graph_, scroll_);
    scroll_->setWidget(view_);
    root->addWidget(scroll_, 1);
    auto* bottom = new QHBoxLayout();
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("GraphHint"));
    legend_ = new QLabel(this);
    legend_->setObjectName(QStringLiteral("UnitLegend"));
    legend_->setTextFormat(Qt::RichText);
    legend_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Many units must not widen the window: the legend takes the room left and cuts the rest.
    legend_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottom->addWidget(hint_);
    bottom->addWidget(legend_, 1);
    root->addLayout(bottom);

    // With node 7 on top and 3 as its parent, a click on 7 zooms to 3 and a click on 9 zooms to 9.
    // Node 0 is excluded from the step back and simply stays on top.
    connect(view_, &FlameGraphWidget::FrameClicked, this, [this](uint32_t node) {
        // The top frame leads one step back; any other frame becomes the top.
        ZoomTo(node == graph_.Zoom() && node != 0 ? graph_.Node(node).Parent : node);
    });
    connect(view_, &FlameGraphWidget::FrameDoubleClicked, this, [this](uint32_t node) {
        if (const RoutineNames::Parts* p = graph_.Parts(node))
            emit MethodChosen(p->Unit, p->Class, p->Method);
    });
    connect(search_, &QLineEdit::textChanged, this, &FlameGraphWindow::SetSearch);
    connect(print_, &QPushButton::clicked, this, &FlameGraphWindow::Print);
    ApplyTexts();
}

// Runs at the end of the constructor too, when no run is loaded, so the update methods have to
// cope with an empty graph. The path buttons are rebuilt because their tooltips hold translated
// text.
void FlameGraphWindow::ApplyTexts()
{
    setWindowTitle(QString::fromStdString(WindowCaption("FlameForm", "Tempograf - Flame graph", "Flame graph")));
    search_->setPlaceholderText(FlameString("SearchEdit", "Search unit, class or method"));
    // The prompt stands in full.
    search_->setMinimumWidth(search_->fontMetrics().horizontalAdvance(search_->placeholderText()) + 40);
    search_->setToolTip(FlameString("SearchHint", "Highlights the frames whose name holds the text"));
    print_->setText(FlameString("PrintBut", "Print"));
    hint_->setText(FlameString("GraphHint", "Click zooms into a frame, double click opens the call graph of its method"));
    UpdatePath();
    UpdateMatch();
    view_->Relayout();
}

// Takes over the new file, format and graph before it looks at the result, so a failed load hides
// the window and does not leave the previous run on screen. The height is the rows plus 96, kept
// within 260 to 640: rows of 360 pixels give 456, 90 give 260, and 720 give 640.
FlameLoad FlameGraphWindow::ShowRun(const std::string& resultFile, int32_t run, const ValueFormat& format,
                                    std::string& problem)
{
    const FlameLoad result = graph_.Load(resultFile, run, problem);
    resultFile_ = resultFile;
    format_ = format;
    view_->SetFormat(format);
    {
        // Clearing the field would otherwise call SetSearch and lay out in the middle of the
        // change; the calls below refresh everything once.
        const QSignalBlocker quiet(search_);
        search_->clear();
    }
    UpdatePath();
    UpdateMatch();
    UpdateLegend();
    view_->Relayout();
    if (result != FlameLoad::Loaded) {
        hide();
        return result;
    }
    // As high as the paths are deep, within a screen's room.
    resize(width(), std::clamp(graph_.Rows() * FlameGraphWidget::kRowHeight + 96, 260, 640));
    show();
    raise();
    view_->Relayout(); // the width is known once the window is shown
    return result;
}

// The common way for frame clicks, path buttons and Backspace. The graph must change first, since
// the three refreshes read the new zoom from it.
void FlameGraphWindow::ZoomTo(uint32_t node)
{
    graph_.ZoomTo(node);
    UpdatePath();
    UpdateMatch();
    view_->Relayout();
}

void FlameGraphWindow::SetSearch(const QString& text)
{
    graph_.SetSearch(text.toStdString());
    UpdateMatch();
    view_->Relayout();
}

void FlameGraphWindow::UpdatePath()
{
    for (QPushButton* b : pathButtons_)
        delete b;
    pathButtons_.clear();
    // The path ends with the frame on top. Button i goes to layout index i, before the trailing
    // stretch, which keeps the order of the path.
    const std::vector<uint32_t> path = graph_.PathToZoom();
    for (size_t i = 0; i < path.size(); ++i) {
        const uint32_t node = path[i];
        auto* b = new QPushButton((i ? QStringLiteral("\u203A ") : QString()) + PathButtonText(graph_, node), pathBar_);
        b->setObjectName(QStringLiteral("PathBut%1").arg(i));
        b->setFlat(true);
        b->setToolTip(QString::fromStdString(graph_.Name(node)) + QLatin1Char('\n') +
                      FlameString("PathHint", "Back to this frame"));
        if (i + 1 == path.size()) {
            QFont bold = b->font();
            bold.setBold(true);
            b->setFont(bold); // the frame on top
        }
        connect(b, &QPushButton::clicked, this, [this, node] { ZoomTo(node); });
        pathLayout_->insertWidget(int(i), b);
        pathButtons_.push_back(b);
    }
}

// An empty label also tells PaintPage that no search is active. A matched share of 0.125 is shown
// as 12.5 percent, with two decimals.
void FlameGraphWindow::UpdateMatch()
{
    if (graph_.SearchText().empty()) {
        match_->clear();
        return;
    }
    match_->setText(FlameString("MatchLab", "Found:") + QLatin1Char(' ') +
                    QString::fromStdString(FormatTwoDecimals(100.0 * graph_.MatchedShare(), format_)) +
                    QStringLiteral(" %"));
}

// The label reads rich text, so unit names are escaped; a name holding "<" would otherwise be
// taken for a tag.
void FlameGraphWindow::UpdateLegend()
{
    QStringList items;
    for (const auto& [unit, colour] : graph_.Units())
        items << QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>&nbsp;%2")
                     .arg(ToQColor(colour).name(), QString::fromStdString(unit).toHtmlEscaped());
    legend_->setText(items.join(QStringLiteral("&nbsp;&nbsp;")));
}

void FlameGraphWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // At node 0 there is no step back, and the key goes on to the base class.
    if (event->key() == Qt::Key_Backspace && graph_.Zoom() != 0) {
        ZoomTo(graph_.Node(graph_.Zoom()).Parent);
        return;
    }
    QWidget::keyPressEvent(event);
}

QString FlameGraphWindow::PathText() const
{
    QStringList names;
    for (uint32_t node : graph_.PathToZoom())
        names << QString::fromStdString(graph_.Name(node));
    return names.join(QStringLiteral(" \u203A "));
}

// Sizes its text by the page, so one routine serves printer and PDF at different resolutions. A
// page 1200 pixels high gives lines of 30 and a font of 22 pixels; with two head lines the legend
// starts at 60 and the frames at 120.
void FlameGraphWindow::PaintPage(QPainter& p, const QRect& page) const
{
    p.save();
    QFont font = GridFont();
    const int line = page.height() / 40;
    font.setPixelSize(std::max(8, line * 3 / 4));
    p.setFont(font);
    p.setPen(Qt::black);
    QStringList head;
    head << windowTitle() + QStringLiteral(" - ") + QString::fromStdString(resultFile_) + QStringLiteral(", ") +
                FlameString("TipRun", "Run") + QLatin1Char(' ') + QString::number(graph_.Run());
    head << PathText();
    if (!match_->text().isEmpty())
        head << FlameString("SearchEdit", "Search unit, class or method") + QStringLiteral(": ") +
                    QString::fromStdString(graph_.SearchText()) + QStringLiteral("   ") + match_->text();
    for (int i = 0; i < head.size(); ++i)
        p.drawText(QRect(page.left(), page.top() + i * line, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                   head[i]);
    // The units' colours in a line of their own.
    const QFontMetrics fm(font, p.device());
    // Each unit takes a colour patch, a quarter-line gap, its name and one line of space. With
    // lines of 30 pixels and a name of 100, x moves on by 30 + 7 + 100 + 30 = 167.
    int x = page.left();
    const int legendTop = page.top() + int(head.size()) * line;
    for (const auto& [unit, colour] : graph_.Units()) {
        const QString name = QString::fromStdString(unit);
        if (x + line + line / 4 + fm.horizontalAdvance(name) > page.right())
            break; // the units that do not fit the line stay in the frames' tooltips
        p.fillRect(QRect(x, legendTop + line / 4, line, line / 2), ToQColor(colour));
        x += line + line / 4;
        p.drawText(QRect(x, legendTop, fm.horizontalAdvance(name) + 2, line), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += fm.horizontalAdvance(name) + line;
    }
    // The frames as the screen shows them, scaled to the room below the lines.
    const int top = legendTop + 2 * line;
    // The cached frames were laid out for this geometry and their labels cut to it, so they are
    // scaled as a whole and not laid out anew for the page.
    const FlameGeometry g = view_->Geometry();
    const int height = std::max(1, graph_.Rows()) * g.RowHeight;
    // The smaller ratio keeps the proportions. Frames of 800 by 360 in a room of 1600 by 1079
    // could grow 2.0 times across and almost 3 times down, so 2.0 is used. The lower bounds of 1
    // prevent a division by zero.
    const double scale = std::min(double(page.width()) / std::max(1, g.Width), double(page.bottom() - top) / height);
    // Moving before scaling keeps the offset in page pixels; the other way round it would be
    // multiplied by the scale.
    p.translate(page.left(), top);
    p.scale(scale, scale);
    PaintFlameFrames(p, view_->Frames(), g);
    p.restore();
}

// Returns an empty string on success, or the message to show when the painter cannot start on the
// file. It opens no dialog itself; Print shows the text.
QString FlameGraphWindow::WritePdf(const QString& fileName) const
{
    QPdfWriter pdf(fileName);
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setResolution(150);
    pdf.setTitle(windowTitle());
    QPainter p;
    if (!p.begin(&pdf))
        return QString::fromStdString(LoadFailureMessage(kLoadFileAccess, fileName.toStdString()));
    // The painter's origin is already the corner inside the margins, so only the size of the
    // paintable area is used and the rectangle starts at 0, 0.
    PaintPage(p, QRect(QPoint(0, 0), pdf.pageLayout().paintRectPixels(pdf.resolution()).size()));
    p.end();
    return QString();
}

// Without an installed printer the user is asked for a PDF file instead; cancelling either dialog
// writes nothing.
void FlameGraphWindow::Print()
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString name = QFileDialog::getSaveFileName(this, windowTitle(), QString(), QStringLiteral("PDF (*.pdf)"));
        if (name.isEmpty())
            return;
        // The ending is added only where it is absent in any case: "run" becomes "run.pdf", and
        // "run.PDF" stays as it is.
        const QString problem =
            WritePdf(name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? name : name + ".pdf");
        if (!problem.isEmpty())
            QMessageBox::information(this, QStringLiteral("Tempograf"), problem);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter p(&printer);
    PaintPage(p, p.viewport());
}

} // namespace viewer::ui
