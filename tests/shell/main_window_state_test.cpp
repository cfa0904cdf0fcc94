// The main window's rules without a window: warnings, notices, captions, tabs and what clicks
// write to profile.ini, as tables of cases over a small project on disk.
#include "shell/state/main_window_state.h"

#include "common/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace shell;
using namespace common;

namespace {

// Each test starts one or more MainWindowState objects over a small project in a scratch
// directory, calls what the window's clicks would call, and checks the answers along with the
// values that reached profile.ini and the registry file. The paths to these stores are global, so
// SetUp redirects the registry and configuration files before any state exists, and TearDown
// resets them. Stored values outlive a state object, which is why several tests create another one
// to act as the next program start.
class MainWindowStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryPath(dir_.File("registry.reg"));
        SetCfgPath(dir_.File("profiler.cfi"));
        dir_.Write("Demo.dpr", "program Demo;\nbegin\nend.\n");
        program_ = dir_.File("Demo.dpr");
    }
    void TearDown() override
    {
        SetRegistryPath("");
        SetCfgPath("");
        // SetUp does not set this path. Starting with a project does, so it is reset too, or the
        // next test could read an ini file from a directory that is gone.
        SetProfileIniPath("");
    }
    std::string Ini(const char* key) const { return ReadProfileIniString(key, "<none>"); }
    // Looks a warning up by its control name. An unknown name fails the test instead of passing
    // for a warning that is off. ADD_FAILURE is used because it does not return, so it also works
    // in a function with a result.
    bool On(const MainWindowState& s, const char* control) const
    {
        for (const WarningLabel& w : s.Warnings()) {
            if (std::string(w.control) == control)
                return w.on;
        }
        ADD_FAILURE() << control;
        return false;
    }
    // The ide argument is the number paired with a name in this list, so 8 means Delphi 2006.
    // IdeChanged takes the position in the list instead, where 2 is Delphi XE2. Without a file the
    // state falls back on the project stored in the registry, if there is one.
    void Start(MainWindowState& s, int ide = 1, const std::string& file = "")
    {
        s.StartUp({{"Delphi 3.0", 1}, {"Delphi 2006", 8}, {"Delphi XE2", 13}}, ide, file);
    }

    tempograf_test::TempDir dir_;
    std::string program_;
};

TEST_F(MainWindowStateTest, NoProjectThenProjectWarningsAndLastProjectRestored)
{
    MainWindowState none;
    // The registry file is still empty, so there is no last project to restore. Only the missing
    // selection is reported then, not the missing project files.
    Start(none);
    EXPECT_FALSE(none.RunsEnabled());
    EXPECT_TRUE(On(none, "NoSelect"));
    EXPECT_FALSE(On(none, "NoDof1"));
    EXPECT_TRUE(none.AnyWarning());

    MainWindowState s;
    Start(s, 1, program_);
    EXPECT_TRUE(s.RunsEnabled());
    EXPECT_FALSE(On(s, "NoSelect"));
    EXPECT_TRUE(On(s, "NoDof1"));
    EXPECT_TRUE(On(s, "NoPro1"));
    EXPECT_FALSE(On(s, "NoExeDir"));
    EXPECT_EQ(Ini("TEST"), "TEST") << "reading a project marks its profile.ini";
    EXPECT_EQ(ReadRegString("PROJECT", ""), "Demo");

    MainWindowState restored;
    // No file is passed; the project comes from what the start before stored in the registry.
    Start(restored);
    EXPECT_EQ(restored.Project().projectFilePath, program_);

    // The stored project directory vanished: no project.
    WriteRegString("PATH", dir_.File("gone"));
    MainWindowState gone;
    Start(gone);
    EXPECT_FALSE(gone.HasProject());
}

TEST_F(MainWindowStateTest, ClicksWriteProfileIniAndShowNoticesOnlyWhenTurnedOn)
{
    MainWindowState s;
    Start(s, 8, program_);
    struct Case {
        Option option;
        bool on;
        OptionNotice notice;
        const char* key;
        const char* value;
    };
    // The rows run in order on one state and depend on each other. Deactivate and CallGraph
    // exclude each other, so turning one on is checked through the 0 written for the other.
    // LibraryPath goes on, off and on again to show that its notice returns with each switch to
    // on.
    const Case cases[] = {
        {Option::Threads, true, OptionNotice::None, "THREADS", "1"},
        {Option::Deactivate, true, OptionNotice::None, "CALLGRAPH", "0"},
        {Option::CallGraph, true, OptionNotice::None, "DEACTIVATE", "0"},
        {Option::LibraryPath, true, OptionNotice::Library, "LIBPATH", "1"},
        {Option::LibraryPath, false, OptionNotice::None, "LIBPATH", "0"},
        {Option::LibraryPath, true, OptionNotice::Library, "LIBPATH", "1"},
        {Option::SeveralPrograms, true, OptionNotice::MultipleProjects, "MULTIDLL", "1"},
        {Option::Packages, true, OptionNotice::Packages, "PACKAGES", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.OptionClicked(c.option, c.on), c.notice) << Spec(c.option).control;
        EXPECT_EQ(Ini(c.key), c.value) << Spec(c.option).control;
    }
    // Another IDE: Packages brings no notice (and Delphi 3 has no packages).
    s.IdeChanged(2);
    EXPECT_EQ(s.OptionClicked(Option::Packages, false), OptionNotice::None);
    EXPECT_EQ(s.OptionClicked(Option::Packages, true), OptionNotice::None);
    s.IdeChanged(0);
    // Packages was on until this change. Position 0 is Delphi 3.0, which disables the option and
    // also writes the 0 to profile.ini.
    EXPECT_FALSE(s.Enabled(Option::Packages));
    EXPECT_EQ(Ini("PACKAGES"), "0");

    // Restoring from profile.ini shows no notice afterwards for the restored state.
    MainWindowState again;
    Start(again, 1, program_);
    EXPECT_TRUE(again.Checked(Option::LibraryPath));
    EXPECT_TRUE(again.Checked(Option::SeveralPrograms));
    // The option was restored as on, so this click changes nothing. In the table above, switching
    // it from off to on did bring the notice.
    EXPECT_EQ(again.OptionClicked(Option::LibraryPath, true), OptionNotice::None);
}

TEST_F(MainWindowStateTest, CaptionsFollowActivationOnlineWindowAndTab)
{
    MainWindowState s;
    Start(s, 1, program_);
    EXPECT_EQ(s.InstrumentCaption(), "Instrument");
    EXPECT_EQ(s.ActivationCaption(1), "At program start and by online operation window");
    s.ActivationClicked(2);
    EXPECT_EQ(Ini("AUTOSTART"), "2");
    EXPECT_EQ(s.InstrumentCaption(), "Instrument and select activ. meth.");
    EXPECT_FALSE(s.EventsEnabled()) << "no proflst.asc yet";
    dir_.Write("proflst.asc", "");
    // No method of the state runs between the two checks, so the file is looked for at the moment
    // of asking. An empty one is enough.
    EXPECT_TRUE(s.EventsEnabled());
    s.OptionClicked(Option::NoOnlineWindow, true);
    // Without the online window the caption loses its second half, and keeping that window on top
    // makes no sense any more.
    EXPECT_EQ(s.ActivationCaption(1), "At program start");
    EXPECT_EQ(s.ActivationCaption(0), "By API-call");
    EXPECT_FALSE(s.Enabled(Option::OnTop));

    struct TabCase {
        MainTab tab;
        const char* label;
        const char* button;
        bool fields;
        bool warnings;
    };
    const TabCase tabs[] = {
        {MainTab::Clean, "Project:", "Select project", false, true},
        {MainTab::View, "Results:", "Select results", false, false},
        {MainTab::Info, "Results:", "Select results", false, false}, // keeps the kind before it
        {MainTab::PostMortem, "Project:", "Select project", true, true},
    };
    for (const TabCase& t : tabs) {
        // The tabs are visited in order on one state. Info has no kind of its own and shows the
        // results texts because View came before it; moving its row would change what is expected.
        s.TabChanged(t.tab);
        EXPECT_EQ(s.ProjectLabel(), t.label) << int(t.tab);
        EXPECT_EQ(s.SelectButtonCaption(), t.button) << int(t.tab);
        EXPECT_EQ(s.ProjectFieldsShown(), t.fields) << int(t.tab);
        // The project still has its warnings on the results tabs; they are just not reported
        // there, and they are back on PostMortem.
        EXPECT_EQ(s.AnyWarning(), t.warnings) << int(t.tab);
    }
    EXPECT_FALSE(s.ViewEnabled());
    dir_.Write("Demo.txt", "x");
    // The results of Demo.dpr are expected beside it as Demo.txt, and again the disk is asked at
    // the time of the call.
    EXPECT_TRUE(s.ViewEnabled());
}

TEST_F(MainWindowStateTest, CloseSavesPreferencesAndIdeStartNoticeCanBeSilenced)
{
    MainWindowState s;
    Start(s, 13, program_);
    s.OptionClicked(Option::Threads, true);
    instrumenter::RunReport clean;
    // The result tells whether to show the notice about starting the IDE. It is true after a
    // profiling run without errors, and false after cleaning, after a run with an error, or once
    // the notice was silenced.
    EXPECT_TRUE(s.RunFinished(instrumenter::RunMode::Profiling, clean));
    EXPECT_FALSE(s.RunFinished(instrumenter::RunMode::Cleaning, clean));
    instrumenter::RunReport warned;
    warned.errors = 1;
    EXPECT_FALSE(s.RunFinished(instrumenter::RunMode::Profiling, warned));
    EXPECT_TRUE(s.LastRunHadHeaderWarning());
    s.SilenceIdeStartNotice();
    // The same report gave true above, so the silencing alone makes the difference.
    EXPECT_FALSE(s.RunFinished(instrumenter::RunMode::Profiling, clean));
    ASSERT_TRUE(s.SaveOnClose(ClosePreferences{}));
    // The number stored here is not the 13 passed to Start, so the two must not be mixed up.
    EXPECT_EQ(ReadRegInt("VERSION", 0), 15);
    // The click wrote THREADS to profile.ini; closing keeps it in the registry as well.
    EXPECT_EQ(ReadRegInt("THREADS", 0), 1);
}

} // namespace

TEST_F(MainWindowStateTest, PlatformAndBuildConfigurationReadTheProjectAgain)
{
    // A Delphi XE2 project whose output and search path follow platform and configuration.
    dir_.Write("App.dpr", "program App;\nbegin\nend.\n");
    // One element per line, as Delphi writes it.
    dir_.Write("App.dproj",
               "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n"
               "<PropertyGroup>\n<MainSource>App.dpr</MainSource>\n<Base>True</Base>\n"
               "<Config Condition=\"'$(Config)'==''\">Release</Config>\n"
               "<Platform Condition=\"'$(Platform)'==''\">Win32</Platform>\n</PropertyGroup>\n"
               "<PropertyGroup Condition=\"'$(Config)'=='Base' or '$(Base)'!=''\">\n<Base>true</Base>\n</PropertyGroup>\n"
               "<PropertyGroup Condition=\"'$(Config)'=='Release' or '$(Cfg_1)'!=''\">\n<Cfg_1>true</Cfg_1>\n"
               "<CfgParent>Base</CfgParent>\n<Base>true</Base>\n</PropertyGroup>\n"
               "<PropertyGroup Condition=\"'$(Config)'=='Debug' or '$(Cfg_2)'!=''\">\n<Cfg_2>true</Cfg_2>\n"
               "<CfgParent>Base</CfgParent>\n<Base>true</Base>\n</PropertyGroup>\n"
               "<PropertyGroup Condition=\"'$(Config)'=='Profiling' or '$(Cfg_3)'!=''\">\n<Cfg_3>true</Cfg_3>\n"
               "<CfgParent>Base</CfgParent>\n<Base>true</Base>\n</PropertyGroup>\n"
               "<PropertyGroup Condition=\"'$(Base)'!=''\">\n<DCC_Define>PROFILE;$(DCC_Define)</DCC_Define>\n"
               "<DCC_UnitSearchPath>units\\$(Platform);$(DCC_UnitSearchPath)</DCC_UnitSearchPath>\n"
               "<DCC_ExeOutput>.\\$(Platform)\\$(Config)</DCC_ExeOutput>\n</PropertyGroup>\n"
               "</Project>\n");
    MainWindowState s;
    Start(s, 13, dir_.File("App.dpr"));
    const auto exe = [&](const char* sub) { return dir_.File(sub); };
    // The output directory .\$(Platform)\$(Config) is filled with the file's defaults, Win32 and
    // Release, and its backslashes become slashes.
    EXPECT_EQ(s.Project().exeDir, exe("Win32/Release")) << "the configuration the file names";

    // The result says whether to warn about moved directories. Nothing is instrumented yet, so it
    // is false.
    EXPECT_FALSE(s.BuildConfigChanged(project::BuildConfig::Debug, ""));
    EXPECT_EQ(s.Project().exeDir, exe("Win32/Debug"));
    s.PlatformChanged(project::TargetPlatform::Win64);
    EXPECT_EQ(s.Project().exeDir, exe("Win64/Debug")) << "the chosen configuration, not the file's";
    // The search path entry units\$(Platform) must follow the platform as well, not just the
    // output directory.
    EXPECT_NE(s.Project().projectSearchPath.find("units/Win64"), std::string::npos) << s.Project().projectSearchPath;
    s.PlatformChanged(project::TargetPlatform::Win32);

    // User without a name reads nothing; a known and an unknown name.
    EXPECT_FALSE(s.BuildConfigChanged(project::BuildConfig::User, ""));
    // The project read before stays in place, here the one for Debug.
    EXPECT_EQ(s.Project().exeDir, exe("Win32/Debug"));
    s.BuildConfigChanged(project::BuildConfig::User, "Profiling");
    EXPECT_EQ(s.Project().exeDir, exe("Win32/Profiling"));
    EXPECT_FALSE(s.Project().warnings.unknownUserConfig);
    s.BuildConfigChanged(project::BuildConfig::User, "Nope");
    EXPECT_TRUE(On(s, "UnknownLab"));

    // Once instrumented, moving its directories warns, once per program run.
    s.BuildConfigChanged(project::BuildConfig::Debug, "");
    std::filesystem::create_directories(exe("Win32/Debug"));
    // A proflst.asc in the output directory is what makes the project count as instrumented. The
    // directory is that of Debug, the configuration in force, so leaving it for Release warns.
    dir_.Write("Win32/Debug/proflst.asc", "2,App-Run;/a;1\r\n");
    EXPECT_TRUE(s.BuildConfigChanged(project::BuildConfig::Release, ""));
    EXPECT_FALSE(s.BuildConfigChanged(project::BuildConfig::Debug, ""));
    // This is the same move from Debug to Release that warned two calls earlier; the second time
    // it stays silent.
    EXPECT_FALSE(s.BuildConfigChanged(project::BuildConfig::Release, ""));

    // The configuration stored on close comes back at the next start, over the file's.
    s.BuildConfigChanged(project::BuildConfig::Debug, "");
    s.SaveOnClose({});
    // Debug is stored as 0, so the default of -1 is needed to tell it from a missing value.
    EXPECT_EQ(ReadRegInt("BCONFIG", -1), 0);
    MainWindowState next;
    Start(next, 13, dir_.File("App.dpr"));
    EXPECT_EQ(next.Project().config, project::BuildConfig::Debug);
    // The file itself names Release, so Debug can only come from the registry.
    EXPECT_EQ(next.Project().exeDir, exe("Win32/Debug"));
    // A window that offered no configuration (Delphi 3) leaves the stored one alone.
    MainWindowState old;
    Start(old, 1, dir_.File("App.dpr"));
    old.SaveOnClose({});
    EXPECT_EQ(ReadRegInt("BCONFIG", -1), 0);
}

TEST_F(MainWindowStateTest, LazarusProjectAndFreePascalProgramLookLikeThemselves)
{
    dir_.Write("laz/gui.lpr", "program gui;\nbegin\nend.\n");
    dir_.Write("laz/gui.lpi",
               "<CONFIG><ProjectOptions><BuildModes><Item Name=\"Default\" Default=\"True\"/>"
               "<Item Name=\"Debug\"><CompilerOptions><Other><CustomOptions Value=\"-dDEBUGLOG\"/></Other>"
               "</CompilerOptions></Item><Item Name=\"Release\"/></BuildModes>"
               "<RequiredPackages><Item><PackageName Value=\"LCL\"/></Item></RequiredPackages></ProjectOptions>"
               "<CompilerOptions><Target><Filename Value=\"gui\"/></Target></CompilerOptions></CONFIG>");
    // The .lpi marks Default as the default mode, while the session file names Release as the
    // active one; the session file wins.
    dir_.Write("laz/gui.lps", "<CONFIG><ProjectSession><BuildModes Active=\"Release\"/></ProjectSession></CONFIG>");
    WriteRegString("RTLIB", "1"); // FMX from a Delphi XE2 session
    MainWindowState s;
    Start(s, 13, dir_.File("laz/gui.lpr"));
    ASSERT_TRUE(s.FreePascal());
    ASSERT_EQ(s.IdeBoxTexts().size(), 1u);
    // rfind with position 0 finds the text at the very start or not at all, so this checks the
    // beginning and leaves the rest of the entry open.
    EXPECT_EQ(s.IdeBoxTexts()[0].rfind("Lazarus", 0), 0u) << s.IdeBoxTexts()[0];
    EXPECT_FALSE(s.IdeBoxEnabled());
    EXPECT_FALSE(s.PlatformShown()) << "no Windows platform for it";
    EXPECT_EQ(s.FirstLibraryName(), "LCL");
    EXPECT_EQ(s.SecondLibraryName(), "- - -");
    EXPECT_FALSE(s.SecondLibraryEnabled());
    EXPECT_EQ(s.Options().library, ClassLibrary::Vcl) << "LCL programs use the first interface unit";
    EXPECT_TRUE(s.BuildConfigEnabled());
    EXPECT_EQ(s.BuildModes(), (std::vector<std::string>{"Default", "Debug", "Release"}));
    EXPECT_EQ(s.Project().buildMode, "Release") << "the active one";
    // Blanks at both ends let the search below match whole symbols, the first and last included;
    // FPC alone would also be found inside FPC_OBJFPC.
    const std::string symbols = " " + s.Project().definedSymbols + " ";
    for (const char* sym : {" LCL ", " FPC ", " UNIX ", " LINUX ", " FPC_OBJFPC "})
        EXPECT_NE(symbols.find(sym), std::string::npos) << sym << symbols;
    EXPECT_EQ(symbols.find("WIN32"), std::string::npos) << symbols;
    // Warnings about Delphi's project files must stay off for a Lazarus project.
    for (const char* w : {"NoDof1", "NoPro1", "NoPro3", "UnknownLab", "NoSelect"})
        EXPECT_FALSE(On(s, w)) << w;

    // Read again (the window activated): the same mode, still no warning.
    s.Reread();
    EXPECT_EQ(s.Project().buildMode, "Release");
    EXPECT_FALSE(On(s, "UnknownLab"));
    struct Case {
        const char* chosen;
        const char* read;
        bool unknown;
    };
    // Debug and Default are modes of the project and are taken. Nightly is unknown, so the active
    // mode Release is read instead and the warning goes on.
    for (const Case& c :
         {Case{"Debug", "Debug", false}, Case{"Default", "Default", false}, Case{"Nightly", "Release", true}}) {
        s.BuildModeChosen(c.chosen);
        EXPECT_EQ(s.Project().buildMode, c.read) << c.chosen;
        EXPECT_EQ(On(s, "UnknownLab"), c.unknown) << c.chosen;
        // Reading the project again must not fall back from the chosen mode to the one in the
        // session file.
        s.Reread();
        EXPECT_EQ(s.Project().buildMode, c.read) << c.chosen;
    }
    s.BuildModeChosen("Debug");
    // The symbol comes from -dDEBUGLOG in the custom options of the Debug mode, so the mode's own
    // options are read, not just its name.
    EXPECT_NE(s.Project().definedSymbols.find("DEBUGLOG"), std::string::npos);

    // A program without project file: Free Pascal, its run-time library, nothing to configure.
    dir_.Write("plain/tool.pas", "program tool;\nbegin\nend.\n");
    MainWindowState p;
    // Start names Delphi 3.0 as the IDE, but the program has no project file beside it and is
    // treated as Free Pascal.
    Start(p, 1, dir_.File("plain/tool.pas"));
    EXPECT_EQ(p.IdeBoxTexts(), std::vector<std::string>{"Free Pascal"});
    EXPECT_EQ(p.FirstLibraryName(), "RTL");
    EXPECT_FALSE(p.BuildConfigEnabled());
    EXPECT_FALSE(p.AnyWarning());

    // A Delphi project keeps the IDE list and Delphi's texts.
    MainWindowState d;
    Start(d, 8, program_);
    EXPECT_FALSE(d.FreePascal());
    // The three entries are the ones the Start helper passes in.
    EXPECT_EQ(d.IdeBoxTexts().size(), 3u);
    EXPECT_EQ(d.FirstLibraryName(), "VCL");
    EXPECT_TRUE(On(d, "NoDof1"));
}
