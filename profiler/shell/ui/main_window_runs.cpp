// The main window's runs and buttons: instrument, post-mortem, clean, load and view, project
// selection, language, close.
#include "shell/ui/main_window.h"

#include "instrumenter/procedure_list.h"
#include "platform/file_system.h"
#include "shell/ui/activation_window.h"
#include "shell/ui/exclusion_window.h"
#include "common/language.h"
#include "shell/state/local_speed_index.h"
#include "common/settings.h"
#include "shell/ui/log_window.h"
#include "shell/ui/message_box.h"
#include "shell/ui/notice_window.h"
#include "shell/ui/result_viewer.h"
#include "shell/ui/run_worker.h"
#include "shell/ui/texts.h"
#include "shell/ui/view_tab.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include <memory>

namespace ui {
namespace {

MainWindow::ResultViewerHook& ResultViewer()
{
    // Function-local, so the hook is built on first use and can be set before any window exists.
    // One hook serves every main window, and while it is empty LoadAndView goes to ViewResults.
    static MainWindow::ResultViewerHook viewer;
    return viewer;
}

} // namespace

void MainWindow::SetResultViewer(ResultViewerHook viewer) { ResultViewer() = std::move(viewer); }

void MainWindow::Instrument()
{
    if (RunActive() || !RuntimeAvailable())
        return;
    state_.PrepareRun();
    Refresh();
    // A reference into state_, read after PrepareRun so that noExeDir is the value the preparation
    // left.
    const project::ProjectOptions& p = state_.Project();
    // Without an output directory the run ends here, before the backup question is asked; the box
    // tells the user that a compilation creates the directory.
    if (p.warnings.noExeDir) {
        ShowMessageBox(this,
                       Q(state_.ProjectText("NoExeDir", "Exe output directory does not exist !!!")) +
                           QLatin1Char('\n') + Tr("NoExeDir2", "Will be created by compilation !"),
                       1, 0);
        return;
    }
    if (BackupConfirmed())
        StartRun(instrumenter::RunMode::Profiling);
}

// True only for a plain Yes, or for a No that is followed by Yes in the second question. Both
// instrumenting buttons depend on it before StartRun.
bool MainWindow::BackupConfirmed()
{
    if (!state_.HasProject()) {
        ShowStatus("StatusBar3", "Nothing selected");
        return false;
    }
    NoticeWindow& backup = Notice(NoticeKind::Backup);
    backup.exec();
    // Pending is what NoticeWindow::showEvent sets, so it remains when the window ended without
    // one of its buttons; it counts as Cancel.
    if (backup.Answer() == BackupAnswer::Cancel || backup.Answer() == BackupAnswer::Pending)
        return false;
    // Short-circuits: Yes returns true at once, and just No opens the box, whose result must be
    // kYes (3), not merely nonzero, since No is 2.
    return backup.Answer() != BackupAnswer::No ||
           ShowMessageBox(this, Tr("MsgBoxContinue", "Do you really want to continue ?"), 2, 0) == kYes;
}

bool MainWindow::RuntimeAvailable()
{
    // The returned text is both the verdict and the message: empty means nothing is missing,
    // otherwise it is shown as it stands.
    const std::string missing = state_.MissingRuntime(programDir_);
    if (!missing.empty())
        ShowMessageBox(this, Q(missing), 1, 0);
    return missing.empty();
}

void MainWindow::InstrumentPostMortem()
{
    // The order matters: no box appears while a run is active, and the backup question is not
    // asked when the runtime check has already failed.
    if (!RunActive() && RuntimeAvailable() && BackupConfirmed())
        StartRun(instrumenter::RunMode::PostMortem);
}

void MainWindow::Clean()
{
    // Cleaning asks neither for the runtime files nor for a backup; an active run or the lack of a
    // project stops it.
    if (RunActive())
        return;
    if (!state_.HasProject()) {
        ShowStatus("StatusBar3", "Nothing selected");
        return;
    }
    StartRun(instrumenter::RunMode::Cleaning);
}

void MainWindow::StartRun(instrumenter::RunMode mode)
{
    // Checked again here because the exclusion window's handler calls StartRun directly, without
    // going through Clean.
    if (RunActive() || !state_.HasProject())
        return;
    state_.PrepareRun();
    log_->ClearLog();
    log_->show();
    // The worker is handed the log window's abort flag below, so the flag is cleared before a new
    // run can see an abort left from the previous one.
    log_->ClearAbort();
    log_->RunStarted();
    // From this assignment until RunDone, worker_ is non-null and RunActive() is true, which
    // blocks further runs and closing the window.
    worker_ = new RunWorker(state_.MakeRunInput(mode, programDir_), log_->AbortFlag(), this);
    connect(worker_, &RunWorker::logLine, log_, &LogWindow::Add);
    connect(worker_, &RunWorker::statusText, this, &MainWindow::ShowStatusText);
    connect(worker_, &RunWorker::progress, this, [this](int done, int total, const QString&) {
        // A range of 0 to 0 would turn a Qt progress bar into a busy indicator. So total 0 gives
        // range 0 to 1 with value 0, while 3 of 12 gives range 0 to 12 with value 3.
        progress_->setRange(0, total > 0 ? total : 1);
        progress_->setValue(total > 0 ? done : 0);
    });
    connect(worker_, &RunWorker::notice, this, [this](const QString& text) { ShowMessageBox(this, text, 1, 1); });
    connect(worker_, &QThread::finished, this, &MainWindow::RunDone);
    Refresh();
    worker_->start();
}

void MainWindow::RunDone()
{
    RunWorker* worker = worker_;
    // Cleared before anything else happens, so that Refresh and the slots of runFinished see no
    // active run and may start another.
    worker_ = nullptr;
    const instrumenter::RunMode mode = worker->Mode();
    // Mode and report are copied out first, because the worker is released just below and the rest
    // of this method still needs both.
    const instrumenter::RunReport report = worker->Report();
    worker->deleteLater();
    log_->RunFinished();
    progress_->setValue(0);
    const bool ideNotice = state_.RunFinished(mode, report);
    Refresh();
    // Comes after state_ has taken in the report; an exclusion list waiting for its cleaning run
    // is stored by this signal.
    emit runFinished();
    if (ideNotice) {
        NoticeWindow& n = Notice(NoticeKind::IdeStart);
        n.show();
        n.raise();
        // The notice is not modal, so its check box is read when it closes. The connection is
        // single-shot because the same window is used again after later runs and handlers would
        // otherwise pile up.
        connect(
            &n, &QDialog::finished, this,
            [this, &n] {
                if (n.DoNotShowAgain())
                    state_.SilenceIdeStartNotice();
            },
            Qt::SingleShotConnection);
    }
    // Four conditions together: a profiling run, not ended early, activation option 2 and start
    // mode 0. After a post-mortem or cleaning run the window stays closed.
    if (mode == instrumenter::RunMode::Profiling && !report.endedEarly && state_.Options().activation == 2 &&
        startMode_ == 0)
        OpenActivationMethods();
}

void MainWindow::LoadAndView()
{
    if (!state_.ViewEnabled())
        return;
    shell::ViewRequest request;
    const std::string problem = viewTab_->State().MakeRequest(state_.ResultFile(), request);
    if (!problem.empty()) {
        // With no result file chosen the status bar is enough; a problem with a chosen file gets
        // an error box.
        if (state_.ResultFile().empty())
            ShowStatusText(Q(problem));
        else
            ShowMessageBox(this, Q(problem), 1, 2);
        return;
    }
    const std::string failure = ResultViewer() ? ResultViewer()(this, request) : ViewResults(this, request);
    // An empty text means success. In a failure text carriage returns become spaces, as the status
    // bar shows one line.
    if (failure.empty())
        ShowStatus("StatusBar", "Waiting");
    else
        ShowStatusText(Q(failure).replace(QLatin1Char('\r'), QLatin1Char(' ')));
}

void MainWindow::ChooseProject(const QString& programFile)
{
    // The same choice means a result file on the View results tab and a project on the others.
    // SelectProject skips this test.
    if (tabs_->currentIndex() == int(shell::MainTab::View))
        state_.ResultFileChosen(programFile.toStdString());
    else
        state_.ProjectChosen(programFile.toStdString());
    // Passes the project path held by the state, not programFile, which may be a result file.
    viewTab_->ProjectSelected(state_.Project().projectFilePath);
    Refresh();
}

void MainWindow::SelectProject(const QString& programFile)
{
    state_.ProjectChosen(programFile.toStdString());
    viewTab_->ProjectSelected(state_.Project().projectFilePath);
    Refresh();
}

void MainWindow::SelectProjectClicked()
{
    const bool view = tabs_->currentIndex() == int(shell::MainTab::View);
    const project::ProjectOptions& p = state_.Project();
    // Results are looked for in the output directory, projects in the project directory.
    const QString start = Q(view ? p.exeDir : p.projectDir);
    const QString filter = view ? Tr("ResultDia", "Result files") + QStringLiteral(" (*.txt)")
                                : Tr("ProjectDia", "Project files") + QStringLiteral(" (*.dpr *.lpr *.pas *.pp)");
    const QString file = QFileDialog::getOpenFileName(this, selectBut_->text(), start, filter);
    if (!file.isEmpty())
        ChooseProject(file);
}

void MainWindow::ExcludeClicked()
{
    const project::ProjectOptions& p = state_.Project();
    Exclusions().Open(p.projectDir, p.excludeText, p.projectSearchPath);
    emit exclusionsRequested();
}

void MainWindow::OpenActivationMethods()
{
    // Hiding is undone by the handler connected in Activation(), which shows this window again
    // once the other one is hidden.
    Activation().Open(instrumenter::ProcedureListPath(state_.Project().exeDir));
    hide();
    emit activationMethodsRequested();
}

ActivationWindow& MainWindow::Activation()
{
    // Created on first use and owned by the unique_ptr, while the exclusion window is handed this
    // window as its parent.
    if (!activationWindow_) {
        activationWindow_ = std::make_unique<ActivationWindow>();
        connect(activationWindow_.get(), &ActivationWindow::hidden, this, [this] {
            show();
            Refresh(); // "Select activating methods only" follows the list file
        });
    }
    return *activationWindow_;
}

ExclusionWindow& MainWindow::Exclusions()
{
    if (!exclusions_) {
        exclusions_ = new ExclusionWindow(this);
        connect(exclusions_, &ExclusionWindow::saved, this, [this](const QString& text, bool cleanFirst) {
            // Captures the text by value, because with cleanFirst it runs long after the signal's
            // argument is gone.
            auto store = [this, text] {
                state_.ExclusionsSaved(text.toStdString());
                Refresh();
            };
            if (!cleanFirst) {
                store();
                return;
            }
            // The sources are cleaned with the old list first; the new one counts from then on.
            connect(this, &MainWindow::runFinished, this, store, Qt::SingleShotConnection);
            StartRun(instrumenter::RunMode::Cleaning);
        });
    }
    return *exclusions_;
}

void MainWindow::MeasureSpeedIndex()
{
    // One measurement at a time; the finished handler resets the pointer, so a later call can
    // measure again.
    if (speedIndex_)
        return;
    // Shared by both lambdas, so the result outlives the thread function. It is written on the
    // thread and read only after finished, hence no lock. The directory is captured as a copy,
    // which keeps the thread away from the window's members.
    auto ok = std::make_shared<bool>(false);
    speedIndex_ = QThread::create([ok, dir = programDir_] { *ok = shell::MeasureLocalSpeedIndex(dir); });
    connect(speedIndex_, &QThread::finished, this, [this, ok] {
        speedIndex_->deleteLater();
        speedIndex_ = nullptr;
        SpeedIndexMeasured(*ok);
    });
    speedIndex_->start();
}

void MainWindow::SpeedIndexMeasured(bool ok)
{
    if (!ok) {
        // The viewer's emulation check box (on the View results tab) cannot be used without it.
        if (auto* emulate = findChild<QCheckBox*>(QStringLiteral("EmuCheck")))
            emulate->setChecked(false);
        ShowMessageBox(this, QStringLiteral("Problems with program Taktmess\nEmulation not possible"), 1, 1);
    }
    // Sent for success and failure alike, in the latter case after the message box has been
    // closed.
    emit speedIndexMeasured(ok);
}

void MainWindow::OpenUserGuide()
{
    const std::string guide = programDir_ + (common::IsGerman() ? "/GuideTGDE.pdf" : "/GuideTG.pdf");
    // Say what went wrong, with the file, rather than nothing at all.
    if (!platform::FileExists(guide))
        ShowMessageBox(this, Tr("MsgGuide1", "The user guide is missing:") + QLatin1Char('\n') + Q(guide), 1, 1);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Q(guide))))
        ShowMessageBox(this,
                       Tr("MsgGuide2", "No program could open the user guide (a PDF viewer is needed):") +
                           QLatin1Char('\n') + Q(guide),
                       1, 1);
}

void MainWindow::SetLanguage(const std::string& name)
{
    common::WriteCfgString("LANGUAGE", name);
    // Must precede the Relabel calls, which fetch their texts in the language set here. Windows
    // not created yet need no call.
    common::SetLanguage(name);
    Relabel();
    log_->Relabel();
    for (auto& [kind, w] : notices_)
        w->Relabel();
    if (exclusions_)
        exclusions_->Relabel();
    if (activationWindow_)
        activationWindow_->Relabel();
    RelabelViewer(this);
    // A run's own text has no key and stays as it was written.
    if (statusKey_)
        ShowStatus(statusKey_, statusEnglish_);
    emit languageChanged();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (RunActive()) {
        // The worker is a child of this window, and destroying a QThread that is still running
        // aborts the program, so closing is refused until RunDone.
        event->ignore();
        return;
    }
    common::ClosePreferences prefs;
    // Once stored the flag stays set; otherwise the tick in the notice decides. The count test
    // comes first because operator[] would insert a null pointer for a notice never opened.
    prefs.cacheWarning = common::ReadRegInt("CACHEWARNING", 0) != 0 ||
                         (notices_.count(NoticeKind::Cache) && notices_[NoticeKind::Cache]->DoNotShowAgain());
    // The stored placement, or 814 by 523 at 0, 0 when there is none, is the starting value handed
    // to ViewerPlacement before saving.
    prefs.viewLeft = common::ReadRegInt("VIEWLEFT", 0);
    prefs.viewTop = common::ReadRegInt("VIEWTOP", 0);
    prefs.viewWidth = common::ReadRegInt("VIEWWIDTH", 814);
    prefs.viewHeight = common::ReadRegInt("VIEWHEIGHT", 523);
    ViewerPlacement(this, prefs.viewLeft, prefs.viewTop, prefs.viewWidth, prefs.viewHeight);
    prefs.viewTime = viewTab_->State().TimeUnits();
    prefs.hints = common::ReadRegInt("HINTS", 1) != 0;
    state_.SaveOnClose(prefs);
    QMainWindow::closeEvent(event);
}

} // namespace ui
