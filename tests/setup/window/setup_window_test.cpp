// The setup window offscreen: its boxes follow the page state, texts switch language, "Start"
// with a Delphi offered but none checked only reports in the status line, without any IDE it
// installs the program, and a running profiler gets the start note before anything is written.
#include "ui/setup_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "installer/create_log.h"
#include "platform/named_mutex.h"
#include "platform/registry_store.h"
#include "common/language.h"
#include "support/test_support.h"

using tempograf_test::TempDir;

namespace {

// The tests drive a real setup window with mouse clicks and find its controls by object name. Each
// one makes a scratch directory, lets Scratch point the environment into it, fills a page state
// from the registry store there and constructs the window from that state. Results are read from
// the status line and from the files left on disk. Environment and language belong to the whole
// process, so Scratch has to run before the state and the window are made, and a test that
// switches language goes back to English at its end.
int argc = 1;
// QApplication keeps using argc and argv for as long as it lives, so they have static storage
// instead of sitting on a function's stack.
char arg0[] = "setup_window_test";
char* argv[] = {arg0, nullptr};

void UseApplication()
{
    // The function-local static runs the constructor on the first call and skips it later, because
    // Qt allows one application object per process. It has to exist before the first widget.
    static QApplication* app = new QApplication(argc, argv); // one for all tests, never destroyed
    (void)app;
}

// Whatever the window writes stays in the scratch directory; Lazarus is in PATH only when the
// test puts it into t/lazbin.
void Scratch(const TempDir& t)
{
    UseApplication();
    ::setenv("TEMPOGRAF_REGISTRY", t.File("registry.reg").c_str(), 1);
    ::setenv("XDG_DATA_HOME", t.File("share").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", t.Path().c_str(), 1);
    ::setenv("HOME", t.File("home").c_str(), 1);
    ::setenv("PATH", t.File("lazbin").c_str(), 1);
    common::SetLanguageDirectory(tempograf_test::BinDir());
    // Setting English here makes the text comparisons independent of the test that ran before,
    // even if that one stopped early in German.
    common::SetLanguage("ENGLISH");
    // These two files are the package to install: the tests hand setup/ to Init, and later compare
    // inst/profiler with this text.
    t.Write("setup/profiler", "the profiler");
    t.Write("setup/setup", "the setup program");
}

setup::SetupPageState StateWithDelphi7(const TempDir& t)
{
    platform::RegistryStore store(t.File("registry.reg"));
    // The file's content is irrelevant; writing it creates d7/Bin, so the root directory
    // registered next exists on disk.
    t.Write("d7/Bin/x", "");
    store.WriteValue("HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0", "RootDir", t.File("d7"));
    setup::SetupPageState s;
    s.Init(store, t.File("setup") + "/", t.File("no-lazarus"));
    // The target goes into the scratch directory, where a test can tell from a missing inst that
    // nothing was installed.
    s.installPath = t.File("inst");
    return s;
}

} // namespace

TEST(SetupWindow, BoxesTextsAndStartWithoutSelection)
{
    TempDir t;
    Scratch(t);
    setup_ui::SetupWindow w(StateWithDelphi7(t));
    w.show();

    auto* d7 = w.findChild<QCheckBox*>("D7But");
    auto* d2005 = w.findChild<QCheckBox*>("D9But");
    // findChild returns null for an unknown object name; the assertion ends the test before such a
    // pointer is used.
    ASSERT_TRUE(d7 && d2005);
    // Delphi 7 is the one version in the registry file, so its box can be used and the other one
    // is greyed.
    EXPECT_TRUE(d7->isEnabled());
    EXPECT_FALSE(d2005->isEnabled());

    // The examples box switches the example directory's controls.
    auto* examples = w.findChild<QCheckBox*>("ExampBox");
    auto* exaPath = w.findChild<QLineEdit*>("ExaPath");
    ASSERT_TRUE(examples && exaPath);
    // A check box takes clicks on its indicator and text, while mouseClick aims at the widget's
    // centre by default, which may lie right of the text. Four pixels from the left edge hits the
    // indicator. The box starts checked, so one click clears it.
    QTest::mouseClick(examples, Qt::LeftButton, {}, QPoint(4, examples->height() / 2));
    EXPECT_FALSE(examples->isChecked());
    EXPECT_FALSE(exaPath->isEnabled());

    // A Delphi offered, nothing selected (no Lazarus either): only the status line answers.
    auto* start = w.findChild<QPushButton*>("StartBut");
    auto* status = w.findChild<QLineEdit*>("EditGoingOn");
    ASSERT_TRUE(start && status);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(status->text().toStdString(), " You did not select a Delphi version !");
    // A missing target directory shows that the click ended before any copying.
    EXPECT_FALSE(tempograf_test::Exists(t.File("inst")));

    common::SetLanguage("DEUTSCH");
    // The window already exists, so its texts are set again after the language switch. "Start"
    // reads the same in both languages; the uninstall button and the tab show the change.
    w.ApplyTexts();
    EXPECT_EQ(start->text().toStdString(), "Start");
    EXPECT_EQ(w.findChild<QPushButton*>("UnInstBut")->text().toStdString(), "Deinstallieren");
    EXPECT_EQ(w.Pages()->tabText(0).toStdString(), "      Tempograf installieren      ");
    EXPECT_FALSE(w.findChild<QPushButton*>("UnInstBut")->isEnabled()); // no CREATE.LOG beside setup
    common::SetLanguage("ENGLISH");
}

TEST(SetupWindow, WithoutAnyIdeInstallsTheProgramAndSaysSoInTheCommentsLine)
{
    TempDir t;
    Scratch(t);
    platform::RegistryStore store(t.File("registry.reg"));
    setup::SetupPageState s;
    // Nothing was written to the registry file and lazbin was never created, so Init finds neither
    // a Delphi nor a Lazarus.
    s.Init(store, t.File("setup") + "/", "");
    s.installPath = t.File("inst");
    // Scratch provides no example files, so the examples step is switched off.
    s.examples = false;
    setup_ui::SetupWindow w(s);
    w.show();
    EXPECT_EQ(w.windowTitle().toStdString(), "Tempograf Setup V34.1");
    EXPECT_FALSE(w.findChild<QCheckBox*>("LazarusBox")->isEnabled());
    EXPECT_EQ(w.findChild<QCheckBox*>("StartBox")->text().toStdString(), "Enter Tempograf into the applications menu");
    auto* status = w.findChild<QLineEdit*>("EditGoingOn");
    EXPECT_EQ(status->text().toStdString(), " No Delphi or Lazarus found: the IDE steps are skipped");

    // mouseClick delivers the events before it returns, so the installation is over when the next
    // line reads the status.
    QTest::mouseClick(w.findChild<QPushButton*>("StartBut"), Qt::LeftButton);
    EXPECT_EQ(status->text().toStdString(), " Installation finished ");
    EXPECT_EQ(t.Read("inst/profiler"), "the profiler");
    // The menu entry lands below XDG_DATA_HOME, which Scratch set to the share directory.
    EXPECT_TRUE(tempograf_test::Exists(t.File("share/applications/tempograf-profiler.desktop")));
    EXPECT_FALSE(tempograf_test::Exists(t.File("home/.lazarus")));

    common::SetLanguage("DEUTSCH");
    w.ApplyTexts();
    EXPECT_EQ(w.findChild<QCheckBox*>("StartBox")->text().toStdString(), "Tempograf ins Anwendungsmenü eintragen");
    common::SetLanguage("ENGLISH");
}

TEST(SetupWindow, LazarusNeverStartedIsOfferedAndItsConfigurationMade)
{
    TempDir t;
    Scratch(t);
    // PATH consists of lazbin alone, so this stub is the Lazarus that gets found. A freshly
    // written file lacks the execute permission, hence the chmod.
    t.Write("lazbin/lazarus-ide", "#!/bin/sh\n");
    ::chmod(t.File("lazbin/lazarus-ide").c_str(), 0755);
    platform::RegistryStore store(t.File("registry.reg"));
    setup::SetupPageState s;
    s.Init(store, t.File("setup") + "/", "");
    s.installPath = t.File("inst");
    s.examples = false;
    setup_ui::SetupWindow w(s);
    w.show();
    auto* lazarus = w.findChild<QCheckBox*>("LazarusBox");
    EXPECT_TRUE(lazarus->isEnabled());
    EXPECT_TRUE(lazarus->isChecked());
    // With an IDE found the line stays empty, unlike the note about skipped steps in the test
    // before.
    EXPECT_EQ(w.findChild<QLineEdit*>("EditGoingOn")->text().toStdString(), "");

    QTest::mouseClick(w.findChild<QPushButton*>("StartBut"), Qt::LeftButton);
    // The home directory had no .lazarus, so the installation has to create the options file
    // itself and name the installed profiler in it.
    EXPECT_NE(t.Read("home/.lazarus/environmentoptions.xml").find("<Filename Value=\"" + t.File("inst/profiler") + "\"/>"),
              std::string::npos);
}

TEST(SetupWindow, RunningProfilerGetsTheStartNoteBeforeAnythingIsWritten)
{
    TempDir t;
    Scratch(t);
    platform::NamedMutex profiler; // as the running profiler holds it
    // The mutex is held until the test ends, so the profiler counts as running during both clicks.
    ASSERT_TRUE(profiler.TryAcquire("Tempograf"));
    platform::RegistryStore store(t.File("registry.reg"));
    setup::SetupPageState s;
    s.Init(store, t.File("setup") + "/", "");
    s.installPath = t.File("inst");
    s.examples = false;
    setup_ui::SetupWindow w(s);
    std::vector<std::string> notes;
    bool answer = false;
    // The handler answers in place of a user. It captures answer by reference, so changing the
    // variable later changes the reply to the second click. The note's third line is recorded, and
    // at() throws if the note is shorter.
    w.SetStartNoteHandler([&](const setup::FormText& note) {
        notes.push_back(note.lines.at(2));
        return answer;
    });
    w.show();
    auto* start = w.findChild<QPushButton*>("StartBut");
    auto* status = w.findChild<QLineEdit*>("EditGoingOn");

    QTest::mouseClick(start, Qt::LeftButton); // Cancel
    ASSERT_EQ(notes, std::vector<std::string>{"Tempograf have to be ended !"});
    EXPECT_EQ(status->text().toStdString(), "Installation aborted");
    EXPECT_FALSE(tempograf_test::Exists(t.File("inst")));

    answer = true; // Okay: asked again, and then not any more
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(status->text().toStdString(), " Installation finished ");
    EXPECT_EQ(t.Read("inst/profiler"), "the profiler");
    // The mutex is still held, yet AskStartNote returns true without calling the handler, because
    // Okay was already given; the count stays at 2.
    EXPECT_TRUE(w.AskStartNote());
    EXPECT_EQ(notes.size(), 2u);
}

// The first steps and the install page's steps as a Linux user meets them: the demo is a console
// program built with fpc, started from a terminal; no Delphi menu, no 'Sort' button.
TEST(SetupWindow, FirstStepsAndInstallStepsAreTheLinuxOnes)
{
    TempDir t;
    Scratch(t);
    setup_ui::SetupWindow w(StateWithDelphi7(t));
    w.show();
    struct Case {
        const char* language;
        std::vector<const char*> wanted;
    };
    const Case cases[] = {
        {"ENGLISH",
         {"1. Build this console program once with fpc: fpc -Mdelphi ProfileMe.dpr",
          "6. Start the test app in a terminal: ./ProfileMe bubble 2000", "      ./ProfileMe bubble 2000 --fast",
          "- Copy the navigation interface into the Bin directory of each Delphi checked",
          "- Enter Tempograf into the Tools menus of Delphi and Lazarus"}},
        {"DEUTSCH",
         {"1. Übersetzen Sie dieses Konsolenprogramm einmal mit fpc: fpc -Mdelphi ProfileMe.dpr",
          "7. Die Testanwendung endet, wenn die Zahlen sortiert sind.",
          "- Tempograf ins Tools-Menü von Delphi und ins Werkzeug-Menü von Lazarus eintragen"}},
    };
    for (const Case& c : cases) {
        common::SetLanguage(c.language);
        w.ApplyTexts();
        // The call returns while the form is open, so its labels can be read before close().
        QDialog* steps = w.ShowForm(setup::FirstStepsForm(), false);
        QString shown;
        // Labels of the form and of the window go into one text, since a wanted line may stand in
        // either. The line break after each label keeps a match from running across two of them.
        for (QLabel* l : steps->findChildren<QLabel*>())
            shown += l->text() + "\n";
        for (QLabel* l : w.findChildren<QLabel*>())
            shown += l->text() + "\n";
        steps->close();
        for (const char* line : c.wanted)
            EXPECT_TRUE(shown.contains(QString::fromUtf8(line))) << c.language << ": " << line;
        // These phrases belong to the Delphi steps and must be absent in both languages.
        for (const char* gone : {"Delphi tool menu", "'Sort'", "Delphi options file", "Delphi Bin directory"})
            EXPECT_FALSE(shown.contains(QString::fromUtf8(gone))) << c.language << ": " << gone;
    }
    common::SetLanguage("ENGLISH");
}
