// The shell's windows for "profiler screenshots": the main window on each tab, without a project,
// the log after an instrumentation run, the activating methods, and every notice.
#include "shell/ui/screenshots.h"

#include "project/ide_install.h"
#include "shell/ui/activation_window.h"
#include "shell/ui/exclusion_window.h"
#include "shell/ui/log_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/notice_window.h"

#include <QEventLoop>
#include <QTreeWidget>
#include <QTimer>

namespace ui {

void ShellScreenshots(Screenshots& shots)
{
    {
        MainWindow empty(shots.ProgramDir());
        empty.StartUp(project::BuildIdeList(), 1, "");
        empty.show();
        empty.ResizeToContent();
        shots.Take(empty, QStringLiteral("main-no-project"));
        empty.hide();
    }

    MainWindow window(shots.ProgramDir());
    window.StartUp(project::BuildIdeList(), 1, shots.Project());
    // A picture is no screen: the whole window, as a screen tall enough shows it.
    window.show();
    window.ResizeToContent();
    const struct {
        shell::MainTab tab;
        const char* name;
    } tabs[] = {
        {shell::MainTab::Profiling, "main-profiling"}, {shell::MainTab::PostMortem, "main-postmortem"},
        {shell::MainTab::Clean, "main-clean"},         {shell::MainTab::View, "main-view"},
        {shell::MainTab::Info, "main-info"},
    };
    for (const auto& t : tabs) {
        window.ShowTab(t.tab);
        shots.Take(window, QString::fromLatin1(t.name));
    }
    window.ShowTab(shell::MainTab::Profiling);

    // A run's log, as it stands when the run has finished.
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::runFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    window.StartRun(instrumenter::RunMode::Profiling);
    loop.exec();
    shots.Take(window.Log(), QStringLiteral("log-after-run"));
    shots.Take(window, QStringLiteral("main-after-run"));
    window.Log().hide();

    // The activating methods after the run: the class unit opened, one method listed.
    window.OpenActivationMethods();
    ActivationWindow& act = window.Activation();
    if (auto* tree = act.findChild<QTreeWidget*>(QStringLiteral("TreeViewA"))) {
        const QList<QTreeWidgetItem*> units = tree->findItems(QStringLiteral("SampleWork"), Qt::MatchFixedString);
        if (!units.isEmpty()) {
            units[0]->setExpanded(true);
            for (QTreeWidgetItem* method : tree->findItems(QStringLiteral("Add"), Qt::MatchRecursive))
                tree->setCurrentItem(method);
            act.AddClicked();
        }
    }
    shots.Take(act, QStringLiteral("activation-methods"));
    act.close(); // unsaved: the question is answered Yes

    // The excluded directories over the project's search path.
    {
        const project::ProjectOptions& p = window.State().Project();
        ExclusionWindow& excl = window.Exclusions();
        excl.Open(p.projectDir, p.excludeText, p.projectSearchPath);
        shots.Take(excl, QStringLiteral("excluded-directories"));
        excl.hide();
    }

    const struct {
        NoticeKind kind;
        const char* name;
    } notices[] = {
        {NoticeKind::Backup, "notice-backup"},
        {NoticeKind::IdeStart, "notice-ide-start"},
        {NoticeKind::MultipleProjects, "notice-multiple-projects"},
        {NoticeKind::Library, "notice-library-path"},
        {NoticeKind::Packages, "notice-packages"},
        {NoticeKind::Cache, "notice-cache"},
        {NoticeKind::TimeStamp, "notice-time-stamp"},
        {NoticeKind::FirstSteps, "notice-first-steps"},
    };
    for (const auto& n : notices) {
        NoticeWindow& w = window.Notice(n.kind);
        shots.Take(w, QString::fromLatin1(n.name));
        w.hide();
    }
    window.hide();
}

} // namespace ui
