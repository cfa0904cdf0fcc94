// The viewer's windows offscreen: every model passes Qt's model tester, a header click sorts, a
// search edit finds, a call-graph box moves the graph, the run buttons page through runs, the
// trees fill lazily and the printed report is a readable PDF.
#include "result_files.h"
#include "common/settings.h"
#include "viewer/details_sort.h"
#include "viewer/ui/call_graph_window.h"
#include "viewer/ui/critical_path_window.h"
#include "viewer/ui/flame_graph_window.h"
#include "viewer/ui/report_printer.h"
#include "viewer/ui/result_grid_view.h"
#include "viewer/ui/tree_window.h"
#include "viewer/ui/viewer_window.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace viewer;
using namespace viewer::ui;
using namespace viewer_test;

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "viewer_window_test";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: Qt's input devices must outlive every test's windows, and
    // tearing the application down in the exit handlers crashes inside Qt.
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

std::string CommandOutput(const std::string& command)
{
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    pclose(f);
    return out;
}

// Answers the next modal dialog of type D once it is open, as the user would.
template <class D>
void WhenOpen(std::function<void(D*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(d);
        }
    });
    timer->start();
}

// Types the name as a user would. selectFile() leaves the name field alone once the field has
// the focus, which the dialog gives it at some moment after it opened: on a busy machine the
// default name was accepted instead.
void ChooseFile(QFileDialog* d, const std::string& path)
{
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    static_cast<QDialog*>(d)->accept(); // QFileDialog::accept checks the name as the OK button does
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        common::SetRegistryPath(dir.File("registry.reg"));
    }
    void TearDown() override
    {
        window.reset();
        common::SetRegistryPath("");
    }

    // Sort, calls and search material: Less is called most, BubbleSort costs most and calls
    // Less and Swap, Main calls BubbleSort.
    void Load(int runs = 1)
    {
        std::vector<std::string> headers, lines;
        for (int run = 1; run <= runs; ++run) {
            headers.push_back(std::to_string(run) + ";1000;MINMAXOFF;CALLGRON;");
            for (Method m : SortersCallGraph()) {
                m.run = run;
                lines.push_back(ResultLine(m, 1000));
            }
        }
        const std::vector<std::string> nev = {"Gone;TOld;Unused"};
        model.Options.SetFileNames(WriteResultSet(dir.File("w"), headers, lines, &nev));
        window = std::make_unique<ViewerWindow>(model);
        window->QuietMessages = true;
        window->SetSourceOpener([this](const SourceLocation& l) { opened.push_back(l.Request); });
        window->resize(900, 600);
        window->show();
        ViewStart start;
        start.CyclesMode = true;
        ASSERT_EQ(window->StartViewing(start), 0);
    }
    std::string DetailsCell(int col, int row) { return model.Tables.Grids[kPageDetails].Cell(col, row); }

    TempDir dir;
    ViewerSession model;
    std::unique_ptr<ViewerWindow> window;
    std::vector<std::string> opened;
};

} // namespace

TEST_F(WindowFixture, EveryGridModelPassesTheModelTester)
{
    Load();
    for (int page = 0; page < kPageCount; ++page) {
        QAbstractItemModelTester tester(&window->Grid(page)->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        window->Grid(page)->Refresh();
        EXPECT_EQ(window->Grid(page)->Model().columnCount(), model.Tables.Grids[size_t(page)].ColCount());
    }
    // Hidden columns keep their numbers: the min/max columns are hidden, not removed.
    EXPECT_TRUE(window->Grid(kPageDetails)->isColumnHidden(kColMinRT));
    EXPECT_FALSE(window->Grid(kPageDetails)->isColumnHidden(kColAvgRT));
    EXPECT_EQ(window->Grid(kPageDetails)->Model().data(window->Grid(kPageDetails)->Model().index(0, kColMethod)).toString(),
              QString::fromStdString(DetailsCell(kColMethod, 1)));
}

TEST_F(WindowFixture, HeaderClicksSortAndSecondClickReverses)
{
    Load();
    ResultGridView* grid = window->Grid(kPageDetails);
    QHeaderView* header = grid->horizontalHeader();
    const int x = header->sectionViewportPosition(kColCalls) + header->sectionSize(kColCalls) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 10));
    EXPECT_EQ(DetailsCell(kColMethod, 1), "Less");
    EXPECT_EQ(grid->Model().data(grid->Model().index(0, kColMethod)).toString(), QStringLiteral("Less"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 10));
    EXPECT_EQ(DetailsCell(kColMethod, 4), "Less");
    // Near a column edge the click is a resize, not a sort.
    const int edge = header->sectionViewportPosition(kColUnit) + 2;
    const int before = model.Options.SortCode;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 10));
    EXPECT_EQ(model.Options.SortCode, before);
}

TEST_F(WindowFixture, SearchEditsFindAndF3Continues)
{
    Load();
    QLineEdit* cls = window->SearchEdit(kColClass);
    QTest::mouseClick(cls, Qt::LeftButton);
    EXPECT_TRUE(cls->text().isEmpty()); // the "-Type class to search" prompt goes
    QTest::keyClicks(cls, "tf");
    // Key order: Main.---.Run, Sorters.TFast.BubbleSort, Sorters.TFix.Less, Sorters.TFix.Swap.
    EXPECT_EQ(window->Grid(kPageDetails)->SelectedRow(), 2);
    QTest::keyClick(cls, Qt::Key_F3);
    EXPECT_EQ(window->Grid(kPageDetails)->SelectedRow(), 3);
    QTest::keyClicks(cls, "x");
    EXPECT_EQ(window->Grid(kPageDetails)->SelectedRow(), -1);
}

TEST_F(WindowFixture, CallGraphBoxesMoveTheGraphBackAndNext)
{
    Load();
    CallGraphWindow* cg = window->CallGraph();
    ASSERT_TRUE(cg->ShowMethod("Sorters", "TFast", "BubbleSort"));
    const CallGraphView& v = cg->Navigator().View();
    // One caller in slot 0, two callees in slots 1 and 2.
    EXPECT_TRUE(v.Callers[0].Visible);
    EXPECT_TRUE(v.Callees[1].Visible && v.Callees[2].Visible);
    EXPECT_FALSE(v.Callees[0].Visible);
    EXPECT_FALSE(cg->BackButton()->isEnabled());
    const BoxRect lessBox = CallGraphBoxRect(false, 1);
    QTest::mouseClick(cg->Graph(), Qt::LeftButton, {}, QPoint(lessBox.Left + 10, lessBox.Top + 10));
    EXPECT_EQ(v.MiddleRow[kColMethod], "Less");
    EXPECT_TRUE(cg->BackButton()->isEnabled());
    QTest::mouseClick(cg->BackButton(), Qt::LeftButton);
    EXPECT_EQ(v.MiddleRow[kColMethod], "BubbleSort");
    EXPECT_TRUE(cg->NextButton()->isEnabled());
    QTest::mouseClick(cg->NextButton(), Qt::LeftButton);
    EXPECT_EQ(v.MiddleRow[kColMethod], "Less");
    // A right click on a box asks the editor link for the method's source.
    const BoxRect callerBox = CallGraphBoxRect(true, 0);
    QTest::mouseClick(cg->Graph(), Qt::LeftButton, {}, QPoint(callerBox.Left + 5, callerBox.Top + 5));
    EXPECT_EQ(v.MiddleRow[kColMethod], "BubbleSort");
    // The critical path from Run: Run, BubbleSort, Less.
    cg->CriticalPath()->ShowFor(FindMethodRecord(model.Run, "Main", "---", "Run"), 0, 0);
    EXPECT_EQ(cg->CriticalPath()->Path().Boxes.size(), 3u);
    EXPECT_EQ(cg->CriticalPath()->height(), 2 * 56 + 62);
}

TEST_F(WindowFixture, RunButtonsPageThroughRuns)
{
    Load(3);
    EXPECT_FALSE(window->PreviousButton()->isEnabled());
    ASSERT_TRUE(window->NextButton()->isEnabled());
    QTest::mouseClick(window->NextButton(), Qt::LeftButton);
    EXPECT_EQ(model.Run.CurrentRun, 2);
    EXPECT_TRUE(window->PreviousButton()->isEnabled());
    window->RunEdit()->setText("9");
    QTest::keyClick(window->RunEdit(), Qt::Key_Return);
    EXPECT_EQ(model.Run.CurrentRun, 3);
    EXPECT_FALSE(window->NextButton()->isEnabled());
}

TEST_F(WindowFixture, TreesFillWhenAUnitOpens)
{
    Load();
    window->ShowBrowser();
    QTreeWidget* tree = window->Browser()->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* sorters = tree->topLevelItem(1);
    EXPECT_EQ(sorters->childCount(), 0); // filled only when opened
    tree->expandItem(sorters);
    ASSERT_EQ(sorters->childCount(), 2); // TFast, TFix
    EXPECT_EQ(sorters->child(1)->childCount(), 2);
    tree->setCurrentItem(sorters->child(1)->child(1));
    EXPECT_EQ(window->Grid(kPageDetails)->SelectedRow(), 4);
    tree->collapseItem(sorters);
    EXPECT_EQ(sorters->childCount(), 0);
    window->ShowNeverCalled();
    EXPECT_EQ(window->NeverCalled()->Tree()->topLevelItemCount(), 1);

    // Each tree window keeps its bounds in the registry: written on hide, read on show.
    window->Browser()->setGeometry(30, 40, 300, 350);
    window->Browser()->hide();
    EXPECT_EQ(common::ReadRegInt("BROWWIDTH", 0), 300);
    EXPECT_EQ(common::ReadRegInt("BROWHEIGHT", 0), 350);
    window->NeverCalled()->hide();
    EXPECT_EQ(common::ReadRegInt("NEVWIDTH", 0), 279);
    common::WriteRegString("NEVWIDTH", "333");
    window->ShowNeverCalled();
    EXPECT_EQ(window->NeverCalled()->geometry().width(), 333);
}

TEST_F(WindowFixture, PrintedReportIsAReadablePdf)
{
    Load();
    const std::string pdf = dir.File("report.pdf");
    ASSERT_TRUE(WriteReportPdf(QString::fromStdString(pdf), model, kPageDetails, true).isEmpty());
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    for (const char* wanted : {"Page 1", "* : Values include child methods", "Unit", "Class", "Calls", "RT-Sum *",
                               "BubbleSort", "Less", "Sorters"})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " missing in:\n" << text;
    const std::string bars = dir.File("bars.pdf");
    ASSERT_TRUE(WriteReportPdf(QString::fromStdString(bars), model, kPageMaxRTG, false).isEmpty());
    EXPECT_NE(CommandOutput("pdftotext '" + bars + "' - 2>/dev/null").find("Percentage of Runtime"), std::string::npos);
}

TEST_F(WindowFixture, CsvExportAndPrintingThroughTheirDialogs)
{
    Load();
    const std::string csv = dir.File("details.csv");
    // Cancelled: nothing written.
    WhenOpen<QFileDialog>([](QFileDialog* d) { d->reject(); });
    window->ExportCsv();
    EXPECT_FALSE(tempograf_test::Exists(csv));
    // A name without extension gets ".csv".
    WhenOpen<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, dir.File("details")); });
    window->ExportCsv();
    ASSERT_TRUE(tempograf_test::Exists(csv));
    EXPECT_NE(ReadFile(csv).find("BubbleSort"), std::string::npos);
    // An existing file: the viewer asks once; No keeps it, Yes overwrites it.
    for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
        WriteFile(csv, "old");
        int questions = 0;
        WhenOpen<QFileDialog>([&, button](QFileDialog* d) {
            WhenOpen<QMessageBox>([&, button](QMessageBox* box) {
                ++questions;
                box->button(button)->click();
            });
            ChooseFile(d, csv);
        });
        window->ExportCsv();
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(ReadFile(csv) == "old", button == QMessageBox::No);
    }

    // The printed report: without a printer the dialog asks for a PDF file instead.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const std::string pdf = dir.File("printed.pdf");
        WhenOpen<QFileDialog>([](QFileDialog* d) { d->reject(); });
        window->PrintReport(false);
        EXPECT_FALSE(tempograf_test::Exists(pdf));
        WhenOpen<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, dir.File("printed")); });
        window->PrintReport(true);
        ASSERT_TRUE(tempograf_test::Exists(pdf));
        EXPECT_NE(CommandOutput("pdftotext -layout '" + pdf + "' -").find("BubbleSort"), std::string::npos);
    }

    // The call graph's print dialog: cancelled, then printed to a file.
    CallGraphWindow* graph = window->CallGraph();
    ASSERT_TRUE(graph->ShowMethod("Sorters", "TFast", "BubbleSort"));
    auto* print = graph->findChild<QPushButton*>(QStringLiteral("PrintBut"));
    ASSERT_NE(print, nullptr);
    const std::string graphPdf = dir.File("graph.pdf");
    WhenOpen<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
    print->click();
    EXPECT_FALSE(tempograf_test::Exists(graphPdf));
    WhenOpen<QPrintDialog>([&](QPrintDialog* d) {
        d->printer()->setOutputFileName(QString::fromStdString(graphPdf));
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(QString::fromStdString(graphPdf));
        d->accept();
    });
    print->click();
    ASSERT_TRUE(tempograf_test::Exists(graphPdf));
    const std::string graphText = CommandOutput("pdftotext -layout '" + graphPdf + "' -");
    EXPECT_NE(graphText.find("BubbleSort"), std::string::npos) << graphText;
    EXPECT_NE(graphText.find("Swap"), std::string::npos) << graphText;
}

// The save dialogs of "Save as History" and the CSV export open in the result file's directory
// with the result's name, wherever the program was started.
TEST_F(WindowFixture, SaveDialogsStartInTheResultDirectory)
{
    Load();
    struct Case {
        std::function<void()> open;
        std::string name;
    };
    const Case cases[] = {{[this] { window->SaveHistoryAs(); }, "w.hst"}, {[this] { window->ExportCsv(); }, "w.csv"}};
    for (const Case& c : cases) {
        QString directory, selected;
        WhenOpen<QFileDialog>([&](QFileDialog* d) {
            directory = d->directory().absolutePath();
            selected = d->selectedFiles().value(0);
            d->reject();
        });
        c.open();
        EXPECT_EQ(directory.toStdString(), QDir(QString::fromStdString(dir.File(""))).absolutePath().toStdString());
        EXPECT_EQ(selected.toStdString(), dir.File(c.name));
    }
}

// Trees that are open while another result file is loaded show the new file's units.
TEST_F(WindowFixture, OpenTreesShowTheNewLoad)
{
    Load();
    window->ShowBrowser();
    window->ShowNeverCalled();
    ASSERT_EQ(window->Browser()->Tree()->topLevelItem(0)->text(0), QStringLiteral("Main"));
    const std::vector<std::string> nev = {"Spare;---;Unused"};
    model.Options.SetFileNames(WriteResultSet(dir.File("other"), {"1;1000;MINMAXOFF;CALLGRON;"},
                                              {ResultLine(MakeMethod("Parser", "TLexer", "Next", 4, 1000, 2), 1000)},
                                              &nev));
    ViewStart start;
    ASSERT_EQ(window->StartViewing(start), 0);
    QTreeWidget* browser = window->Browser()->Tree();
    ASSERT_EQ(browser->topLevelItemCount(), 1);
    EXPECT_EQ(browser->topLevelItem(0)->text(0), QStringLiteral("Parser"));
    QTreeWidget* never = window->NeverCalled()->Tree();
    ASSERT_EQ(never->topLevelItemCount(), 1);
    EXPECT_EQ(never->topLevelItem(0)->text(0), QStringLiteral("Spare"));
}

// The first click on a row opens the call graph with its critical path beside it, not where the
// graph stood before it was shown; Esc closes both.
TEST_F(WindowFixture, CriticalPathBesideTheCallGraphAndEscCloses)
{
    Load();
    CallGraphWindow* cg = window->CallGraph();
    cg->move(300, 120); // where the window system put the graph when it was first shown
    ResultGridView* grid = window->Grid(kPageDetails);
    ASSERT_EQ(DetailsCell(kColMethod, 1), "Run");
    window->RowClicked(grid, 1, Qt::LeftButton, {});
    ASSERT_TRUE(cg->isVisible());
    CriticalPathWindow* path = cg->CriticalPath();
    ASSERT_TRUE(path->isVisible());
    const QRect graph = cg->frameGeometry();
    // A short path stands against the graph's right edge, inside its height.
    EXPECT_EQ(path->x(), graph.right() - 6 - (path->width() + 8)) << graph.right();
    EXPECT_GT(path->y(), graph.top());
    EXPECT_LT(path->y(), graph.bottom());

    QTest::keyClick(cg, Qt::Key_Escape);
    EXPECT_FALSE(cg->isVisible());
    EXPECT_FALSE(path->isVisible());
    window->RowClicked(grid, 1, Qt::LeftButton, {});
    ASSERT_TRUE(path->isVisible());
    QTest::keyClick(path, Qt::Key_Escape); // the path window has the focus
    EXPECT_FALSE(cg->isVisible());
}

// The Details header marks the column of the current sort and its direction; the change sorts
// have no column.
TEST_F(WindowFixture, SortedColumnShowsItsIndicator)
{
    Load();
    QHeaderView* header = window->Grid(kPageDetails)->horizontalHeader();
    ASSERT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), kColUnit);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    const int x = header->sectionViewportPosition(kColCalls) + header->sectionSize(kColCalls) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 10));
    EXPECT_EQ(header->sortIndicatorSection(), kColCalls);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder); // most calls first
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 10));
    EXPECT_EQ(header->sortIndicatorSection(), kColCalls);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A click at a column's edge sorts nothing, so the mark stays.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(kColMethod) + 2, 10));
    EXPECT_EQ(header->sortIndicatorSection(), kColCalls);
    window->ShowBrowser(); // the browser needs the key order
    EXPECT_EQ(header->sortIndicatorSection(), kColUnit);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder); // still reversed
    SortDetails(model, kSortChange);
    window->Refresh();
    EXPECT_EQ(header->sortIndicatorSection(), -1);
}

namespace {

class FlameFixture : public WindowFixture {
protected:
    void LoadWithContexts(const std::string& contexts = SortersContexts(), int runs = 1)
    {
        WriteFile(dir.File("w.cct"), contexts);
        Load(runs);
    }
    FlameGraphWindow* Flame() { return window->FlameWindow(); }
    // The merged tree's node of a method on the path below the whole run.
    uint32_t NodeOf(const std::string& method)
    {
        const FlameGraph& g = Flame()->Flame();
        for (uint32_t n = 1; n < g.NodeCount(); ++n)
            if (g.Parts(n) && g.Parts(n)->Method == method)
                return n;
        ADD_FAILURE() << method;
        return 0;
    }
    void Click(const std::string& method)
    {
        const QPoint at = Flame()->Graph()->CentreOf(NodeOf(method));
        ASSERT_GE(at.x(), 0) << method << " has no frame";
        QTest::mouseClick(Flame()->Graph(), Qt::LeftButton, {}, at);
    }
    // A method's frame, null when it has none.
    const FlameFrame* FrameOf(const std::string& method)
    {
        for (const FlameFrame& f : Flame()->Graph()->Frames()) {
            const RoutineNames::Parts* p = Flame()->Flame().Parts(f.Node);
            if (p && p->Method == method)
                return &f;
        }
        return nullptr;
    }
    // As a window system delivers a double click to a widget: press, release, the second press
    // as a double click, release.
    void DoubleClick(const QPoint& at)
    {
        QTest::mouseClick(Flame()->Graph(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Flame()->Graph(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Flame()->Graph(), Qt::LeftButton, {}, at);
    }
};

} // namespace

TEST_F(FlameFixture, WithoutContextsTheButtonSaysWhyAndNothingOpens)
{
    Load(); // no .cct
    QPushButton* button = window->FlameButton();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->toolTip().contains(QStringLiteral("--calling-contexts"))) << button->toolTip().toStdString();
    window->ShowFlameGraph();
    EXPECT_FALSE(Flame()->isVisible());
    ASSERT_FALSE(window->ShownMessages.empty());
    EXPECT_NE(window->ShownMessages.back().find("No calling contexts recorded for this run"), std::string::npos);

    // A .cct without the run shown, and one that cannot be read: a message each, no window.
    const struct {
        const char* contexts;
        const char* message;
    } cases[] = {
        {"#2;1000000;1;0\r\n2;1;0;65535;0;0;0\r\n", "No calling contexts recorded for this run"},
        {"#1;1000000;1;0\r\n1;1;0;65535;0;0;0\r\n", "No calling contexts recorded for this run"},
        {"#1;1000000;2;0\r\n1;1;0;65535;0;0;0\r\n1;3;1;2;1;1;1\r\n", "calling-context file cannot be read"},
    };
    for (const auto& c : cases) {
        WriteFile(dir.File("w.cct"), c.contexts);
        window->Refresh();
        EXPECT_TRUE(button->isEnabled());
        window->ShownMessages.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(Flame()->isVisible()) << c.contexts;
        ASSERT_EQ(window->ShownMessages.size(), 1u) << c.contexts;
        EXPECT_NE(window->ShownMessages[0].find(c.message), std::string::npos) << window->ShownMessages[0];
    }
}

TEST_F(FlameFixture, AClickZoomsAndThePathBarLeadsBack)
{
    LoadWithContexts();
    QTest::mouseClick(window->FlameButton(), Qt::LeftButton);
    ASSERT_TRUE(Flame()->isVisible());
    FlameGraphWidget* view = Flame()->Graph();
    const int full = view->width();
    // Whole run: Run over the width, BubbleSort 95 %, Less a quarter, Swap a tenth.
    ASSERT_NE(FrameOf("BubbleSort"), nullptr);
    EXPECT_EQ(FrameOf("Run")->Width, full);
    EXPECT_NEAR(FrameOf("BubbleSort")->Width, full * 0.95, 1);
    EXPECT_NEAR(FrameOf("Swap")->Width, full * 0.10, 1);
    EXPECT_EQ(Flame()->PathButtons().size(), 1u);

    Click("BubbleSort");
    EXPECT_EQ(Flame()->Flame().Zoom(), NodeOf("BubbleSort"));
    EXPECT_EQ(FrameOf("BubbleSort")->Row, 0);
    EXPECT_EQ(FrameOf("BubbleSort")->Width, full);
    EXPECT_NEAR(FrameOf("Less")->Width, full * 250 / 950, 1);
    EXPECT_EQ(FrameOf("Run"), nullptr);
    ASSERT_EQ(Flame()->PathButtons().size(), 3u); // All paths > Run > BubbleSort
    EXPECT_TRUE(Flame()->PathButtons()[1]->text().contains(QStringLiteral("Run")));

    Click("Less");
    EXPECT_EQ(Flame()->Flame().Zoom(), NodeOf("Less"));
    ASSERT_EQ(Flame()->PathButtons().size(), 4u);
    // Back one step by the path bar, then by a click on the top frame, then to the whole run.
    QTest::mouseClick(Flame()->PathButtons()[2], Qt::LeftButton);
    EXPECT_EQ(Flame()->Flame().Zoom(), NodeOf("BubbleSort"));
    EXPECT_EQ(Flame()->PathButtons().size(), 3u);
    Click("BubbleSort");
    EXPECT_EQ(Flame()->Flame().Zoom(), NodeOf("Run"));
    Click("Swap");
    QTest::mouseClick(Flame()->PathButtons()[0], Qt::LeftButton);
    EXPECT_EQ(Flame()->Flame().Zoom(), 0u);
    EXPECT_EQ(FrameOf("Run")->Row, 1);
    EXPECT_EQ(Flame()->PathButtons().size(), 1u);
    // Keys: Backspace goes one step back, Esc closes.
    Click("BubbleSort");
    Click("Less");
    QTest::keyClick(Flame(), Qt::Key_Backspace);
    EXPECT_EQ(Flame()->Flame().Zoom(), NodeOf("BubbleSort"));
    QTest::keyClick(Flame(), Qt::Key_Escape);
    EXPECT_FALSE(Flame()->isVisible());
}

TEST_F(FlameFixture, ADoubleClickOpensTheCallGraphOfTheMethod)
{
    LoadWithContexts();
    window->ShowFlameGraph();
    ASSERT_TRUE(Flame()->isVisible());
    DoubleClick(Flame()->Graph()->CentreOf(NodeOf("Less")));
    ASSERT_TRUE(window->CallGraph()->isVisible());
    const CallGraphView& v = window->CallGraph()->Navigator().View();
    EXPECT_EQ(model.Run.Rec(v.CurrentRecord).Method, "Less");
    EXPECT_EQ(model.Run.Rec(v.CurrentRecord).Class, "TFix");
    // The first click of it zoomed into Less (now the top frame); its second neither zoomed
    // any further nor back.
    EXPECT_EQ(Flame()->Flame().Zoom(), NodeOf("Less"));
    // The whole run is no method; a plain routine ("---" for its class) is one.
    window->CallGraph()->hide();
    QTest::mouseClick(Flame()->PathButtons()[0], Qt::LeftButton);
    DoubleClick(Flame()->Graph()->CentreOf(0));
    EXPECT_FALSE(window->CallGraph()->isVisible());
    DoubleClick(Flame()->Graph()->CentreOf(NodeOf("Run")));
    ASSERT_TRUE(window->CallGraph()->isVisible());
    EXPECT_EQ(model.Run.Rec(window->CallGraph()->Navigator().View().CurrentRecord).Method, "Run");
}

TEST_F(FlameFixture, SearchHighlightsTheFramesFoundAndTellsTheirShare)
{
    LoadWithContexts();
    window->ShowFlameGraph();
    ASSERT_TRUE(Flame()->isVisible());
    QTest::keyClicks(Flame()->SearchEdit(), "tfix.");
    // Less and Swap, 350 of 1000 cycles.
    std::vector<std::string> found;
    for (const FlameFrame& f : Flame()->Graph()->Frames())
        if (f.Match)
            found.push_back(Flame()->Flame().Parts(f.Node)->Method);
    EXPECT_EQ(found, (std::vector<std::string>{"Less", "Swap"}));
    EXPECT_EQ(Flame()->MatchLabel()->text(), QStringLiteral("Found: 35.00 %"));
    // The legend names the run's units, each beside its colour.
    const QString legend = Flame()->Legend()->text();
    EXPECT_TRUE(legend.contains(QStringLiteral("Main")) && legend.contains(QStringLiteral("Sorters")))
        << legend.toStdString();
    EXPECT_TRUE(legend.contains(QColor(Flame()->Flame().UnitColour("Sorters").R,
                                       Flame()->Flame().UnitColour("Sorters").G, Flame()->Flame().UnitColour("Sorters").B)
                                    .name()));
    // What the eye sees: the found frames in the search colour, the others grey.
    const QImage shot = Flame()->Graph()->grab().toImage();
    auto colourAt = [&](const std::string& method) {
        const QPoint c = Flame()->Graph()->CentreOf(NodeOf(method));
        return shot.pixelColor(c.x(), c.y() - 5);
    };
    EXPECT_EQ(colourAt("Less"), colourAt("Swap"));
    EXPECT_GT(colourAt("Less").saturation(), 100);
    EXPECT_LT(colourAt("BubbleSort").saturation(), 10);
    EXPECT_LT(colourAt("Run").saturation(), 10);
    // The search follows the zoom; cleared, the colours return and the share goes.
    Click("BubbleSort");
    EXPECT_EQ(Flame()->MatchLabel()->text(), QStringLiteral("Found: %1 %").arg(QStringLiteral("36.84")));
    Flame()->SearchEdit()->clear();
    EXPECT_TRUE(Flame()->MatchLabel()->text().isEmpty());
    const QImage plain = Flame()->Graph()->grab().toImage();
    const QPoint b = Flame()->Graph()->CentreOf(NodeOf("BubbleSort"));
    EXPECT_GT(plain.pixelColor(b.x(), b.y() - 5).saturation(), 60);
}

TEST_F(FlameFixture, TooltipsAndThePrintedPage)
{
    LoadWithContexts();
    window->ShowFlameGraph();
    ASSERT_TRUE(Flame()->isVisible());
    FlameGraphWidget* view = Flame()->Graph();
    const QPoint at = view->CentreOf(NodeOf("Less"));
    QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &help);
    const QString tip = QToolTip::text();
    EXPECT_TRUE(tip.contains(QStringLiteral("Sorters.TFix.Less"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Calls: 2,000"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("RT incl. child: 250"))) << tip.toStdString(); // cycles mode
    EXPECT_TRUE(tip.contains(QStringLiteral("(25.00 %)"))) << tip.toStdString();
    QToolTip::hideText();

    Click("BubbleSort");
    QTest::keyClicks(Flame()->SearchEdit(), "Swap");
    const std::string pdf = dir.File("flame.pdf");
    ASSERT_TRUE(Flame()->WritePdf(QString::fromStdString(pdf)).isEmpty());
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
    // The caption, the path to the zoomed frame, the search, the units, and the frames' names.
    EXPECT_NE(text.find("Main"), std::string::npos) << text;
    EXPECT_NE(text.find("Sorters"), std::string::npos) << text;
    EXPECT_NE(text.find("Flame graph"), std::string::npos) << text;
    EXPECT_NE(text.find("All paths"), std::string::npos) << text;
    EXPECT_NE(text.find("Sorters.TFast.BubbleSort"), std::string::npos) << text;
    EXPECT_NE(text.find("Found: 10.53 %"), std::string::npos) << text;
    EXPECT_NE(text.find("TFix.Less"), std::string::npos) << text;
    EXPECT_EQ(Flame()->WritePdf(QString::fromStdString(dir.File("none/flame.pdf"))).isEmpty(), false);
    // The print button: a PDF file through the save dialog when there is no printer.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        WhenOpen<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, dir.File("printed-flame")); });
        Flame()->findChild<QPushButton*>(QStringLiteral("PrintBut"))->click();
        ASSERT_TRUE(tempograf_test::Exists(dir.File("printed-flame.pdf")));
        EXPECT_NE(CommandOutput("pdftotext -layout '" + dir.File("printed-flame.pdf") + "' -").find("TFix.Less"),
                  std::string::npos);
    }
}

TEST_F(FlameFixture, AnotherRunClosesTheWindowAndTheNextOpeningShowsThatRun)
{
    LoadWithContexts(SortersContexts() + "#2;1000000;3;0\r\n"
                                         "2;1;0;65535;0;0;0\r\n"
                                         "2;2;1;2;1;10;30\r\n"
                                         "2;3;2;5;4;20;20\r\n",
                     2);
    window->ShowFlameGraph();
    Click("BubbleSort");
    QTest::mouseClick(window->NextButton(), Qt::LeftButton);
    EXPECT_EQ(model.Run.CurrentRun, 2);
    EXPECT_FALSE(Flame()->isVisible());
    window->ShowFlameGraph();
    ASSERT_TRUE(Flame()->isVisible());
    EXPECT_EQ(Flame()->Flame().Run(), 2);
    EXPECT_EQ(Flame()->Flame().Zoom(), 0u);
    EXPECT_EQ(Flame()->Flame().Extent(0), 30);
    EXPECT_EQ(FrameOf("BubbleSort"), nullptr);
    EXPECT_NE(FrameOf("Swap"), nullptr);
}
