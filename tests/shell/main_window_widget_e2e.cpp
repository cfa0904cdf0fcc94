// The main window driven by clicks, offscreen with the shipped font: the option rules on the
// real check boxes, the log window, and the whole cycle on a small Free Pascal project: choose
// it, instrument (answering the backup question), build with fpc -dPROFILE and run it, Load and
// View, clean. The instrumented files equal what `profiler profile` writes, and cleaning gives
// the sources back.
#include "platform/registry_store.h"
#include "project/ide_install.h"
#include "project/ide_table.h"
#include "common/language.h"
#include "common/settings.h"
#include "shell/ui/activation_window.h"
#include "shell/ui/exclusion_window.h"
#include "shell/ui/log_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_box.h"
#include "shell/ui/notice_window.h"
#include "shell/ui/program.h"
#include "shell/ui/result_viewer.h"
#include "shell/ui/screenshots.h"
#include "support/dproj_text.h"
#include "support/picture_check.h"
#include "support/test_support.h"
#include "viewer/ui/result_grid_view.h"
#include "viewer/ui/viewer_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using tempograf_test::BinDir;
using tempograf_test::ReadFile;

namespace {

// The application object is made on the first call and then shared by the tests in this process,
// because Qt allows only one at a time. It is not deleted, so no widget or static can outlive it.
QApplication& App()
{
    // QApplication takes argc by reference and goes on using argv, so both must live as long as
    // the application does. That is why they are static and not locals of the lambda below.
    static int argc = 1;
    static char name[] = "main_window_widget";
    static char* argv[] = {name, nullptr};
    // The static initialiser runs the lambda once. The look is prepared before the application
    // exists, and the font is applied after it, since Qt's font database needs a running GUI
    // application.
    static QApplication* app = [] {
        ui::PrepareFixedLook();
        auto* a = new QApplication(argc, argv);
        ui::ApplyFixedFont(BinDir() + "/fonts");
        return a;
    }();
    return *app;
}

// googletest builds a new fixture object for each test, so the directory, the recorded messages
// and the default answer start afresh. The registry, configuration and language settings are
// process-wide and are set again by SetUp.
class MainWindowWidget : public testing::Test {
protected:
    // The application comes first because no widget can be made without it. Both stores are
    // pointed into the test's own directory before a window reads them, and the language is set to
    // English because the tests compare captions and messages literally.
    void SetUp() override
    {
        App();
        common::SetRegistryPath(dir_.File("registry.reg"));
        common::SetCfgPath(dir_.File("profiler.cfi"));
        common::SetLanguageDirectory(BinDir());
        common::SetLanguage("ENGLISH");
        // Message boxes become records instead of modal windows, which would wait for a user. A
        // box with one button gets OK; one with more buttons gets answer_, so a test sets answer_
        // before the click that asks.
        ui::SetMessageBoxHandler([this](const QString& text, int buttons) {
            messages_ << text;
            return buttons == 1 ? ui::kOk : answer_;
        });
        // program_ is the path of the project's main source. The tests pass it to StartUp or
        // ChooseProject and read it back to check the cleaning.
        program_ = ui::WriteSampleProject(dir_.File("app"));
    }
    // The handler captures this fixture, so it has to be removed before the fixture is destroyed.
    // Otherwise the next message box would call into a dead object.
    void TearDown() override
    {
        ui::SetMessageBoxHandler(nullptr);
        common::SetRegistryPath("");
        common::SetCfgPath("");
    }

    // Searches all descendants for an object that has both the name and the type W; a match on
    // only one of them gives null. The check is EXPECT because ASSERT cannot be used in a function
    // that returns a value, so the tests that keep several pointers assert them together
    // afterwards.
    template <class W>
    W* Find(QWidget& window, const char* name)
    {
        W* w = window.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Answers the backup question that the Instrument button brings up.
    void AnswerBackup(const char* button)
    {
        // A zero timer fires when events are next processed, which here is while the click is
        // still waiting for the answer. AnswerBackup must therefore be called before the click. It
        // fires once, and does nothing if no visible Backup notice is found.
        QTimer::singleShot(0, [button] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* n = qobject_cast<ui::NoticeWindow*>(w);
                if (n && n->Kind() == ui::NoticeKind::Backup && n->isVisible()) {
                    if (auto* b = n->findChild<QPushButton*>(QString::fromLatin1(button)))
                        b->click();
                }
            }
        });
    }

    // Returns true at once when no run is active, so a true result does not prove that a run took
    // place; a test that needs this asserts RunActive first. Waiting ends with false after 120000
    // ms, two minutes.
    bool WaitForRun(ui::MainWindow& w)
    {
        if (!w.RunActive())
            return true;
        // No events are processed between the check above and the wait, so a finish delivered
        // through the event loop cannot slip in between.
        QSignalSpy done(&w, &ui::MainWindow::runFinished);
        return done.wait(120000);
    }

    // Runs a program to its end without needing the event loop and returns what it printed. Error
    // output is merged in, so a failed assertion can show the compiler's or profiler's own
    // messages.
    static QString Run(const QString& program, const QStringList& args, const std::string& dir, int* exitCode)
    {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(dir));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // A crash is reported as -1, since the exit code has no meaning then. Callers need only
        // compare with 0.
        p.waitForFinished(120000);
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromLocal8Bit(p.readAll());
    }

    // Replaces each dollar sign followed by eight upper-case hex digits: $1A2B3C4D becomes $STAMP,
    // while $1A2B or lower-case digits stay. Other differences between the two texts remain
    // visible.
    static std::string WithoutStamp(const std::string& text)
    {
        // The run stamp differs between two profiler processes.
        return QString::fromStdString(text)
            .replace(QRegularExpression(QStringLiteral("\\$[0-9A-F]{8}")), QStringLiteral("$STAMP"))
            .toStdString();
    }

    tempograf_test::TempDir dir_;
    std::string program_;
    // Message texts in the order they were shown. Tests clear the list before a step when they
    // want to see only what that step brought up.
    QStringList messages_;
    int answer_ = ui::kYes; // to the questions with Yes and No
};

// Uses click() and not setChecked(), so the window's handlers run as they do for a user. The
// stored settings are read back while the window is still open, which shows that a change is
// written at once and not on closing.
TEST_F(MainWindowWidget, OptionRulesOnTheCheckBoxes)
{
    ui::MainWindow w(BinDir());
    w.StartUp(project::BuildIdeList(), 1, program_);
    w.show();
    auto* callGraph = Find<QCheckBox>(w, "GenerateBut");
    auto* deact = Find<QCheckBox>(w, "DeactBut");
    auto* inh = Find<QCheckBox>(w, "InhBut");
    auto* threads = Find<QCheckBox>(w, "ThreadBut");
    auto* threadsPm = Find<QCheckBox>(w, "ThreadButP");
    auto* mainOnly = Find<QCheckBox>(w, "MainThreadBut");
    ASSERT_TRUE(callGraph && deact && inh && threads && threadsPm && mainOnly);
    EXPECT_TRUE(callGraph->isChecked());

    // The call graph excludes the other two options, but those two can be on together. Turning
    // them on clears the call graph and stores CALLGRAPH as 0; turning the call graph on again
    // clears both and stores DEACTIVATE as 0.
    deact->click();
    inh->click();
    EXPECT_FALSE(callGraph->isChecked());
    EXPECT_TRUE(deact->isChecked() && inh->isChecked());
    EXPECT_EQ(common::ReadProfileIniString("CALLGRAPH", ""), "0");
    callGraph->click();
    EXPECT_FALSE(deact->isChecked());
    EXPECT_FALSE(inh->isChecked());
    EXPECT_EQ(common::ReadProfileIniString("DEACTIVATE", ""), "0");

    // Twins follow each other; main thread only needs threads but keeps its check.
    EXPECT_FALSE(mainOnly->isEnabled());
    // The link is tried from both sides: ThreadBut switches its twin on, and later the twin
    // switches ThreadBut off. The second step disables the main thread option, yet its check mark
    // is still there.
    threads->click();
    EXPECT_TRUE(threadsPm->isChecked());
    EXPECT_TRUE(mainOnly->isEnabled());
    mainOnly->click();
    threadsPm->click();
    EXPECT_FALSE(threads->isChecked());
    EXPECT_FALSE(mainOnly->isEnabled());
    EXPECT_TRUE(mainOnly->isChecked());

    // The library notice comes up when the option turns on.
    QTimer::singleShot(0, [&w] { w.Notice(ui::NoticeKind::Library).accept(); });
    // The box clicked is the twin, and both the check on LibBut and the enabled path field follow
    // from it.
    Find<QCheckBox>(w, "LibButClean")->click();
    EXPECT_TRUE(Find<QCheckBox>(w, "LibBut")->isChecked());
    EXPECT_TRUE(Find<QWidget>(w, "LibPfad")->isEnabled());

    // German relabels the open window at once.
    w.SetLanguage("DEUTSCH");
    EXPECT_EQ(threads->text(), QStringLiteral("Testobjekt enthält Threads"));
    EXPECT_EQ(Find<QPushButton>(w, "PreparePro")->text(), QStringLiteral("Instrumentieren"));
    EXPECT_EQ(common::ReadCfgString("LANGUAGE", ""), "DEUTSCH");
    w.close();
}

TEST_F(MainWindowWidget, LogCopySaveAndAbort)
{
    ui::LogWindow log;
    log.show();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    log.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before")) << "an empty log copies nothing";
    // The empty string in the middle must survive as a line of its own. Each line, the last
    // included, ends with CR LF, so the three lines give one\r\n\r\nthree\r\n in the clipboard and
    // in the file, whatever the platform.
    for (const char* line : {"one", "", "three"})
        log.Add(QString::fromLatin1(line));
    log.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\r\n\r\nthree\r\n"));
    ASSERT_TRUE(log.SaveTo(QString::fromStdString(dir_.File("log.txt"))));
    EXPECT_EQ(ReadFile(dir_.File("log.txt")), "one\r\n\r\nthree\r\n");
    // Close stays disabled until Abort is clicked. Closing then clears both the abort request and
    // the lines, so the same window starts empty for the next run.
    EXPECT_FALSE(Find<QPushButton>(log, "CloseBut")->isEnabled());
    Find<QPushButton>(log, "AbortBut")->click();
    EXPECT_TRUE(log.AbortRequested());
    EXPECT_TRUE(Find<QPushButton>(log, "CloseBut")->isEnabled());
    Find<QPushButton>(log, "CloseBut")->click();
    EXPECT_FALSE(log.AbortRequested());
    EXPECT_EQ(log.LineCount(), 0);
}

// One test and not several, because each stage works on the files the one before it left:
// instrumented sources, then the built program, then its result file, then the cleaning.
TEST_F(MainWindowWidget, WholeCycleFromTheWindow)
{
    const std::string original = ReadFile(dir_.File("app/SampleWork.pas"));
    const std::string originalProgram = ReadFile(program_);
    // The copy is taken while the sources are still untouched, so that the command line later
    // starts from the same input as the window.
    fs::copy(dir_.File("app"), dir_.File("cli"), fs::copy_options::recursive);

    ui::MainWindow w(BinDir());
    w.StartUp(project::BuildIdeList(), 1, "");
    w.show();
    EXPECT_FALSE(Find<QPushButton>(w, "PreparePro")->isEnabled()) << "no project selected";
    EXPECT_TRUE(Find<QLabel>(w, "NoSelect")->isEnabled());
    w.ChooseProject(QString::fromStdString(program_));
    EXPECT_FALSE(Find<QLabel>(w, "NoSelect")->isEnabled());

    // Cancel at the backup question: nothing happens.
    AnswerBackup("CancelBut");
    Find<QPushButton>(w, "PreparePro")->click();
    EXPECT_FALSE(w.RunActive());
    EXPECT_FALSE(tempograf_test::Exists(dir_.File("app/proflst.asc")));

    AnswerBackup("YesBut");
    Find<QPushButton>(w, "PreparePro")->click();
    ASSERT_TRUE(WaitForRun(w));
    const ui::LogWindow& log = w.Log();
    // The lines are gathered from the log after the run, and the whole log is printed when an
    // expected line is missing. The expected texts include their leading and double spaces, since
    // contains() compares whole lines.
    QStringList lines;
    for (int i = 0; i < log.LineCount(); ++i)
        lines << log.Line(i);
    EXPECT_TRUE(lines.contains(QStringLiteral("   --- Sample.dpr"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("   --- SampleWork.pas")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" 3  methods instrumented !"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral("methods instrumented")));
    // The run leaves its method list, its settings, the runtime library and a unit beside the
    // project. The build and the program below work in that same directory.
    for (const char* f : {"proflst.asc", "profile.ini", "libchronolib.so", "Chronint.pas"})
        EXPECT_TRUE(tempograf_test::Exists(dir_.File(std::string("app/") + f))) << f;
    EXPECT_TRUE(w.Notice(ui::NoticeKind::IdeStart).isVisible()) << "a run without warnings ends with the hint";

    // The same files as the command line writes.
    int code = 0;
    // This is a separate process working on the untouched copy, so its stamps differ from those of
    // the window's run. They are masked before the two results are compared.
    const QString cli = Run(QString::fromStdString(BinDir() + "/profiler"),
                            {QStringLiteral("profile"), QString::fromStdString(dir_.File("cli/Sample.dpr"))},
                            dir_.File("cli"), &code);
    ASSERT_EQ(code, 0) << cli.toStdString();
    for (const char* f : {"Sample.dpr", "SampleWork.pas"}) {
        EXPECT_EQ(WithoutStamp(ReadFile(dir_.File(std::string("app/") + f))),
                  WithoutStamp(ReadFile(dir_.File(std::string("cli/") + f))))
            << f;
    }
    // Without this check the comparison above would also pass if neither side had changed
    // anything.
    EXPECT_NE(ReadFile(dir_.File("app/SampleWork.pas")), original);

    // Build and run outside, as the user does.
    const QString fpc = Run(QStringLiteral("fpc"),
                            {QStringLiteral("-Mdelphi"), QStringLiteral("-dPROFILE"),
                             QString::fromStdString("-Fu" + BinDir()), QStringLiteral("Sample.dpr")},
                            dir_.File("app"), &code);
    ASSERT_EQ(code, 0) << fpc.toStdString();
    Run(QString::fromStdString(dir_.File("app/Sample")), {}, dir_.File("app"), &code);
    ASSERT_EQ(code, 0);
    // The result file is named after the program. It is asserted because nothing can be viewed
    // without it.
    ASSERT_TRUE(tempograf_test::Exists(dir_.File("app/Sample.txt")));

    // Load and View hands the tab's choices to the viewer: fixed ms, a 10 µs threshold.
    std::vector<shell::ViewRequest> viewed;
    ui::MainWindow::SetResultViewer([&viewed](QWidget*, const shell::ViewRequest& r) {
        viewed.push_back(r);
        return std::string();
    });
    w.ShowTab(shell::MainTab::View);
    auto* view = Find<QPushButton>(w, "ViewIt");
    ASSERT_TRUE(view->isEnabled());
    // Choosing fixed units clears VTimeBut, its alternative. ResUnits1 arrives in the request as
    // mode 2 and RadioBut10us as the number 10.
    Find<QCheckBox>(w, "FTimeBut")->click();
    Find<QRadioButton>(w, "ResUnits1")->click();
    Find<QCheckBox>(w, "CheckExclude")->click();
    Find<QRadioButton>(w, "RadioBut10us")->click();
    EXPECT_FALSE(Find<QCheckBox>(w, "VTimeBut")->isChecked());
    view->click();
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_EQ(viewed[0].resultFile, dir_.File("app/Sample.txt"));
    EXPECT_EQ(viewed[0].timeUnitMode, 2);
    EXPECT_EQ(viewed[0].excludeBelowUs, 10);
    EXPECT_FALSE(viewed[0].cyclesMode);
    // An emulated clock below 60 MHz is refused before anything is loaded.
    Find<QCheckBox>(w, "EmuCheck")->click();
    // 59 lies just under the limit. The count of requests stays at 1, so the viewer was not called
    // a second time. value(0) gives an empty text if no message came, where at(0) would stop the
    // test.
    QTest::keyClicks(Find<QLineEdit>(w, "Speed"), QStringLiteral("59"));
    messages_.clear();
    view->click();
    EXPECT_EQ(viewed.size(), 1u);
    EXPECT_EQ(messages_.value(0), QStringLiteral("Wrong value for Speed"));
    // The emulation, threshold and unit choices are taken back here, so that the real viewer opens
    // without them.
    Find<QCheckBox>(w, "EmuCheck")->click();
    Find<QCheckBox>(w, "CheckExclude")->click();
    Find<QCheckBox>(w, "VTimeBut")->click();
    // From here on the same button opens the real viewer window.
    ui::MainWindow::SetResultViewer(nullptr);

    // The viewer window itself, placed where the registry says, with the run's methods.
    common::WriteRegString("VIEWLEFT", "40");
    common::WriteRegString("VIEWWIDTH", "900");
    view->click();
    viewer::ui::ViewerWindow* viewer = ui::OpenedViewer(&w);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->geometry().width(), 900);
    EXPECT_GE(viewer->Model().Run.MethodCount, 2);
    QStringList methods;
    // The methods are read through the model of the details page, so the check covers what the
    // grid is given to show and not only the loaded run.
    const QAbstractItemModel* details = viewer->Grid(viewer::kPageDetails)->model();
    for (int row = 0; row < details->rowCount(); ++row)
        methods << details->index(row, viewer::kColMethod).data().toString();
    EXPECT_TRUE(methods.contains(QStringLiteral("Work"))) << methods.join(',').toStdString();
    EXPECT_TRUE(methods.contains(QStringLiteral("Square")));
    EXPECT_EQ(w.StatusText(), QStringLiteral("Waiting"));
    // The new size differs from the 900 set above, so the values read at the end can only come
    // from this window and not from the earlier entry.
    viewer->resize(850, 500);

    // Clean: the sources as they were.
    w.ShowTab(shell::MainTab::Clean);
    Find<QCheckBox>(w, "DelSysBut")->click();
    Find<QPushButton>(w, "InVaccinate")->click();
    ASSERT_TRUE(WaitForRun(w));
    // Compared with the contents read before the first run, so a single leftover or lost character
    // fails the test.
    EXPECT_EQ(ReadFile(dir_.File("app/SampleWork.pas")), original);
    EXPECT_EQ(ReadFile(program_), originalProgram);
    EXPECT_FALSE(tempograf_test::Exists(dir_.File("app/libchronolib.so")));
    EXPECT_FALSE(tempograf_test::Exists(dir_.File("app/proflst.asc")));
    w.close();
    // By the time the main window has closed, the registry holds the viewer's last size, 850 by
    // 500, in place of the 900 written earlier. The project is kept by its name, without path or
    // extension.
    EXPECT_EQ(common::ReadRegInt("VIEWWIDTH", 0), 850);
    EXPECT_EQ(common::ReadRegInt("VIEWHEIGHT", 0), 500);
    EXPECT_EQ(common::ReadRegString("PROJECT", ""), "Sample");
    EXPECT_EQ(common::ReadRegInt("VERSION", 0), 3);
}

TEST_F(MainWindowWidget, ActivatingMethodsAfterARunAndFromTheButton)
{
    ui::MainWindow w(BinDir());
    w.StartUp(project::BuildIdeList(), 1, program_);
    w.show();
    auto* events = Find<QPushButton>(w, "Events");
    // This choice changes the caption of the Instrument button and makes a finished run open the
    // activation window.
    Find<QRadioButton>(w, "EventBut")->click();
    EXPECT_EQ(Find<QPushButton>(w, "PreparePro")->text(), QStringLiteral("Instrument and select activ. meth."));
    EXPECT_FALSE(events->isEnabled()) << "no proflst.asc yet";

    // A run with "By invoking selected methods" opens the window and hides this one.
    w.StartRun(instrumenter::RunMode::Profiling);
    ASSERT_TRUE(WaitForRun(w));
    // The window is kept and reused: this reference and the widget pointers below stay valid while
    // it is hidden and opened again later in the test.
    ui::ActivationWindow& act = w.Activation();
    ASSERT_TRUE(act.isVisible());
    EXPECT_FALSE(w.isVisible());
    auto* tree = Find<QTreeWidget>(act, "TreeViewA");
    auto* list = Find<QTableWidget>(act, "AuswahlGrid");
    auto* add = Find<QPushButton>(act, "AddBut");
    auto* del = Find<QPushButton>(act, "DeleteBut");
    auto* save = Find<QPushButton>(act, "SaveBut");
    ASSERT_TRUE(tree && list && add && del && save);
    // MatchFixedString compares the whole text without regard to case, and without the recursive
    // flag only top-level items are searched, so this finds units and not methods.
    const QList<QTreeWidgetItem*> units = tree->findItems(QStringLiteral("SampleWork"), Qt::MatchFixedString);
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units[0]->childCount(), 0) << "children are made when the unit opens";
    units[0]->setExpanded(true);
    ASSERT_EQ(units[0]->childCount(), 3); // Square, Work, TTally
    QTreeWidgetItem* klass = units[0]->child(2);
    EXPECT_EQ(klass->text(0), QStringLiteral("TTally"));
    tree->setCurrentItem(klass);
    EXPECT_FALSE(add->isEnabled()) << "a class is not a method";
    tree->setCurrentItem(klass->child(0));
    ASSERT_TRUE(add->isEnabled());
    add->click();
    // Column 0 holds the row mark, then come unit, class and method. The first added method
    // therefore reads SampleWork, TTally, Add.
    EXPECT_EQ(list->item(0, 1)->text() + "|" + list->item(0, 2)->text() + "|" + list->item(0, 3)->text(),
              QStringLiteral("SampleWork|TTally|Add"));
    EXPECT_FALSE(add->isEnabled()) << "listed once only";
    tree->setCurrentItem(units[0]->child(0));
    add->click(); // Square, outside any class
    EXPECT_EQ(list->item(1, 2)->text(), QStringLiteral("---"));

    // A row click marks it for Delete.
    const QRect cell = list->visualItemRect(list->item(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral(">>"));
    ASSERT_TRUE(del->isEnabled());
    del->click();
    // The cell still exists after the deletion but is empty. The first row, TTally.Add, is not
    // touched.
    EXPECT_EQ(list->item(1, 1)->text(), QString());

    // Closing unsaved asks; No keeps the window open.
    answer_ = ui::kNo;
    act.close();
    EXPECT_TRUE(act.isVisible());
    EXPECT_TRUE(messages_.contains(QStringLiteral("You did not save! Do you really want to close?")));
    save->click();
    EXPECT_FALSE(save->isEnabled());
    // Only TTally.Add is left in the list, and the file holds exactly one plus sign, so the
    // deleted Square left no mark. rfind with position 0 tests whether the text starts with the
    // header.
    const std::string listed = ReadFile(dir_.File("app/proflst.asc"));
    EXPECT_NE(listed.find(",SampleWork-TTally.Add;"), std::string::npos);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '+'), 1) << listed;
    EXPECT_EQ(listed.rfind("1,Chronint", 0), 0u) << "the header line stays first";
    // answer_ is still No, so a question here would keep the window open. That it closes shows
    // that nothing counts as unsaved after Save.
    act.close();
    EXPECT_FALSE(act.isVisible());
    EXPECT_TRUE(w.isVisible()) << "hiding the window shows the main window again";
    EXPECT_NE(common::ReadRegInt("ACTWIDTH", 0), 0);

    // The button opens it again on the saved list, in the current language.
    ASSERT_TRUE(events->isEnabled());
    // The language changes while the activation window is hidden; the next opening must show the
    // new texts and still load the saved method.
    w.SetLanguage("DEUTSCH");
    events->click();
    EXPECT_TRUE(act.isVisible());
    EXPECT_EQ(list->item(0, 3)->text(), QStringLiteral("Add"));
    EXPECT_EQ(add->text(), QStringLiteral("Hinzufügen"));
    EXPECT_EQ(list->horizontalHeaderItem(2)->text(), QStringLiteral("Klasse"));
    // Emptying the list is also an unsaved change, but closing may ask only one question. The
    // answer is now Yes, so the window closes, and the file must still equal the text saved
    // before.
    Find<QPushButton>(act, "DelAllBut")->click();
    messages_.clear();
    answer_ = ui::kYes;
    Find<QPushButton>(act, "CloseBut")->click();
    EXPECT_EQ(messages_.size(), 1) << "the empty list asks once";
    EXPECT_FALSE(act.isVisible());
    EXPECT_EQ(ReadFile(dir_.File("app/proflst.asc")), listed) << "closing does not save";
    w.close();
}

TEST_F(MainWindowWidget, ExcludedDirectoriesByClicks)
{
    fs::create_directories(dir_.File("app/lib/deep"));
    // app2 begins with the same characters as app but is a sibling of it, so it must still be
    // offered when the project directory itself is left out.
    fs::create_directories(dir_.File("app2"));
    ui::MainWindow w(BinDir());
    w.StartUp(project::BuildIdeList(), 1, program_);
    w.show();
    auto* field = Find<QLineEdit>(w, "ExPfad");
    ASSERT_TRUE(field && field->isEnabled());
    QTest::mouseClick(field, Qt::LeftButton);
    ui::ExclusionWindow& excl = w.Exclusions();
    ASSERT_TRUE(excl.isVisible());

    // The search path is the project directory only: give the window one to offer.
    excl.Open(dir_.File("app"), "", dir_.File("app") + ";" + dir_.File("app/lib") + ";" + dir_.File("app2"));
    auto* left = Find<QListWidget>(excl, "MaxExGrid");
    auto* right = Find<QListWidget>(excl, "ExGrid");
    ASSERT_EQ(left->count(), 2) << "the project directory is never offered";
    left->setCurrentRow(0);
    Find<QCheckBox>(excl, "InclSubCheck")->click();
    Find<QPushButton>(excl, "CopyBut")->click();
    ASSERT_EQ(right->count(), 1);
    EXPECT_EQ(right->item(0)->text().toStdString(), dir_.File("app/lib") + "/*");
    EXPECT_EQ(left->count(), 1);
    EXPECT_TRUE(Find<QPushButton>(excl, "DelAllBut")->isEnabled());

    // Save+Close asks whether to clean first; No stores the list at once.
    answer_ = ui::kNo;
    Find<QPushButton>(excl, "SaveBut")->click();
    EXPECT_FALSE(excl.isVisible());
    // The list must reach both the field in the main window and the EXCLUDE entry of the project's
    // settings.
    EXPECT_EQ(field->text().toStdString(), dir_.File("app/lib") + "/*");
    EXPECT_EQ(common::ReadProfileIniString("EXCLUDE", ""), dir_.File("app/lib") + "/*");

    // Deleting it again asks for reprofiling only.
    messages_.clear();
    // The window is opened on the list just saved, with that directory also in the search path.
    // Deleting the entry offers it on the left again.
    excl.Open(dir_.File("app"), field->text().toStdString(), dir_.File("app/lib"));
    right->setCurrentRow(0);
    Find<QPushButton>(excl, "DelBut")->click();
    EXPECT_EQ(right->count(), 0);
    EXPECT_EQ(left->count(), 1);
    Find<QPushButton>(excl, "SaveBut")->click();
    // The whole list is compared, so the question about cleaning, which came up when a directory
    // was added, must not appear here.
    EXPECT_EQ(messages_, QStringList{QStringLiteral("This action requires reprofiling !!!")});
    EXPECT_EQ(field->text(), QString());
    w.close();
}

TEST_F(MainWindowWidget, SpeedIndexAtStartUp)
{
    struct Case {
        std::string programDir; // where the speed-index tool is looked for
        bool ok;
    };
    // The tool writes to the registry store named in the environment.
    ::setenv("TEMPOGRAF_REGISTRY", dir_.File("registry.reg").c_str(), 1);
    // The order matters: the first round leaves a nonzero LOCALINDEX in the shared registry file,
    // and the second expects 0. A failed measurement must therefore clear the old value and not
    // just leave it.
    for (const Case& c : {Case{BinDir(), true}, Case{dir_.Path(), false}}) {
        messages_.clear();
        ui::MainWindow w(c.programDir);
        w.StartUp(project::BuildIdeList(), 1, program_);
        // The window is its parent and deletes it at the end of the round. It starts checked, so
        // that a failure can be seen by its being cleared.
        auto* emulate = new QCheckBox(&w); // the viewer's check box on the View results tab
        emulate->setObjectName("EmuCheck");
        emulate->setChecked(true);
        // wait() counts only signals that arrive after it starts. The result must therefore come
        // through the event loop, even when the tool is missing, and within 20 seconds.
        QSignalSpy measured(&w, &ui::MainWindow::speedIndexMeasured);
        w.MeasureSpeedIndex();
        ASSERT_TRUE(measured.wait(20000)) << c.programDir;
        EXPECT_EQ(measured.at(0).at(0).toBool(), c.ok) << c.programDir;
        EXPECT_EQ(common::ReadRegInt("LOCALINDEX", 0) != 0, c.ok);
        EXPECT_EQ(emulate->isChecked(), c.ok);
        EXPECT_EQ(messages_.contains(QStringLiteral("Problems with program Taktmess\nEmulation not possible")), !c.ok);
    }
    ::unsetenv("TEMPOGRAF_REGISTRY");
}

// Checks the number of pictures as well as their contents, since a window that was skipped would
// leave no bad picture to find.
TEST_F(MainWindowWidget, ScreenshotsOfEveryShellWindow)
{
    ui::Screenshots shots(QString::fromStdString(dir_.File("shots")), "ENGLISH", program_, BinDir());
    ui::ShellScreenshots(shots);
    EXPECT_EQ(shots.Failures(), 0);
    EXPECT_GE(shots.Written().size(), 17u);
    for (const QString& f : shots.Written())
        EXPECT_EQ(tempograf_test::PictureProblem(f.toStdString()), "");
}

// A Delphi XE2 project is a Windows program: its 32/64 choice picks the runtime DLLs the run
// copies, and a profiler without them says so before it touches the project.
class PlatformChoiceWidget : public MainWindowWidget {
protected:
    // The base SetUp runs first because the registry file, the sample project and the directory it
    // provides are extended here.
    void SetUp() override
    {
        MainWindowWidget::SetUp();
        // A Delphi XE2 installation: its registry root and the IDE link package in its bin folder.
        const project::IdeInfo* xe2 = project::FindIde(13);
        ASSERT_NE(xe2, nullptr);
        const std::string root = dir_.File("xe2");
        fs::create_directories(root + "/bin");
        dir_.Write("xe2/bin/Navlink16.bpl", "package");
        // The registry root depends on whether this IDE's key is kept for the machine or for the
        // user. The value goes into the same file that SetUp named, where BuildIdeList finds it.
        platform::RegistryStore(dir_.File("registry.reg"))
            .WriteValue(std::string(project::IdeKeyIsMachineWide(xe2->group) ? "HKEY_LOCAL_MACHINE\\"
                                                                             : "HKEY_CURRENT_USER\\") +
                            project::IdeRegistryKey(xe2->group, xe2->version),
                        "RootDir", root);
        // The project file names Win32; the output directory is the project directory.
        dir_.Write("app/Sample.dproj", tempograf_test::DprojText("Sample.dpr", "Win32"));
        // The order is used later: originals_[1] is SampleWork.pas.
        for (const char* f : {"Sample.dpr", "SampleWork.pas"})
            originals_.emplace_back(f, ReadFile(dir_.File(std::string("app/") + f)));
    }

    // The list is built from the registry written in SetUp and must hold that one IDE. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void StartXe2(ui::MainWindow& w)
    {
        const std::vector<project::IdeListEntry> ides = project::BuildIdeList();
        ASSERT_EQ(ides.size(), 1u);
        ASSERT_EQ(ides[0].number, 13);
        w.StartUp(ides, 13, program_);
        w.show();
        ASSERT_TRUE(w.State().PlatformShown());
        ASSERT_TRUE(Find<QWidget>(w, "Plat64")->isVisible());
        EXPECT_TRUE(Find<QRadioButton>(w, "Plat32")->isChecked()) << "the platform the .dproj names";
    }

    void ExpectSourcesAsBefore()
    {
        for (const auto& [name, text] : originals_)
            EXPECT_EQ(ReadFile(dir_.File("app/" + name)), text) << name;
    }

    static std::vector<std::string> RuntimeFiles()
    {
        return {"Chronolib.dll", "Eichlib.dll", "Steuerlib.dll", "tempograf-control.exe"};
    }

    std::vector<std::pair<std::string, std::string>> originals_;
};

TEST_F(PlatformChoiceWidget, Win64CopiesTheWin64RuntimeAndCleaningTakesItAway)
{
    // Both runtimes are needed, because the test first instruments for Win64 and then for Win32.
    for (const char* target : {"win64", "win32"}) {
        if (!tempograf_test::Exists(BinDir() + "/" + target + "/Chronolib.dll"))
            GTEST_SKIP() << "no " << target << " runtime in this build (MinGW-w64 not installed)";
    }
    ui::MainWindow w(BinDir());
    StartXe2(w);
    Find<QRadioButton>(w, "Plat64")->click();
    EXPECT_EQ(w.State().Project().platform, project::TargetPlatform::Win64);
    EXPECT_NE(Find<QLineEdit>(w, "AlleDefinitionen")->text().indexOf(QStringLiteral("WIN64")), -1)
        << Find<QLineEdit>(w, "AlleDefinitionen")->text().toStdString();

    AnswerBackup("YesBut");
    Find<QPushButton>(w, "PreparePro")->click();
    // WaitForRun also returns true when no run was started, so a refused run would look like a
    // finished one without this check. The recorded messages then give the reason.
    ASSERT_TRUE(w.RunActive()) << messages_.join('\n').toStdString();
    ASSERT_TRUE(WaitForRun(w));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
    for (const std::string& f : RuntimeFiles()) {
        ASSERT_TRUE(tempograf_test::Exists(dir_.File("app/" + f))) << f;
        // The win32 and win64 files have the same names, so only their contents tell which set was
        // copied.
        EXPECT_EQ(ReadFile(dir_.File("app/" + f)), ReadFile(BinDir() + "/win64/" + f)) << f << " of win64";
    }
    for (const char* so : {"libchronolib.so", "libeichlib.so", "libsteuerlib.so"})
        EXPECT_FALSE(tempograf_test::Exists(dir_.File(std::string("app/") + so))) << so;
    EXPECT_NE(ReadFile(dir_.File("app/SampleWork.pas")), originals_[1].second) << "instrumented";
    const QString window = QString::fromStdString(dir_.File("platform-64.png"));
    ASSERT_TRUE(w.grab().save(window));
    EXPECT_EQ(tempograf_test::PictureProblem(window.toStdString()), "");

    // Win32 chosen again: the next run brings the win32 DLLs instead.
    Find<QRadioButton>(w, "Plat32")->click();
    AnswerBackup("YesBut");
    Find<QPushButton>(w, "PreparePro")->click();
    ASSERT_TRUE(WaitForRun(w));
    EXPECT_EQ(ReadFile(dir_.File("app/Chronolib.dll")), ReadFile(BinDir() + "/win32/Chronolib.dll"));

    w.ShowTab(shell::MainTab::Clean);
    Find<QPushButton>(w, "InVaccinate")->click();
    ASSERT_TRUE(WaitForRun(w));
    // Two runs went over the sources before this cleaning, and it must still give back the first
    // contents.
    ExpectSourcesAsBefore();
    for (const std::string& f : RuntimeFiles())
        EXPECT_FALSE(tempograf_test::Exists(dir_.File("app/" + f))) << f;
    w.close();
}

TEST_F(PlatformChoiceWidget, MissingWindowsRuntimeIsNamedBeforeAnythingChanges)
{
    // A profiler directory without the Windows DLLs, as a build without MinGW-w64 has it.
    const std::string bare = dir_.File("bare");
    fs::create_directories(bare);
    for (const char* language : {"ENGLISH", "DEUTSCH"}) {
        common::SetLanguage(language);
        ui::MainWindow w(bare);
        StartXe2(w);
        Find<QRadioButton>(w, "Plat64")->click();
        // The real message box, looked at and closed.
        ui::SetMessageBoxHandler(nullptr);
        QString shown;
        const QString picture = QString::fromStdString(dir_.File(std::string("no-runtime-") + language + ".png"));
        // Fires in the modal box's own event loop. The text and the picture are taken before
        // accept() closes it. If another widget is active, shown stays empty and the comparison
        // below fails.
        QTimer::singleShot(0, [&shown, picture] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            box->grab().save(picture);
            box->accept();
        });
        AnswerBackup("CancelBut"); // reached only when the check fails: then the test must not hang
        Find<QPushButton>(w, "PreparePro")->click();
        EXPECT_FALSE(w.RunActive());
        // The path follows the choice made in the window: Plat64 leads to the win64 folder below
        // the profiler directory.
        const std::string missing = bare + "/win64/Chronolib.dll";
        if (std::string(language) == "ENGLISH")
            EXPECT_EQ(shown.toStdString(), "Windows runtime not built:\n" + missing +
                                               "\nTempograf needs a build with MinGW-w64 for Windows programs.");
        else
            EXPECT_EQ(shown.toStdString(), "Windows-Laufzeit nicht gebaut:\n" + missing +
                                               "\nFür Windows-Programme braucht Tempograf einen Build mit MinGW-w64.");
        EXPECT_EQ(tempograf_test::PictureProblem(picture.toStdString()), "");
        EXPECT_FALSE(w.Notice(ui::NoticeKind::Backup).isVisible()) << "refused before the backup question";
        // Post-mortem instrumentation copies the runtime too: refused the same way.
        ui::SetMessageBoxHandler([this](const QString& text, int) {
            messages_ << text;
            return ui::kOk;
        });
        messages_.clear();
        w.ShowTab(shell::MainTab::PostMortem);
        AnswerBackup("CancelBut");
        Find<QPushButton>(w, "PreparePomo")->click();
        EXPECT_FALSE(w.RunActive());
        // Exactly one message, equal to the text of the real box, so both kinds of instrumentation
        // refuse with the same wording in the current language.
        EXPECT_EQ(messages_, QStringList{shown});
        w.close();
    }
    common::SetLanguage("ENGLISH");
    ExpectSourcesAsBefore();
    // Four refused attempts, two in each language, must leave none of the files a run writes or
    // copies, whether for Windows or for Linux.
    for (const char* f : {"proflst.asc", "Chronint.pas", "Chronolib.dll", "libchronolib.so"})
        EXPECT_FALSE(tempograf_test::Exists(dir_.File(std::string("app/") + f))) << f;
}

} // namespace
