// The windows on a laptop screen of 1366 x 768 logical pixels (TEMPOGRAF_TEST_SCALE=2: 2732 x 1536
// pixels at QT_SCALE_FACTOR=2), offscreen with the shipped font, in English and German: no widget
// reaches out of the one it sits in or covers another, every window's frame and title bar are on
// the screen, small windows hold their titles, the first-steps text stands in full, the viewer's
// columns use a maximised window's width, and coloured texts read on the light and dark palette.
#include "../viewer/result_files.h"
#include "common/language.h"
#include "common/readable_colour.h"
#include "common/settings.h"
#include "common/window_fit.h"
#include "shell/state/view_tab_state.h"
#include "shell/ui/activation_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_box.h"
#include "shell/ui/notice_window.h"
#include "shell/ui/program.h"
#include "shell/ui/result_viewer.h"
#include "support/test_support.h"
#include "viewer/ui/call_graph_window.h"
#include "viewer/ui/critical_path_window.h"
#include "viewer/ui/history_popup.h"
#include "viewer/ui/result_grid_view.h"
#include "viewer/ui/screen_fit.h"
#include "viewer/ui/tree_window.h"
#include "viewer/ui/viewer_window.h"
#include "viewer/viewer_session.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using tempograf_test::BinDir;
using namespace viewer_test;

namespace {

// The layouts' pending requests carried out, as the event loop does before the next paint.
void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

double Scale()
{
    const char* s = std::getenv("TEMPOGRAF_TEST_SCALE");
    return s && *s ? std::atof(s) : 1.0;
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "screen_fit_window_e2e";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ui::PrepareFixedLook(Scale());
        auto* a = new QApplication(argc, argv);
        ui::ApplyFixedFont(BinDir() + "/fonts");
        return a;
    }();
    return *app;
}

std::string Name(const QWidget* w)
{
    return std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "'";
}

// Children a widget arranges itself (a scroll area's bars and viewport, a tab bar's arrows, the
// parts of a combo box or line edit): not the window's layout.
bool InsideAControl(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QComboBox*>(p) || qobject_cast<const QLineEdit*>(p))
            return true;
    // The status bar's size grip sits over its corner by design.
    return qobject_cast<const QSizeGrip*>(w) != nullptr;
}

// What a person sees as broken in a window: a widget cut by the widget it sits in, or two widgets
// covering each other.
std::vector<std::string> LayoutFaults(QWidget* window)
{
    std::vector<std::string> faults;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->isWindow() || !w->isVisibleTo(window) || InsideAControl(w))
            continue;
        QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(w->geometry()))
            faults.push_back(Name(w) + " cut by " + Name(parent));
        for (QWidget* other : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other <= w || other->isWindow() || !other->isVisibleTo(window))
                continue;
            if (w->geometry().intersects(other->geometry()))
                faults.push_back(Name(w) + " covers " + Name(other));
        }
    }
    return faults;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

// The frame of a shown window on the screen's free area; where the platform reports no frame,
// the room for a title bar is counted above the client.
std::string Frame(const QWidget* w)
{
    const QRect f = w->frameGeometry(), g = w->geometry();
    return "frame " + std::to_string(f.x()) + "," + std::to_string(f.y()) + " " + std::to_string(f.width()) + "x" +
           std::to_string(f.height()) + ", client " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
           std::to_string(g.width()) + "x" + std::to_string(g.height());
}

bool FrameOnScreen(const QWidget* w)
{
    QRect frame = w->frameGeometry();
    if (frame == w->geometry())
        frame = w->geometry().adjusted(-common::kAssumedFrame.Left, -common::kAssumedFrame.Top,
                                       common::kAssumedFrame.Right, common::kAssumedFrame.Bottom);
    return viewer::ui::FreeScreenArea(w).contains(frame);
}

std::string WriteLazarusProject(const tempograf_test::TempDir& dir)
{
    dir.Write("laz/lclwork.lpr", "program lclwork;\n\n{$mode objfpc}\n\nuses Interfaces, Forms, WorkForm;\n\nbegin\n"
                                 "  Application.Initialize;\n  Application.Run;\nend.\n");
    dir.Write("laz/workform.pas", "unit WorkForm;\n\n{$mode objfpc}\n\ninterface\n\nimplementation\n\nend.\n");
    dir.Write("laz/lclwork.lpi",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG><ProjectOptions><BuildModes>"
              "<Item Name=\"Default\" Default=\"True\"/><Item Name=\"Release\"/></BuildModes>"
              "<RequiredPackages><Item><PackageName Value=\"LCL\"/></Item></RequiredPackages></ProjectOptions>"
              "<CompilerOptions><Target><Filename Value=\"bin/lclwork\"/></Target></CompilerOptions></CONFIG>\n");
    return dir.File("laz/lclwork.lpr");
}

class ScreenFit : public testing::Test {
protected:
    void SetUp() override
    {
        App();
        common::SetRegistryPath(dir_.File("registry.reg"));
        common::SetCfgPath(dir_.File("profiler.cfi"));
        common::SetLanguageDirectory(BinDir());
        common::SetLanguage("ENGLISH");
        ui::SetMessageBoxHandler([](const QString&, int buttons) { return buttons == 1 ? ui::kOk : ui::kYes; });
        project_ = WriteLazarusProject(dir_);
    }
    void TearDown() override
    {
        QApplication::setPalette(QApplication::style()->standardPalette());
        ui::SetMessageBoxHandler(nullptr);
        common::SetLanguage("ENGLISH");
        common::SetRegistryPath("");
        common::SetCfgPath("");
    }
    // A result set with a history comparison, so that the change legends are shown too.
    std::unique_ptr<viewer::ui::ViewerWindow> Viewer(viewer::ViewerSession& session)
    {
        std::vector<std::string> lines;
        for (const Method& m : SortersCallGraph())
            lines.push_back(ResultLine(m, 1000));
        session.Options.SetFileNames(WriteResultSet(dir_.File("r/work"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines));
        dir_.Write("r/old.hst", "Sorters,TFix,Less,2000,500,500\r\n");
        session.Options.HistoryFileName = dir_.File("r/old.hst");
        session.Options.CompareHistory = true;
        auto w = std::make_unique<viewer::ui::ViewerWindow>(session);
        w->QuietMessages = true;
        viewer::ui::ViewStart start;
        EXPECT_EQ(w->StartViewing(start), 0);
        return w;
    }

    tempograf_test::TempDir dir_;
    std::string project_;
};

TEST_F(ScreenFit, TheScreenIsALaptopScreenAtTheScale)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 1366, 768));
    EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), Scale());
}

// The main window with a Lazarus project on every tab: its frame on the screen, its minimum
// client within 696 x 696, nothing cut or covered, and its content not squeezed (it scrolls).
TEST_F(ScreenFit, MainWindowFitsTheScreen)
{
    for (const char* language : {"ENGLISH", "DEUTSCH"}) {
        SCOPED_TRACE(language);
        common::SetLanguage(language);
        ui::MainWindow w(BinDir());
        w.StartUp(project::BuildIdeList(), 1, project_);
        w.show();
        EXPECT_TRUE(FrameOnScreen(&w)) << Frame(&w);
        EXPECT_LE(w.minimumSizeHint().width(), 696);
        EXPECT_LE(w.minimumSizeHint().height(), 696);
        for (shell::MainTab tab : {shell::MainTab::Profiling, shell::MainTab::PostMortem, shell::MainTab::Clean,
                                   shell::MainTab::View, shell::MainTab::Info}) {
            w.ShowTab(tab);
            Settle();
            EXPECT_EQ(Join(LayoutFaults(&w)), "") << "tab " << int(tab);
        }
        auto* content = w.findChild<QWidget*>(QStringLiteral("MainContent"));
        ASSERT_NE(content, nullptr);
        EXPECT_GE(content->height(), content->minimumSizeHint().height());
        EXPECT_GE(content->width(), content->minimumSizeHint().width());
    }
}

// The viewer at its minimum size on every page: nothing cut or covered, and that size fits the
// screen. Maximised, each page's visible columns take the grid's whole width.
TEST_F(ScreenFit, ViewerAtItsMinimumSizeAndMaximised)
{
    for (const char* language : {"ENGLISH", "DEUTSCH"}) {
        SCOPED_TRACE(language);
        common::SetLanguage(language);
        viewer::ViewerSession session;
        auto w = Viewer(session);
        w->DetailsBox()->setChecked(true); // every page
        w->show();
        const QSize least = w->minimumSize(); // as small as the user can make it
        w->resize(least);
        const QRect area = viewer::ui::FreeScreenArea(w.get());
        EXPECT_LE(least.width(), area.width());
        EXPECT_LE(least.height() + common::kAssumedFrame.Top, area.height());
        for (int page = 0; page < viewer::kPageCount; ++page) {
            w->Pages()->setCurrentIndex(page);
            Settle();
            EXPECT_EQ(Join(LayoutFaults(w.get())), "")
                << "page " << page << " at " << least.width() << "x" << least.height();
        }
        w->setGeometry(area.adjusted(0, common::kAssumedFrame.Top, 0, 0));
        for (int page = 0; page < viewer::kPageCount; ++page) {
            w->Pages()->setCurrentIndex(page);
            Settle();
            viewer::ui::ResultGridView* grid = w->Grid(page);
            int used = 0;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    used += grid->columnWidth(c);
            EXPECT_GE(used, grid->viewport()->width() - 1) << "page " << page;
            EXPECT_GE(grid->width(), w->width() / 2) << "page " << page;
        }
    }
}

// Places stored on a larger screen (or beyond any screen) open the viewer and the activating-
// methods window with their frames and title bars on this one.
TEST_F(ScreenFit, WindowsOpenWithTheirTitleBarsOnTheScreen)
{
    struct Place {
        int left, top, width, height;
    };
    const Place places[] = {{-400, -120, 900, 600}, {2500, 1400, 900, 600}, {10, 0, 3000, 2000}};
    for (const Place& p : places) {
        SCOPED_TRACE(testing::Message() << p.left << "," << p.top << " " << p.width << "x" << p.height);
        common::WriteRegString("VIEWLEFT", std::to_string(p.left));
        common::WriteRegString("VIEWTOP", std::to_string(p.top));
        common::WriteRegString("VIEWWIDTH", std::to_string(p.width));
        common::WriteRegString("VIEWHEIGHT", std::to_string(p.height));
        QWidget owner;
        shell::ViewRequest request;
        std::vector<std::string> lines;
        for (const Method& m : SortersCallGraph())
            lines.push_back(ResultLine(m, 1000));
        request.resultFile = WriteResultSet(dir_.File("v/work"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines);
        EXPECT_EQ(ui::ViewResults(&owner, request), "");
        QWidget* viewer = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("ViewForm") && top->isVisible())
                viewer = top;
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(FrameOnScreen(viewer)) << Frame(viewer);

        common::WriteRegString("ACTLEFT", std::to_string(p.left));
        common::WriteRegString("ACTTOP", std::to_string(p.top));
        common::WriteRegString("ACTWIDTH", std::to_string(p.width));
        common::WriteRegString("ACTHEIGHT", std::to_string(p.height));
        dir_.Write("a/proflst.asc", "1,Chronint-Application.Process/HandleMessages;/a/Chronint.pas;305\r\n"
                                    "2,Work-Run;" +
                                        dir_.File("a/work.pas") + ";5\r\n");
        ui::ActivationWindow act;
        act.Open(dir_.File("a/proflst.asc"));
        EXPECT_TRUE(FrameOnScreen(&act)) << Frame(&act);
        act.hide();
    }
}

// Every notice holds its title in its width and shows its texts uncut; the first steps stand in
// full without scrolling.
TEST_F(ScreenFit, NoticesHoldTheirTitlesAndTexts)
{
    using common::NoticeKind;
    for (const char* language : {"ENGLISH", "DEUTSCH"}) {
        SCOPED_TRACE(language);
        common::SetLanguage(language);
        for (NoticeKind kind :
             {NoticeKind::Backup, NoticeKind::IdeStart, NoticeKind::MultipleProjects, NoticeKind::Library,
              NoticeKind::Packages, NoticeKind::Cache, NoticeKind::TimeStamp, NoticeKind::FirstSteps}) {
            ui::NoticeWindow n(kind);
            n.show();
            SCOPED_TRACE(n.windowTitle().toStdString());
            EXPECT_GE(n.width(), viewer::ui::TitleFitWidth(&n));
            EXPECT_TRUE(FrameOnScreen(&n) || n.geometry().topLeft() == QPoint(0, 0));
            EXPECT_EQ(Join(LayoutFaults(&n)), "");
            if (auto* memo = n.findChild<QPlainTextEdit*>(QStringLiteral("Memo"))) {
                EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << "lines cut";
                EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0) << "line ends cut";
                EXPECT_GT(memo->toPlainText().count(QLatin1Char('\n')), 10);
            }
            n.hide();
        }
    }
}

// The viewer's small fixed windows, the critical path and the history pop-up, hold their titles.
TEST_F(ScreenFit, ViewerSmallWindowsHoldTheirTitles)
{
    for (const char* language : {"ENGLISH", "DEUTSCH"}) {
        SCOPED_TRACE(language);
        common::SetLanguage(language);
        viewer::ViewerSession session;
        auto w = Viewer(session);
        w->show();
        viewer::ui::CallGraphWindow* graph = w->CallGraph();
        ASSERT_TRUE(graph->ShowMethod("Main", "---", "Run"));
        QWidget* path = graph->CriticalPath();
        ASSERT_TRUE(path->isVisible());
        EXPECT_GE(path->width(), viewer::ui::TitleFitWidth(path)) << path->windowTitle().toStdString();
        viewer::ui::HistoryPopup* history = w->History();
        history->ShowFor(session, *w->Grid(viewer::kPageDetails), 1);
        ASSERT_TRUE(history->isVisible());
        EXPECT_GE(history->width(), viewer::ui::TitleFitWidth(history)) << history->windowTitle().toStdString();
    }
}

// The text colour and background of a widget as it paints its text.
struct TextColours {
    QColor text, background;
};

bool TextColoursOf(const QWidget* w, TextColours& c)
{
    const QPalette& p = w->palette();
    if (qobject_cast<const QPushButton*>(w)) {
        c = {p.color(QPalette::ButtonText), p.color(QPalette::Button)};
        return true;
    }
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w)) {
        c = {p.color(QPalette::Text), p.color(QPalette::Base)};
        return true;
    }
    if ((qobject_cast<const QLabel*>(w) && !static_cast<const QLabel*>(w)->text().isEmpty()) ||
        qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w)) {
        c = {p.color(QPalette::WindowText), p.color(QPalette::Window)};
        return true;
    }
    return false;
}

std::vector<std::string> ContrastFaults(QWidget* window)
{
    std::vector<std::string> faults;
    auto rgb = [](const QColor& c) { return common::Rgb{uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())}; };
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        TextColours c;
        if (!w->isVisibleTo(window) || !w->isEnabled() || InsideAControl(w) || !TextColoursOf(w, c))
            continue;
        const double ratio = common::ContrastRatio(rgb(c.text), rgb(c.background));
        if (ratio < common::kReadableContrast)
            faults.push_back(Name(w) + ": " + c.text.name().toStdString() + " on " + c.background.name().toStdString() +
                             " is " + std::to_string(ratio) + ":1");
    }
    return faults;
}

// Coloured texts (headers, warnings, the viewer's buttons, status line and legend, the trees) on
// the light palette and on a dark theme's.
TEST_F(ScreenFit, ColouredTextsReadOnLightAndDarkPalettes)
{
    struct Theme {
        const char* name;
        QPalette palette;
    };
    const Theme themes[] = {{"light", QApplication::style()->standardPalette()}, {"dark", ui::DarkPalette()}};
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.name);
        QApplication::setPalette(theme.palette);
        ui::MainWindow main(BinDir());
        main.StartUp(project::BuildIdeList(), 1, project_);
        main.show();
        for (shell::MainTab tab : {shell::MainTab::Profiling, shell::MainTab::View}) {
            main.ShowTab(tab);
            EXPECT_EQ(Join(ContrastFaults(&main)), "") << "main window tab " << int(tab);
        }
        viewer::ViewerSession session;
        auto viewer = Viewer(session);
        viewer->DetailsBox()->setChecked(true);
        viewer->show();
        ASSERT_TRUE(session.Run.HistoryLoaded);
        EXPECT_EQ(Join(ContrastFaults(viewer.get())), "") << "viewer";
        viewer->ShowBrowser();
        viewer->ShowNeverCalled();
        EXPECT_EQ(Join(ContrastFaults(viewer->Browser())), "") << "browser";
        EXPECT_EQ(Join(ContrastFaults(viewer->NeverCalled())), "") << "never called";
        for (common::NoticeKind kind :
             {common::NoticeKind::Backup, common::NoticeKind::Cache, common::NoticeKind::FirstSteps}) {
            ui::NoticeWindow n(kind);
            n.show();
            EXPECT_EQ(Join(ContrastFaults(&n)), "") << n.windowTitle().toStdString();
        }
    }
    // A theme switch while the windows are open: the coloured texts follow it.
    QApplication::setPalette(themes[0].palette);
    viewer::ViewerSession session;
    auto viewer = Viewer(session);
    viewer->show();
    viewer->ShowBrowser();
    QApplication::setPalette(themes[1].palette);
    EXPECT_EQ(Join(ContrastFaults(viewer.get())), "") << "after switching to dark";
    EXPECT_EQ(Join(ContrastFaults(viewer->Browser())), "") << "browser after switching to dark";
}

} // namespace
