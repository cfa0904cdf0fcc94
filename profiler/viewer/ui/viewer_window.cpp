#include "viewer/ui/viewer_window.h"

#include "common/language.h"
#include "platform/file_system.h"
#include "viewer/context_file.h"
#include "viewer/details_sort.h"
#include "viewer/history.h"
#include "viewer/load_failure.h"
#include "viewer/page_texts.h"
#include "viewer/result_tables.h"
#include "viewer/viewer_texts.h"
#include "viewer/ui/bar_chart.h"
#include "viewer/ui/call_graph_window.h"
#include "viewer/ui/flame_graph_window.h"
#include "viewer/ui/grid_painting.h"
#include "viewer/ui/history_popup.h"
#include "viewer/ui/legend_item.h"
#include "viewer/ui/readable_text.h"
#include "viewer/ui/report_printer.h"
#include "viewer/ui/result_grid_view.h"
#include "viewer/ui/tree_window.h"
#include "viewer/ui/viewer_notices.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace viewer::ui {

namespace {

QString Text(const char* key, const char* english) { return QString::fromStdString(ViewText(key, english)); }

QString Hint(const char* key, const char* english)
{
    // Hints are stored with "\r" line breaks as the language files hold them.
    return QString::fromStdString(ViewText(key, english)).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

std::string NoCallGraphText()
{
    return ViewText("NoCGData1", "No data for CallGraph generated,") + "\r" +
           ViewText("NoCGData2", "Enable CallGraph data generation") + "\r" +
           ViewText("NoCGData3", "and run application again !");
}

std::string NoContextsText()
{
    return ViewText("NoContexts1", "No calling contexts recorded for this run,") + "\r" +
           ViewText("NoContexts2", "instrument with \"Calling contexts for flame graphs\" (--calling-contexts)") +
           "\r" + ViewText("NoContexts3", "and run application again !");
}

const QColor kPurple(128, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kNavy(0, 0, 128);

} // namespace

QWidget* ViewerWindow::BuildTopBar()
{
    // Upper bar: print, export, never-called, min/max, run comment.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(36);
    SetReadableTextColour(top, kPurple);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 4, 4, 4);
    printCS_ = new QPushButton(top);
    printCS_->setObjectName(QStringLiteral("PrintCS"));
    printCS_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    printFC_ = new QPushButton(top);
    printFC_->setObjectName(QStringLiteral("PrintFC"));
    printFC_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    for (QPushButton* b : {printCS_, printFC_})
        b->setFixedSize(26, 26);
    export_ = new QPushButton(top);
    export_->setObjectName(QStringLiteral("Button1"));
    notCalled_ = new QPushButton(top);
    notCalled_->setObjectName(QStringLiteral("NotCalledBut"));
    flameBut_ = new QPushButton(top);
    flameBut_->setObjectName(QStringLiteral("FlameBut"));
    minMax_ = new QCheckBox(top);
    minMax_->setObjectName(QStringLiteral("MinMaxBox"));
    SetReadableTextColour(minMax_, kMaroon);
    minMax_->setEnabled(false);
    runComment_ = new QLabel(top);
    runComment_->setObjectName(QStringLiteral("RunComment"));
    runComment_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetReadableTextColour(runComment_, kPurple);
    topLayout->addWidget(printCS_);
    topLayout->addWidget(printFC_);
    topLayout->addWidget(export_);
    topLayout->addWidget(notCalled_);
    topLayout->addWidget(flameBut_);
    topLayout->addWidget(minMax_);
    topLayout->addWidget(runComment_, 1);
    return top;
}

QWidget* ViewerWindow::BuildBottomBar(const QFont& font)
{
    // Lower bar: run navigation, history, min/max incl. child, status line.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    bottom->setFixedHeight(36);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(4, 2, 4, 2);
    prev_ = new QPushButton(bottom);
    prev_->setObjectName(QStringLiteral("PrevBut"));
    prev_->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    next_ = new QPushButton(bottom);
    next_->setObjectName(QStringLiteral("NextBut"));
    next_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    for (QPushButton* b : {prev_, next_}) {
        b->setFixedSize(26, 26);
        b->setEnabled(false);
    }
    auto* runBox = new QWidget(bottom);
    auto* runLayout = new QVBoxLayout(runBox);
    runLayout->setContentsMargins(0, 0, 0, 0);
    runLayout->setSpacing(0);
    runEdit_ = new QLineEdit(runBox);
    runEdit_->setObjectName(QStringLiteral("RunEdit"));
    runEdit_->setFixedWidth(44);
    runEdit_->setAlignment(Qt::AlignCenter);
    runLab_ = new QLabel(runBox);
    runLab_->setObjectName(QStringLiteral("RunLab"));
    runLab_->setAlignment(Qt::AlignCenter);
    QFont small = font;
    small.setPixelSize(9);
    runLab_->setFont(small);
    runLayout->addWidget(runEdit_);
    runLayout->addWidget(runLab_);
    histBut_ = new QPushButton(bottom);
    histBut_->setObjectName(QStringLiteral("HistBut"));
    minMaxChild_ = new QCheckBox(bottom);
    minMaxChild_->setObjectName(QStringLiteral("MinMaxChildBox"));
    SetReadableTextColour(minMaxChild_, kNavy);
    minMaxChild_->setEnabled(false);
    status_ = new QLabel(bottom);
    status_->setObjectName(QStringLiteral("RTLabel"));
    // A long status line (the correction's share, a wait for a processor) must not widen the
    // window: the panel shows its start, its hint the whole line.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetReadableTextColour(status_, kPurple);
    bottomLayout->addWidget(prev_);
    bottomLayout->addWidget(runBox);
    bottomLayout->addWidget(next_);
    bottomLayout->addWidget(histBut_);
    bottomLayout->addWidget(minMaxChild_);
    bottomLayout->addWidget(status_, 1);
    return bottom;
}

void ViewerWindow::ConnectControls()
{
    connect(printCS_, &QPushButton::clicked, this, [this] { PrintReport(false); });
    connect(printFC_, &QPushButton::clicked, this, [this] { PrintReport(true); });
    connect(export_, &QPushButton::clicked, this, &ViewerWindow::ExportCsv);
    connect(notCalled_, &QPushButton::clicked, this, &ViewerWindow::ShowNeverCalled);
    connect(flameBut_, &QPushButton::clicked, this, &ViewerWindow::ShowFlameGraph);
    connect(flame_, &FlameGraphWindow::MethodChosen, this, &ViewerWindow::ShowCallGraphOf);
    connect(minMax_, &QCheckBox::toggled, this, [this](bool on) { SetMinMax(true, on); });
    connect(minMaxChild_, &QCheckBox::toggled, this, [this](bool on) { SetMinMax(false, on); });
    connect(prev_, &QPushButton::clicked, this, &ViewerWindow::PreviousRun);
    connect(next_, &QPushButton::clicked, this, &ViewerWindow::NextRun);
    connect(runEdit_, &QLineEdit::returnPressed, this, [this] { TypedRun(runEdit_->text().toInt()); });
    connect(histBut_, &QPushButton::clicked, this, &ViewerWindow::SaveHistoryAs);
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        history_->hide();
        if (page >= 0 && page < kPageCount)
            grids_[size_t(page)]->FitColumns();
    });
    connect(browser_, &TreeWindow::RowChosen, this, [this](int row) {
        ResultGridView* g = grids_[kPageDetails];
        if (row < 0) {
            g->ClearSelectedRow();
            return;
        }
        if (row < g->TopRow() || row >= g->TopRow() + g->VisibleRows())
            g->SetTopRow(row);
        g->SelectRow(row, false);
    });
}

ViewerWindow::ViewerWindow(ViewerSession& m, QWidget* parent) : QWidget(parent), m_(m), opener_(OpenInEditor)
{
    setObjectName(QStringLiteral("ViewForm"));
    resize(814, 523);
    // No smaller than its layout needs (no widget over another), which the layout keeps itself.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    setFont(font);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);
    root->addWidget(BuildTopBar());
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    for (int page = 0; page < kPageCount; ++page)
        pages_->addTab(BuildPage(page), QString());
    root->addWidget(pages_, 1);
    root->addWidget(BuildBottomBar(font));

    callGraph_ = new CallGraphWindow(m_, this);
    flame_ = new FlameGraphWindow(this);
    history_ = new HistoryPopup(this);
    browser_ = new TreeWindow(m_, TreeSource::Measured, this);
    never_ = new TreeWindow(m_, TreeSource::NeverCalled, this);

    ConnectControls();
    ApplyTexts();
    SetDetailsPages(false);
    Refresh();
}

ViewerWindow::~ViewerWindow() = default;

QWidget* ViewerWindow::BuildPage(int page)
{
    const PageInfo& info = PageInfoOf(page);
    auto* w = new QWidget(pages_);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* grid = new ResultGridView(&m_.Tables.Grids[size_t(page)], w);
    grid->setObjectName(QStringLiteral("Grid%1").arg(page));
    grid->WheelMovesSelection = page == kPageDetails || page == kPageStartPoints;
    grids_[size_t(page)] = grid;
    connect(grid, &ResultGridView::RowClicked, this,
            [this, grid](int row, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
                RowClicked(grid, row, button, mods);
            });
    connect(grid, &ResultGridView::Scrolled, this, [this] { history_->hide(); });
    if (page == kPageDetails) {
        connect(grid, &ResultGridView::HeaderClicked, this, &ViewerWindow::HeaderClicked);
        // The header turns its mark by itself on a click; the mark shows the core's sort instead.
        grid->horizontalHeader()->setSortIndicatorShown(true);
        connect(grid->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] { ShowSortIndicator(); });
    }
    if (info.ChartIndex >= 0) {
        auto* row = new QHBoxLayout();
        // The grid keeps its classic width and shares a wider window with its chart.
        grid->setMinimumWidth(520);
        row->addWidget(grid, 3);
        auto* chartPanel = new QVBoxLayout();
        auto* caption = new QLabel(w);
        caption->setAlignment(Qt::AlignCenter);
        chartCaptions_[size_t(page)] = caption;
        auto* chart = new BarChartWidget(w);
        chart->setFixedHeight(13 * 21);
        charts_[size_t(info.ChartIndex)] = chart;
        chartPanel->addWidget(caption);
        chartPanel->addWidget(chart);
        chartPanel->addStretch(1);
        row->addLayout(chartPanel, 2);
        layout->addLayout(row, 1);
    } else {
        layout->addWidget(grid, 1);
    }
    auto* bottom = new QFrame(w);
    bottom->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(6, 4, 6, 4);
    auto* label = new QLabel(bottom);
    label->setWordWrap(true);
    labels_[size_t(page)] = label;
    bottomLayout->addWidget(label);
    if (page == kPageDetails) {
        bottomLayout->addWidget(BuildDetailsPanel());
    } else if (info.DetailsOnly) {
        auto* legend = new QHBoxLayout();
        for (int k = 0; k < 2; ++k) {
            auto* item = new LegendItem(k == 0 ? QColor(0, 128, 0) : QColor(255, 0, 0), bottom);
            item->setObjectName(QString::fromLatin1(k == 0 ? "FastLab%1" : "SlowLab%1").arg(page));
            changeLegend_.push_back(item);
            legend->addWidget(item);
        }
        legend->addStretch(1);
        bottomLayout->addLayout(legend);
    }
    layout->addWidget(bottom);
    return w;
}

// Builds the search edits, sort buttons and legends below the Details table. The panel is created
// without a parent and gets one when BuildPage puts it into its layout.
QWidget* ViewerWindow::BuildDetailsPanel()
{
    // Rows rather than columns: the German prompts, sort captions and legend texts need the
    // window's whole width at its default size.
    auto* panel = new QWidget();
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* edits = new QHBoxLayout();
    const char* names[3] = {"SearchUnit", "SearchObject", "SearchMethod"};
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QString::fromLatin1(names[i]));
        // The filter brings clicks and key releases in the edit to eventFilter, which turns them
        // into searches.
        edit->installEventFilter(this);
        // The index order unit, class, method must be kept, since eventFilter computes the grid
        // column from it.
        search_[size_t(i)] = edit;
        edits->addWidget(edit, 1);
    }
    hintBox_ = new QCheckBox(panel);
    hintBox_->setObjectName(QStringLiteral("HintBox"));
    // Checked before the signal is connected further down. SetHints walks over the grids of all
    // pages and so must not run while the pages are still being built.
    hintBox_->setChecked(true);
    edits->addWidget(hintBox_);
    layout->addLayout(edits);
    auto* buttons = new QHBoxLayout();
    treeBut_ = new QPushButton(panel);
    treeBut_->setObjectName(QStringLiteral("TreeBut"));
    sortMax_ = new QPushButton(panel);
    sortMax_->setObjectName(QStringLiteral("SortButMax"));
    sortMaxChild_ = new QPushButton(panel);
    sortMaxChild_->setObjectName(QStringLiteral("SortButMaxCH"));
    // Sorting by change compares with a stored history, so Refresh enables both buttons only when
    // one is loaded.
    sortMax_->setEnabled(false);
    sortMaxChild_->setEnabled(false);
    buttons->addWidget(treeBut_);
    buttons->addWidget(sortMax_);
    buttons->addWidget(sortMaxChild_);
    buttons->addStretch(1);
    detBut_ = new QCheckBox(panel);
    detBut_->setObjectName(QStringLiteral("DetBut"));
    buttons->addWidget(detBut_);
    layout->addLayout(buttons);
    auto* legend = new QHBoxLayout();
    legend->setSpacing(4);
    percentLegend_ = new LegendItem(kPurple, panel);
    percentLegend_->setObjectName(QStringLiteral("ProzLab"));
    legend->addWidget(percentLegend_);
    legend->addStretch(1);
    layout->addLayout(legend);
    auto* changes = new QHBoxLayout();
    changes->setSpacing(4);
    for (int k = 0; k < 2; ++k) {
        auto* item = new LegendItem(k == 0 ? QColor(0, 128, 0) : QColor(255, 0, 0), panel);
        item->setObjectName(QString::fromLatin1(k == 0 ? "FastLab" : "SlowLab"));
        changeLegend_.push_back(item);
        changes->addWidget(item);
    }
    changes->addStretch(1);
    layout->addLayout(changes);
    connect(treeBut_, &QPushButton::clicked, this, &ViewerWindow::ShowBrowser);
    connect(sortMax_, &QPushButton::clicked, this, [this] { ChangeSort(false); });
    connect(sortMaxChild_, &QPushButton::clicked, this, [this] { ChangeSort(true); });
    connect(hintBox_, &QCheckBox::toggled, this, &ViewerWindow::SetHints);
    connect(detBut_, &QCheckBox::toggled, this, &ViewerWindow::SetDetailsPages);
    return panel;
}

void ViewerWindow::ApplyTexts()
{
    setWindowTitle(QString::fromStdString(WindowCaption("ViewForm", "Tempograf - Viewer", "Viewer")));
    printCS_->setToolTip(Text("PrintCS", "Print report (color save mode)"));
    printFC_->setToolTip(Text("PrintFC", "Print report (full color mode)"));
    export_->setText(Text("Button1", "Exp"));
    export_->setToolTip(Text("Button1Hint", "CSV - Export"));
    notCalled_->setText(Text("NotCalledBut", "Not called Methods"));
    notCalled_->setToolTip(Text("NotCalledHint", "Show all not called methods"));
    flameBut_->setText(Text("FlameBut", "Flame graph"));
    minMax_->setText(Text("MinMaxBox", "Minimum and maximum runtimes (RT)"));
    minMaxChild_->setText(Text("MinMaxChildBox", "Minimum and maximum RT (incl. child RT)"));
    runLab_->setText(Text("RunLab", "Run"));
    histBut_->setText(Text("HistBut", "Save as History"));
    histBut_->setToolTip(Text("HistButHint", "Save data of this run as history"));
    status_->setToolTip(Text("RTLabel", "CPU clockrate and total runtime (RT)"));
    treeBut_->setText(Text("TreeBut", "Browser"));
    treeBut_->setToolTip(Hint("TreeButHint", "Show a tree with units,\rclasses and methods"));
    sortMax_->setText(Text("SortButMax", "Sort  (max. change)"));
    sortMaxChild_->setText(Text("SortButMaxCH", "Sort (max. change incl. child)"));
    hintBox_->setText(Text("HintBox", "Show hints"));
    detBut_->setText(Text("DetBut", "Details"));
    percentLegend_->setText(Text("ProzLab", "Method uses more than 1 % of total RT"));
    for (LegendItem* item : changeLegend_) {
        const bool fast = item->objectName().startsWith(QLatin1String("Fast"));
        item->setText(fast ? Text("FastLab", "Faster than last time (change > 1% of total RT)")
                           : Text("SlowLab", "Slower than last time (change > 1% of total RT)"));
    }
    const char* searchKeys[3] = {"SearchUnit", "SearchObject", "SearchMethod"};
    const char* searchTexts[3] = {"-Type unit to search", "-Type class to search", "-Type method to search"};
    const char* searchHints[3] = {"Search Unit", "Search Class", "Search Method"};
    for (int i = 0; i < 3; ++i) {
        search_[size_t(i)]->setText(Text(searchKeys[i], searchTexts[i]));
        // The prompt stands in full: the edit is never narrower than its text.
        search_[size_t(i)]->setMinimumWidth(
            search_[size_t(i)]->fontMetrics().horizontalAdvance(search_[size_t(i)]->text()) + 14);
        search_[size_t(i)]->setToolTip(
            Text((std::string(searchKeys[i]) + "Hint").c_str(), searchHints[i]) +
            Hint("SearchKeys", "\rF3 = Continue\rCtrl PageUp = Start\rCtrl PageDown = End\rPageUp, PageDown"));
    }
    for (int page = 0; page < kPageCount; ++page) {
        pages_->setTabText(page, QString::fromStdString(PageCaption(page)));
        labels_[size_t(page)]->setText(page == kPageDetails ? QString::fromStdString(m_.Texts.DetailsLabel)
                                                            : QString::fromStdString(PageLabel(page)));
        if (chartCaptions_[size_t(page)])
            chartCaptions_[size_t(page)]->setText(Text("PercentRT", "Percentage of runtime"));
    }
    callGraph_->ApplyTexts();
    flame_->ApplyTexts();
    Refresh();
    SetHints(hintBox_->isChecked());
}

void ViewerWindow::SetHints(bool on)
{
    const QString full = Hint("GridHint", " Left click to display caller/called graph, \r Ctrl left click to display "
                                          "runtime history, \r right click to open source in the editor ");
    const QString small = Hint("GridHintG", " Left click to display caller/called graph, \r Right click to open "
                                            "source in the editor ");
    for (int page = 0; page < kPageCount; ++page)
        grids_[size_t(page)]->setToolTip(on ? (m_.Tables.Grids[size_t(page)].ColCount() == kFullColumns ? full : small)
                                            : QString());
}

void ViewerWindow::SetSourceOpener(SourceOpener opener)
{
    // The opener is copied here first and moved only afterwards, so that this window and the call
    // graph both end up with it.
    opener_ = opener;
    callGraph_->SetSourceOpener(std::move(opener));
}

int32_t ViewerWindow::StartViewing(const ViewStart& s, bool quiet)
{
    QuietMessages = QuietMessages || quiet;
    const int32_t result =
        viewer::StartViewing(m_, s.CyclesMode, s.OtherIndex, s.LocalIndex, s.EmulatedMHz, s.ExcludeBelowUs, buttons_);
    callGraph_->ResetHistory();
    for (const std::string& text : m_.Texts.Messages)
        ShowMessage(text);
    if (result < 0) {
        ShowMessage(LoadFailureMessage(result, m_.Options.ResultFileName));
        return result;
    }
    if (m_.Texts.StampWarningDue && !QuietMessages)
        ShowTimeStampNotice(this);
    Refresh();
    RefillOpenTrees();
    return result;
}

void ViewerWindow::Refresh()
{
    for (int page = 0; page < kPageCount; ++page)
        grids_[size_t(page)]->Refresh();
    for (int chart = 0; chart < kChartCount; ++chart) {
        std::array<int, 13> values{};
        for (int i = 1; i <= 12; ++i)
            values[size_t(i)] = m_.Tables.Charts[size_t(chart)][size_t(i)];
        charts_[size_t(chart)]->SetValues(values);
    }
    runComment_->setText(QString::fromStdString(m_.Run.Comment));
    status_->setText(QString::fromStdString(m_.Texts.Status.empty() ? m_.Texts.StatusLine : m_.Texts.Status));
    // The panel shows the line's start; its hint holds the whole line, a part per line (the
    // correction's share and the wait for a processor follow the total).
    status_->setToolTip(
        Text("RTLabel", "CPU clockrate and total runtime (RT)") + QStringLiteral("\n") +
        QString::fromStdString(m_.Texts.StatusLine).trimmed().replace(QStringLiteral(" / "), QStringLiteral("\n")));
    runEdit_->setText(QString::fromStdString(m_.Texts.RunEditText.empty() ? std::to_string(m_.Run.CurrentRun)
                                                                          : m_.Texts.RunEditText));
    prev_->setEnabled(buttons_.Previous);
    next_->setEnabled(buttons_.Next);
    histBut_->setEnabled(m_.Options.EmulatedIndex == 0 && m_.Options.EmulatedMHz == 0 && m_.Run.MethodCount > 0);
    minMax_->setEnabled(m_.Run.MinMaxAvailable);
    minMaxChild_->setEnabled(m_.Run.MinMaxAvailable);
    notCalled_->setEnabled(m_.Run.NotCalledAvailable);
    // The button says why it cannot open: a tooltip shows on a disabled button too.
    const bool contexts = m_.Run.MethodCount > 0 && platform::FileExists(ContextFileOf(m_.Options.ResultFileName));
    flameBut_->setEnabled(contexts);
    flameBut_->setToolTip(contexts
                              ? Text("FlameButHint", "Show the calling contexts of this run as a flame graph")
                              : QString::fromStdString(NoContextsText()).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    sortMax_->setEnabled(m_.Run.HistoryLoaded);
    sortMaxChild_->setEnabled(m_.Run.HistoryLoaded);
    for (LegendItem* item : changeLegend_)
        item->setVisible(m_.Run.HistoryLoaded);
    labels_[kPageDetails]->setText(QString::fromStdString(m_.Texts.DetailsLabel));
    SetReadableTextColour(labels_[kPageDetails], m_.Texts.DetailsLabelWarning ? QColor(Qt::red) : QColor());
    ShowSortIndicator();
}

void ViewerWindow::ShowSortIndicator()
{
    if (showingIndicator_)
        return;
    showingIndicator_ = true;
    const SortIndicator s = SortIndicatorOf(m_.Options);
    QHeaderView* header = grids_[kPageDetails]->horizontalHeader();
    header->setSortIndicator(s.Column, s.Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    showingIndicator_ = false;
}

// Every message goes through here. The text is recorded first, so ShownMessages is complete even
// when nothing is displayed.
void ViewerWindow::ShowMessage(const std::string& text)
{
    ShownMessages.push_back(text);
    if (QuietMessages)
        return;
    // A sink that has been set takes the place of the message box, and it receives the text with
    // its original line breaks.
    if (sink_) {
        sink_(text);
        return;
    }
    QString t = QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox::information(this, QStringLiteral("Tempograf"), t);
}

void ViewerWindow::AfterNavigation(int32_t result)
{
    if (result < 0) {
        // The loader left its error display in the grids.
        Refresh();
        return;
    }
    HideSatellites();
    callGraph_->hide();
    flame_->hide();
    for (const std::string& text : m_.Texts.Messages)
        ShowMessage(text);
    grids_[kPageDetails]->ClearSelectedRow();
    Refresh();
    RefillOpenTrees();
}

void ViewerWindow::RefillOpenTrees()
{
    // An open tree lists the records of the run it was filled from; a new load replaced them.
    for (TreeWindow* tree : {browser_, never_})
        if (tree->isVisible())
            tree->Fill();
}

// The core call is evaluated first and updates both the model and buttons_; AfterNavigation then
// only has to display the outcome.
void ViewerWindow::PreviousRun() { AfterNavigation(DoPrevious(m_, buttons_)); }
void ViewerWindow::NextRun() { AfterNavigation(DoNext(m_, buttons_)); }
void ViewerWindow::TypedRun(int run) { AfterNavigation(RunNr(m_, run, buttons_)); }

void ViewerWindow::HeaderClicked(int column)
{
    if (m_.Run.MethodCount == 0 || column < kColUnit || column > kColPercentChild)
        return;
    HideSatellites();
    grids_[kPageDetails]->ClearSelectedRow();
    viewer::HeaderClick(m_, column);
    grids_[kPageDetails]->Model().Reset();
    ShowSortIndicator();
}

void ViewerWindow::ChangeSort(bool child)
{
    if (m_.Run.MethodCount < 2)
        return;
    grids_[kPageDetails]->ClearSelectedRow();
    SortDetails(m_, child ? kSortChangeChild : kSortChange);
    grids_[kPageDetails]->Model().Reset();
    ShowSortIndicator();
    HideSatellites();
}

void ViewerWindow::Search(int column, QLineEdit* edit, SearchKey key)
{
    ResultGridView* g = grids_[kPageDetails];
    viewport_.Selected = g->SelectedRow();
    viewport_.Top = g->TopRow();
    viewport_.Visible = g->VisibleRows();
    const bool pageKey = key == SearchKey::PageUp || key == SearchKey::PageDown || key == SearchKey::CtrlPageUp ||
                         key == SearchKey::CtrlPageDown;
    SearchDetails(m_.Tables.Grids[kPageDetails], m_.Run.MethodCount, viewport_, column, edit->text().toStdString(), key);
    g->SetTopRow(viewport_.Top);
    if (!pageKey) {
        if (viewport_.Selected > 0)
            g->SelectRow(viewport_.Selected, false);
        else
            g->ClearSelectedRow();
    }
    history_->hide();
}

// Handles the clicks and keys of the three search edits. Where it starts a search it still passes
// the event on at the end, so the edit behaves normally as well.
bool ViewerWindow::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 3; ++i) {
        QLineEdit* edit = search_[size_t(i)];
        if (watched != edit)
            continue;
        // This relies on the unit, class and method columns following each other in the same order
        // as the edits.
        const int column = kColUnit + i;
        if (event->type() == QEvent::MouseButtonPress) {
            // A click on the prompt empties the edit for typing. A click on a typed text repeats
            // the search, but only when no row is selected.
            if (edit->text().startsWith(QLatin1Char('-')))
                edit->clear();
            else if (grids_[kPageDetails]->SelectedRow() < 0 && !edit->text().isEmpty())
                Search(column, edit, SearchKey::Other);
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            // Releasing Ctrl after Ctrl PageUp arrives as a key of its own and must not start a
            // second search.
            if (key->key() == Qt::Key_Control || key->key() == Qt::Key_F9)
                return false;
            // The paging keys come before the test for empty text, so they scroll the table even
            // when nothing has been typed.
            if (key->key() == Qt::Key_PageUp)
                Search(column, edit, ctrl ? SearchKey::CtrlPageUp : SearchKey::PageUp);
            else if (key->key() == Qt::Key_PageDown)
                Search(column, edit, ctrl ? SearchKey::CtrlPageDown : SearchKey::PageDown);
            else if (ctrl)
                return false;
            else if (!edit->text().isEmpty())
                Search(column, edit, key->key() == Qt::Key_F3 ? SearchKey::F3 : SearchKey::Other);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ViewerWindow::RowClicked(ResultGridView* grid, int row, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (m_.Run.MethodCount == 0)
        return;
    const GridModel& g = grid->Model().Grid();
    const std::string& unit = g.Cell(kColUnit, row);
    const std::string& cls = g.Cell(kColClass, row);
    const std::string& method = g.Cell(kColMethod, row);
    if (button == Qt::RightButton) {
        history_->hide();
        if (opener_)
            opener_(FindSourceLocation(m_.Run, m_.Options, unit, cls, method));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (mods == Qt::ControlModifier) {
        if (m_.Run.HistoryLoaded) {
            history_->ShowFor(m_, *grid, row);
            activateWindow();
        }
        return;
    }
    if (m_.Run.CallGraphPresent) {
        history_->hide();
        callGraph_->ShowMethod(unit, cls, method);
    } else if (hintBox_->isChecked()) {
        ShowMessage(NoCallGraphText());
    }
}

void ViewerWindow::ShowCallGraphOf(const std::string& unit, const std::string& cls, const std::string& method)
{
    if (!m_.Run.CallGraphPresent) {
        ShowMessage(NoCallGraphText());
        return;
    }
    callGraph_->ShowMethod(unit, cls, method);
}

void ViewerWindow::ShowFlameGraph()
{
    history_->hide();
    std::string problem;
    switch (flame_->ShowRun(m_.Options.ResultFileName, m_.Run.CurrentRun, m_.Format(), problem)) {
    case FlameLoad::Loaded: return;
    case FlameLoad::Unreadable:
        ShowMessage(SectionText("FlameForm", "Unreadable", "The calling-context file cannot be read:") + "\r" +
                    ContextFileOf(m_.Options.ResultFileName) + ": " + problem);
        return;
    default: ShowMessage(NoContextsText());
    }
}

void ViewerWindow::ShowBrowser()
{
    history_->hide();
    if (m_.Options.SortCode != kSortUnit) {
        SortDetails(m_, kSortUnit);
        grids_[kPageDetails]->Model().Reset();
        grids_[kPageDetails]->ClearSelectedRow();
        ShowSortIndicator();
    }
    status_->setText(QStringLiteral(" Preparing Browser"));
    browser_->Fill();
    browser_->show();
    status_->setText(QString::fromStdString(m_.Texts.StatusLine));
}

void ViewerWindow::ShowNeverCalled()
{
    status_->setText(QStringLiteral(" Preparing Browser"));
    never_->Fill();
    never_->show();
    status_->setText(QString::fromStdString(m_.Texts.StatusLine));
}

void ViewerWindow::SetDetailsPages(bool shown)
{
    for (int page = 0; page < kPageCount; ++page)
        if (PageInfoOf(page).DetailsOnly)
            pages_->setTabVisible(page, shown);
}

void ViewerWindow::SetMinMax(bool own, bool shown)
{
    if (shown && !cacheNoticeShown_ && !QuietMessages) {
        cacheNoticeShown_ = true;
        ShowCacheNotice(this);
    }
    ShowMinMaxColumns(m_.Run, m_.Tables, own ? shown : minMax_->isChecked(), own ? minMaxChild_->isChecked() : shown);
    for (int page : {kPageDetails, kPageMaxRT, kPageMaxCalls, kPageMaxChild})
        grids_[size_t(page)]->Refresh();
}

void ViewerWindow::SaveHistoryAs()
{
    const QString chosen =
        QFileDialog::getSaveFileName(this, Text("HistDia2", "Select history file"),
                                     QString::fromStdString(m_.Options.ResultDirectory + m_.Options.DefaultHistoryName),
                                     Text("HistDia1", "History files") + QStringLiteral(" (*.hst)"), nullptr,
                                     QFileDialog::DontConfirmOverwrite); // the overwrite question below is the viewer's own
    if (chosen.isEmpty())
        return;
    const std::string name = WithDefaultExtension(chosen.toStdString(), ".hst");
    bool replace = false;
    if (!ReplaceConfirmed(name, replace))
        return;
    if (viewer::SaveHistory(m_.Run, name, replace) != 0)
        ShowMessage(LoadFailureMessage(kLoadFileAccess, name));
}

bool ViewerWindow::ReplaceConfirmed(const std::string& name, bool& replace)
{
    replace = QFileInfo::exists(QString::fromStdString(name));
    return !replace || QMessageBox::question(this, QStringLiteral("Tempograf"),
                                             Text("HistExist", "File exists already, overwrite?")) == QMessageBox::Yes;
}

void ViewerWindow::ExportCsv()
{
    const int page = pages_->currentIndex();
    const QString chosen =
        QFileDialog::getSaveFileName(this, Text("HistDia2", "Select file"),
                                     QString::fromStdString(m_.Options.ResultDirectory + m_.Options.DefaultCsvName),
                                     Text("ExportDia", "CSV files") + QStringLiteral(" (*.csv)"), nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
    const std::string name = WithDefaultExtension(chosen.toStdString(), ".csv");
    bool replace = false;
    if (!ReplaceConfirmed(name, replace))
        return;
    if (WriteCsv(m_.Tables.Grids[size_t(page)], name, replace) != 0)
        ShowMessage(LoadFailureMessage(kLoadFileAccess, name));
}

void ViewerWindow::PrintReport(bool fullColour)
{
    const int page = pages_->currentIndex();
    PrintGridWithDialog(this, m_, page, fullColour);
}

// Hides the history pop-up and the browser. The call graph and the never-called window stay open,
// so callers that want them closed must hide them too.
void ViewerWindow::HideSatellites()
{
    history_->hide();
    browser_->hide();
}

void ViewerWindow::resizeEvent(QResizeEvent* event)
{
    // The pop-up belongs to a clicked row, and resizing can move that row away from it.
    history_->hide();
    QWidget::resizeEvent(event);
}

void ViewerWindow::hideEvent(QHideEvent* event)
{
    history_->hide();
    browser_->hide();
    never_->hide();
    callGraph_->hide();
    flame_->hide();
    QWidget::hideEvent(event);
}

} // namespace viewer::ui
