// The main window as a Free Pascal / Lazarus user meets it, offscreen with the shipped font: the
// project a start names is the one selected, a Lazarus project shows as one (IDE, LCL, build
// modes, symbols, warnings, notice) and can be instrumented from the window, and the faults found
// in a trial: the cleaning summary, language switches, the user guide, reading the project when
// the window is activated again, the stored build configuration, closing the log during a run and
// a remote run that must end its process.
#include "project/ide_install.h"
#include "common/language.h"
#include "common/settings.h"
#include "shell/ui/log_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_box.h"
#include "shell/ui/notice_window.h"
#include "shell/ui/program.h"
#include "shell/ui/screenshots.h"
#include "shell/state/command_line.h"
#include "support/test_support.h"
#include "viewer/ui/call_graph_window.h"
#include "viewer/viewer_session.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using tempograf_test::BinDir;
using tempograf_test::ReadFile;

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "trial_faults_widget";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ui::PrepareFixedLook();
        auto* a = new QApplication(argc, argv);
        ui::ApplyFixedFont(BinDir() + "/fonts");
        return a;
    }();
    return *app;
}

// A Lazarus LCL project with three build modes, "Release" active, and no target directory yet.
std::string WriteLazarusProject(const tempograf_test::TempDir& dir)
{
    dir.Write("laz/gui.lpr", "program gui;\n\nuses Work;\n\nbegin\n  Run;\nend.\n");
    dir.Write("laz/work.pas", "unit Work;\n\ninterface\n\nprocedure Run;\n\nimplementation\n\nprocedure Run;\n"
                              "begin\nend;\n\nend.\n");
    dir.Write("laz/gui.lpi",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG><ProjectOptions><BuildModes>"
              "<Item Name=\"Default\" Default=\"True\"/><Item Name=\"Debug\"/><Item Name=\"Release\"/></BuildModes>"
              "<RequiredPackages><Item><PackageName Value=\"LCL\"/></Item></RequiredPackages></ProjectOptions>"
              "<CompilerOptions><Target><Filename Value=\"bin/gui\"/></Target></CompilerOptions></CONFIG>\n");
    dir.Write("laz/gui.lps", "<CONFIG><ProjectSession><BuildModes Active=\"Release\"/></ProjectSession></CONFIG>\n");
    return dir.File("laz/gui.lpr");
}

class TrialFaults : public testing::Test {
protected:
    void SetUp() override
    {
        App();
        common::SetRegistryPath(dir_.File("registry.reg"));
        common::SetCfgPath(dir_.File("profiler.cfi"));
        common::SetLanguageDirectory(BinDir());
        common::SetLanguage("ENGLISH");
        ui::SetMessageBoxHandler([this](const QString& text, int buttons) {
            messages_ << text;
            return buttons == 1 ? ui::kOk : ui::kYes;
        });
        program_ = ui::WriteSampleProject(dir_.File("app"));
        lazarus_ = WriteLazarusProject(dir_);
    }
    void TearDown() override
    {
        ui::SetMessageBoxHandler(nullptr);
        common::SetLanguage("ENGLISH");
        common::SetRegistryPath("");
        common::SetCfgPath("");
    }

    template <class W>
    W* Find(QObject& window, const char* name)
    {
        W* w = window.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool WaitForRun(ui::MainWindow& w)
    {
        if (!w.RunActive())
            return true;
        QSignalSpy done(&w, &ui::MainWindow::runFinished);
        return done.wait(120000);
    }
    void AnswerBackupYes()
    {
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* n = qobject_cast<ui::NoticeWindow*>(top);
                if (n && n->Kind() == ui::NoticeKind::Backup && n->isVisible())
                    n->findChild<QPushButton*>(QStringLiteral("YesBut"))->click();
            }
        });
    }

    tempograf_test::TempDir dir_;
    std::string program_;
    std::string lazarus_;
    QStringList messages_;
};

TEST_F(TrialFaults, AProjectHandedOverIsSelectedWhateverTheTab)
{
    ui::MainWindow w(BinDir());
    w.StartUp(project::BuildIdeList(), 1, program_);
    w.show();
    w.ShowTab(shell::MainTab::View);

    // As Lazarus's Tools entry passes it: the program file alone, relative to the sender.
    ui::HandleRemoteRequest(w, QStringLiteral("ARGS"), shell::WithAbsoluteProjectPath({"gui.lpr"}, dir_.File("laz")));
    EXPECT_EQ(w.State().Project().projectFilePath, lazarus_);
    EXPECT_NE(w.State().ResultFile(), lazarus_) << "a project is no result file";

    // The form setup writes for older IDEs: the executable, with the IDE parameter.
    ui::HandleRemoteRequest(w, QStringLiteral("ARGS"), {dir_.File("app/Sample.exe"), "/D3"});
    EXPECT_EQ(w.State().Project().projectFilePath, program_);
    w.close();
}

TEST_F(TrialFaults, LazarusProjectShownAsOneAndInstrumentedFromTheWindow)
{
    ui::MainWindow w(BinDir());
    w.StartUp(project::BuildIdeList(), 1, lazarus_);
    w.show();
    auto* ide = Find<QComboBox>(w, "SelectVersion");
    ASSERT_EQ(ide->count(), 1);
    EXPECT_TRUE(ide->currentText().startsWith(QStringLiteral("Lazarus"))) << ide->currentText().toStdString();
    EXPECT_FALSE(ide->isEnabled());
    EXPECT_EQ(Find<QRadioButton>(w, "RTLVcl")->text(), QStringLiteral("LCL"));
    EXPECT_TRUE(Find<QRadioButton>(w, "RTLVcl")->isChecked());
    auto* modes = Find<QComboBox>(w, "BuildModes");
    ASSERT_TRUE(modes->isVisibleTo(&w));
    EXPECT_FALSE(Find<QRadioButton>(w, "ConfigDebug")->isVisibleTo(&w));
    EXPECT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->currentText(), QStringLiteral("Release"));
    const QString symbols = Find<QLineEdit>(w, "AlleDefinitionen")->text();
    EXPECT_TRUE(symbols.startsWith(QStringLiteral("LCL LCLgtk2 FPC UNIX"))) << symbols.toStdString();
    for (const char* warning : {"NoDof1", "NoPro1", "NoPro3", "UnknownLab"})
        EXPECT_FALSE(Find<QLabel>(w, warning)->isEnabled()) << warning;
    EXPECT_EQ(Find<QLabel>(w, "LabHi1")->text(), QStringLiteral("Files of Free Pascal and of the"));

    // Another mode, then activation reads it again: it stays, without a warning.
    emit modes->activated(0);
    EXPECT_EQ(w.State().Project().buildMode, "Default");
    w.State().Reread();
    w.Refresh();
    EXPECT_EQ(modes->currentText(), QStringLiteral("Default"));
    EXPECT_FALSE(Find<QLabel>(w, "UnknownLab")->isEnabled());

    // German: the notice in German, Delphi's configurations too.
    w.SetLanguage("DEUTSCH");
    EXPECT_EQ(Find<QLabel>(w, "LabHi1")->text(), QStringLiteral("Dateien von Free Pascal und der"));
    EXPECT_EQ(Find<QRadioButton>(w, "ConfigDebug")->text(), QStringLiteral("Fehlersuche"));
    w.SetLanguage("ENGLISH");

    // The target's directory does not exist yet: Instrument makes it, as Lazarus would, and runs.
    EXPECT_TRUE(Find<QLabel>(w, "NoExeDir")->isEnabled());
    AnswerBackupYes();
    Find<QPushButton>(w, "PreparePro")->click();
    ASSERT_TRUE(w.RunActive()) << messages_.join('|').toStdString();
    ASSERT_TRUE(WaitForRun(w));
    EXPECT_TRUE(tempograf_test::Exists(dir_.File("laz/bin/proflst.asc")));
    EXPECT_NE(ReadFile(dir_.File("laz/work.pas")).find("ProfEnter"), std::string::npos);
    EXPECT_TRUE(w.Log().Text().contains(QStringLiteral("Output directory for fpc and Tempograf")))
        << w.Log().Text().toStdString();
    EXPECT_FALSE(w.Log().Text().contains(QStringLiteral("Delphi")));
    w.close();
}

// The texts that name Delphi's and Windows' things: a Lazarus project shows the true ones in the
// main window and its notices, in both languages; a Delphi project handed over afterwards gets
// the original texts back.
TEST_F(TrialFaults, ReplacedTextsFollowTheProjectAndTheLanguage)
{
    dir_.Write("delphi/App.dpr", "program App;\nbegin\nend.\n");
    dir_.Write("delphi/App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=out\r\nConditionals=PROFILE\r\n");
    ui::MainWindow w(BinDir());
    w.StartUp(project::BuildIdeList(), 1, lazarus_);
    w.show();
    auto text = [&](QWidget& window, const char* name) {
        QWidget* c = window.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        if (auto* l = qobject_cast<QLabel*>(c))
            return l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            return b->text();
        return QString();
    };
    auto hint = [&](const char* name) { return Find<QWidget>(w, name)->toolTip(); };
    struct Case {
        const char* language;
        const char* project; // "" = the Lazarus project
        const char* exeLabel;
        const char* severalPrograms;
        const char* outputHint;   // the output directory field's hint starts so
        const char* ideStartLast; // the IDE-start notice's last line
        const char* multiple;     // the multiple-projects notice's third line
    };
    const std::string delphi = dir_.File("delphi/App.dpr");
    const Case cases[] = {
        {"ENGLISH", "", "Output directory:", "Program + libraries / Mult. libraries",
         "Output directory for fpc and Tempograf", "in the file manager).",
         "profile the program + all libraries whose LPR- or DPR-"},
        {"DEUTSCH", "", "Ausgabeverzeichnis:", "Programm + Bibliotheken / mehrere Bibliotheken",
         "Ausgabeverzeichnis für fpc und Tempograf", "im Dateimanager).",
         "das Programm + alle Bibliotheken profiliert, deren LPR- oder DPR-"},
        {"DEUTSCH", delphi.c_str(), "EXE-/DLL-Ausgabeverzeichnis:", "Programm + DLLs / mehrere DLLs",
         "Ausgabeverzeichnis für Delphi und", "Dateimanager).", "das Programm + alle DLLs profiliert, deren DPR-"},
        {"ENGLISH", delphi.c_str(), "EXE-/DLL-output directory:", "Program + DLL's / Mult. DLL's",
         "Output directory for Delphi and", "explorer).", "profile the program + all DLL's whose DPR-"},
        {"ENGLISH", lazarus_.c_str(), "Output directory:", "Program + libraries / Mult. libraries",
         "Output directory for fpc and Tempograf", "in the file manager).",
         "profile the program + all libraries whose LPR- or DPR-"},
    };
    for (const Case& c : cases) {
        if (*c.project)
            ui::HandleRemoteRequest(w, QStringLiteral("ARGS"), {c.project});
        w.SetLanguage(c.language);
        const std::string at = std::string(c.language) + " " + (*c.project ? c.project : lazarus_.c_str());
        EXPECT_EQ(w.State().FreePascal(), std::string(c.exeLabel).find("EXE") == std::string::npos) << at;
        EXPECT_EQ(text(w, "ExeLabel"), QString::fromUtf8(c.exeLabel)) << at;
        // The option box and its twins on the other tabs.
        for (const char* box : {"AllDPRBut", "AllDPRButPMR", "AllDPRButClean"})
            EXPECT_EQ(text(w, box), QString::fromUtf8(c.severalPrograms)) << at << " " << box;
        EXPECT_TRUE(hint("ExeAusgabe").startsWith(QString::fromUtf8(c.outputHint)))
            << at << hint("ExeAusgabe").toStdString();
        EXPECT_EQ(text(w.Notice(ui::NoticeKind::IdeStart), "Lab6"), QString::fromUtf8(c.ideStartLast)) << at;
        EXPECT_EQ(text(w.Notice(ui::NoticeKind::MultipleProjects), "Lab3"), QString::fromUtf8(c.multiple)) << at;
    }
    w.SetLanguage("ENGLISH");
    w.close();
}

TEST_F(TrialFaults, CleaningSummaryLanguageSwitchGuideAndLogDuringARun)
{
    ui::MainWindow w(dir_.Path()); // no user guide here
    w.StartUp(project::BuildIdeList(), 1, program_);
    w.show();
    auto* german = Find<QAction>(w, "LangGerman");
    auto* english = Find<QAction>(w, "LangEnglish");
    EXPECT_TRUE(english->isChecked());
    EXPECT_FALSE(german->isChecked());

    // The log cannot be closed while the run goes on: its Abort is the way to stop it.
    w.StartRun(instrumenter::RunMode::Profiling);
    ASSERT_TRUE(w.RunActive());
    w.Log().close();
    EXPECT_TRUE(w.Log().isVisible()) << "closed during the run";
    QTest::keyClick(&w.Log(), Qt::Key_Escape);
    EXPECT_TRUE(w.Log().isVisible());
    ASSERT_TRUE(WaitForRun(w));
    w.Notice(ui::NoticeKind::IdeStart).hide();
    w.Log().close();
    EXPECT_FALSE(w.Log().isVisible()) << "after the run it closes";

    // Cleaning ends with the files it cleaned.
    w.StartRun(instrumenter::RunMode::Cleaning);
    ASSERT_TRUE(WaitForRun(w));
    EXPECT_EQ(w.StatusText(), QStringLiteral(" 2  files cleaned"));
    w.Log().close();

    // A language switch relabels the status bar and checks the menu's entry at once, both ways.
    w.ShowTab(shell::MainTab::Clean);
    EXPECT_EQ(w.StatusText(), QStringLiteral("Waiting"));
    w.SetLanguage("DEUTSCH");
    EXPECT_EQ(w.StatusText(), QStringLiteral("Warten"));
    EXPECT_TRUE(german->isChecked());
    EXPECT_FALSE(english->isChecked());
    EXPECT_EQ(Find<QRadioButton>(w, "ConfigRelease")->text(), QStringLiteral("Freigabe"));
    viewer::ViewerSession model;
    viewer::ui::CallGraphWindow graph(model);
    graph.ApplyTexts();
    EXPECT_EQ(graph.windowTitle(), QStringLiteral("Tempograf - Aufrufgraph"));
    w.SetLanguage("ENGLISH");
    EXPECT_EQ(w.StatusText(), QStringLiteral("Waiting"));
    EXPECT_TRUE(english->isChecked());
    EXPECT_EQ(Find<QRadioButton>(w, "ConfigRelease")->text(), QStringLiteral("Release"));
    EXPECT_EQ(Find<QPushButton>(w, "PreparePro")->text(), QStringLiteral("Instrument"));

    // The user guide that is not there is named.
    messages_.clear();
    Find<QPushButton>(w, "GuideBut1")->click();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_[0],
              QStringLiteral("The user guide is missing:\n") + QString::fromStdString(dir_.File("GuideTG.pdf")));
    w.close();
}

TEST_F(TrialFaults, ProjectReadAgainWhenTheWindowIsActivatedAgain)
{
    ui::MainWindow w(BinDir());
    w.StartUp(project::BuildIdeList(), 1, program_);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(Find<QLabel>(w, "NoDof1")->isEnabled());

    // The user saves in the IDE meanwhile: the option file appears.
    dir_.Write("app/Sample.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nConditionals=PROFILE;EXTRA\r\n");
    QWidget other; // another program's window, e.g. the IDE's
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.isActiveWindow(); }));
    EXPECT_TRUE(Find<QLabel>(w, "NoDof1")->isEnabled()) << "read only on coming back";
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_FALSE(Find<QLabel>(w, "NoDof1")->isEnabled());
    EXPECT_FALSE(Find<QLabel>(w, "NoPro1")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(w, "AlleDefinitionen")->text().startsWith(QStringLiteral("PROFILE EXTRA")));
    other.close();
    w.close();
}

TEST_F(TrialFaults, ScreenshotsHoldTheExcludedDirectories)
{
    ui::Screenshots shots(QString::fromStdString(dir_.File("shots")), "ENGLISH", lazarus_, BinDir());
    ui::ShellScreenshots(shots);
    EXPECT_EQ(shots.Failures(), 0);
    EXPECT_TRUE(tempograf_test::Exists(dir_.File("shots/excluded-directories.png")));
}

// A remote instrumentation ends the profiler's process when its window has closed, though the
// run leaves its IDE-start notice open. A real profiler, offscreen, with its own lock directory.
TEST_F(TrialFaults, RemoteRunEndsTheProcess)
{
    fs::create_directories(dir_.File("runtime"));
    fs::permissions(dir_.File("runtime"), fs::perms::owner_all);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir_.File("runtime")));
    env.insert(QStringLiteral("TEMPOGRAF_REGISTRY"), QString::fromStdString(dir_.File("registry.reg")));
    const QString profiler = QString::fromStdString(BinDir() + "/profiler");

    QProcess window;
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::MergedChannels);
    window.start(profiler, {QString::fromStdString(program_)});
    ASSERT_TRUE(window.waitForStarted());
    // Delivered once the window listens (exit code 1 before: no profiler running).
    bool delivered = false;
    for (int round = 0; round < 600 && !delivered && window.state() == QProcess::Running; ++round) {
        QProcess remote;
        remote.setProcessEnvironment(env);
        remote.start(profiler, {QStringLiteral("remote"), QStringLiteral("instrument")});
        remote.waitForFinished(30000);
        delivered = remote.exitStatus() == QProcess::NormalExit && remote.exitCode() == 0;
        if (!delivered)
            window.waitForFinished(100); // the window is still starting
    }
    ASSERT_TRUE(delivered) << window.readAll().toStdString();
    const bool ended = window.waitForFinished(120000);
    if (!ended)
        window.kill();
    ASSERT_TRUE(ended) << "the process stayed after the remote run";
    EXPECT_EQ(window.exitCode(), 0) << window.readAll().toStdString();
    EXPECT_TRUE(tempograf_test::Exists(dir_.File("app/proflst.asc")));
}

} // namespace
