// ReadProjectOptions over real option files of each kind: symbols, switches, search path, output
// directory, configurations, platforms, bad files and the warnings the main window shows.
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "project/directory_change.h"
#include "project/project_options.h"
#include "project_test_support.h"

using namespace project;
using project_test::CopyFixture;
using project_test::RegistrySandbox;
using project_test::TempDir;
using project_test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Googletest builds a new fixture object for each test, so project files and registry values
// written by one test do not reach the next.
class ProjectOptionsTest : public ::testing::Test {
protected:
    // <tmp>/work/app holds the project, <tmp>/work/common a sibling directory.
    std::string App(const std::string& fixture)
    {
        // Returns the path of the copy, so tests may overwrite its option file without touching
        // the fixture.
        const std::string app = CopyFixture(fixture, tmp_ / "work/app");
        fs::create_directories(tmp_ / "work/common");
        return app;
    }
    // An empty config or platform leaves the choice to the project file; user matters together
    // with BuildConfig::User. The project is always App.dpr in the given directory, which need not
    // be the one from App().
    ProjectOptions Read(const std::string& app, int ide, std::optional<BuildConfig> config = {},
                        const std::string& user = "", std::optional<TargetPlatform> platform = {})
    {
        ProjectOptionsInput in;
        in.projectPath = app + "/App.dpr";
        in.ideNumber = ide;
        in.config = config;
        in.userConfig = user;
        in.platform = platform;
        return ReadProjectOptions(in);
    }
    // The parent of the project directory, where entries such as "..\common" end up.
    std::string Work() const { return tmp_ / "work"; }

    RegistrySandbox registry_;
    TempDir tmp_;
};

// Collects the letters whose switch has the given state: 1 is on, 0 is off, and 2 is the state
// expected of E, F, K and N whatever the option file says. State 1 of the defaults, for example,
// gives "ACDHIJOPVX".
std::string SwitchLetters(const ProjectOptions& o, std::uint8_t state)
{
    std::string s;
    // The range ends at Y, so Z is never asked for.
    for (char c = 'A'; c <= 'Y'; ++c) {
        if (o.Switch(c) == state)
            s += c;
    }
    return s;
}

TEST_F(ProjectOptionsTest, DofGivesSymbolsSwitchesAndDirectories)
{
    const std::string app = App("dof");
    // Needed for the check further down that there are no warnings: an output directory that does
    // not exist gives one.
    fs::create_directories(app + "/bin");
    const ProjectOptions o = Read(app, 5);
    EXPECT_TRUE(o.hasOptionFile);
    EXPECT_EQ(o.optionFilePath, app + "/App.dof");
    EXPECT_EQ(o.projectDir, app);
    EXPECT_EQ(o.projectName, "App");
    // The project's own symbols come first, then those of platform and compiler version. Each is
    // followed by a blank, the last one too, and comparisons of the whole text depend on that.
    EXPECT_EQ(o.definedSymbols, "PROFILE LOGGING CPU386 WIN32 MSWINDOWS VER150 ConditionalExpressions ");
    // N=1 and K=1 in the file are never evaluated.
    EXPECT_EQ(o.activeSwitches, "A+ C+ D+ G+ H+ I+ L+ P+ Q+ R+ V+ X+ Y+ ");
    EXPECT_EQ(SwitchLetters(o, 2), "EFKN");
    // ..\common, units and the IDE's own directories removed.
    EXPECT_EQ(o.projectSearchPath, app + ";" + Work() + "/common;" + app + "/units");
    EXPECT_EQ(o.outputDir, app + "/bin");
    EXPECT_EQ(o.exeDir, app + "/bin");
    EXPECT_EQ(o.profileIniPath, app + "/bin/profile.ini");
    EXPECT_EQ(o.resultFilePath, app + "/bin/App.txt");
    EXPECT_EQ(o.swoFilePath, app + "/bin/App.swo");
    EXPECT_TRUE(WarningTexts(o).empty());
    EXPECT_TRUE(o.logLines.empty());
    // Hands the options over to the settings that the common functions read. OutputDir comes back
    // as the raw "bin" of the file, not as the resolved path in o.outputDir.
    ApplyToSettings(o);
    EXPECT_EQ(common::ReadProjString("Directories", "OutputDir", ""), "bin");
}

// The test is for the text PROFILE anywhere in the symbols, in any case: "profiler" contains it
// and gives no warning, while "PROF" is too short and does.
TEST_F(ProjectOptionsTest, ProfileSymbolIsFoundAsTextInTheSymbols)
{
    const struct {
        const char* conditionals;
        bool warning;
    } cases[] = {{"PROFILE", false}, {"profiler;X", false}, {"DEBUG;PROF", true}, {"", true}};
    const std::string app = App("dof");
    for (const auto& c : cases) {
        // The A entry is needed for the .dof to count as an option file; without it the defaults
        // would apply and the symbols would not be read.
        WriteFile(app + "/App.dof",
                  std::string("[Compiler]\r\nA=8\r\n[Directories]\r\nConditionals=") + c.conditionals + "\r\n");
        EXPECT_EQ(Read(app, 5).warnings.noProfileSymbol, c.warning) << c.conditionals;
    }
}

// Relies on a file system that tells case apart. BIN becomes Bin, UNITS becomes units and
// ..\Common becomes common, as they are on disk. Missing has no counterpart there and keeps its
// spelling, as does the entry with the unresolved macro.
TEST_F(ProjectOptionsTest, DirectoriesWrittenInAnotherCaseTakeTheCaseOnDisk)
{
    const std::string app = App("dof");
    fs::create_directories(app + "/Bin");
    WriteFile(app + "/App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=BIN\r\n"
                                "SearchPath=UNITS;..\\Common;..\\Missing;$(BDS)\\Source\r\n");
    fs::create_directories(app + "/units");
    const ProjectOptions o = Read(app, 5);
    // An entry that does not exist stays in the search path, and $(BDS) stays unexpanded with only
    // its separator turned.
    EXPECT_EQ(o.projectSearchPath, app + ";" + app + "/units;" + Work() + "/common;" + Work() + "/Missing;$(BDS)/Source");
    EXPECT_EQ(o.exeDir, app + "/Bin");
    EXPECT_FALSE(o.warnings.noExeDir);
}

// Directories of one character are relative like any other: taken from the project directory,
// not from the directory the profiler was started in.
TEST_F(ProjectOptionsTest, OneCharacterDirectoriesAreTakenFromTheProjectDirectory)
{
    const std::string app = App("dof");
    fs::create_directories(app + "/A");
    fs::create_directories(app + "/b");
    WriteFile(app + "/App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=b\r\nSearchPath=A\r\n");
    const fs::path before = fs::current_path();
    // From the root, a name resolved against the current directory would give /A or /b instead of
    // the project's. The old directory is set again before the checks, as the current directory
    // belongs to the whole process and later tests would inherit it.
    fs::current_path("/");
    const ProjectOptions o = Read(app, 5);
    fs::current_path(before);
    EXPECT_EQ(o.projectSearchPath, app + ";" + app + "/A");
    EXPECT_EQ(o.exeDir, app + "/b");
    EXPECT_FALSE(o.warnings.noExeDir);
}

// For IDE numbers 1 to 3 the value 1 means on. From 4 on the value counts bytes, so 1 is no
// alignment and reads as off, while 2 and 8 read as on. The value 8 is on for the old numbers too.
TEST_F(ProjectOptionsTest, AlignmentIsABooleanUpToDelphi5AndAByteCountAfter)
{
    const struct {
        int ide;
        const char* a;
        bool on;
    } cases[] = {
        {1, "1", true}, {3, "1", true}, {4, "1", false}, {5, "1", false}, {1, "8", true},
        {4, "8", true}, {5, "8", true}, {5, "2", true},  {5, "0", false},
    };
    const std::string app = App("dof");
    for (const auto& c : cases) {
        WriteFile(app + "/App.dof", std::string("[Compiler]\r\nA=") + c.a + "\r\nC=0\r\n");
        const ProjectOptions o = Read(app, c.ide);
        // Holds for A=0 as well: it is the presence of the entry that makes the file count, not
        // its value.
        ASSERT_TRUE(o.hasOptionFile);
        EXPECT_EQ(o.Switch('A'), c.on ? 1 : 0) << "IDE " << c.ide << " A=" << c.a;
        // Switches the file does not name are not filled in from the defaults; with C=0 and A off
        // the text is empty, although the defaults contain C+.
        EXPECT_EQ(o.activeSwitches, c.on ? "A+ " : "") << "IDE " << c.ide << " A=" << c.a;
        // A project without symbols shows the platform and version symbols alone.
        EXPECT_EQ(o.definedSymbols.find("PROFILE"), std::string::npos);
        EXPECT_TRUE(o.warnings.noProfileSymbol);
    }
}

TEST_F(ProjectOptionsTest, BdsprojGivesSymbolsSwitchesAndDirectories)
{
    const std::string app = App("bdsproj");
    // App() makes only work/common, so the sibling directory this project refers to is created
    // here.
    fs::create_directories(Work() + "/shared");
    const ProjectOptions o = Read(app, 8);
    EXPECT_TRUE(o.hasOptionFile);
    EXPECT_EQ(o.definedSymbols, "PROFILE TRACE CPU386 WIN32 MSWINDOWS VER180 ConditionalExpressions ");
    EXPECT_EQ(o.activeSwitches, "A+ C+ D+ G+ H+ I+ L+ O+ P+ V+ W+ X+ Y+ ");
    EXPECT_EQ(o.projectSearchPath, app + ";" + app + "/lib;" + Work() + "/shared");
    EXPECT_EQ(o.outputDir, app + "/out");
    // The output directory is not there yet.
    EXPECT_TRUE(o.warnings.noExeDir);
    // Exactly one warning may come: the project has its PROFILE symbol and its option file, which
    // leaves only the output directory.
    ASSERT_EQ(WarningTexts(o).size(), 1u);
    EXPECT_EQ(WarningTexts(o)[0].text, "Exe output directory does not exist !!!");
    EXPECT_EQ(WarningTexts(o)[0].hint, "Will be created by compilation !");
}

TEST_F(ProjectOptionsTest, DprojConfigurationsAndPlatforms)
{
    // The common endings of the symbol text for IDE 13. The 64-bit one has neither CPU386 nor
    // WIN32, so a platform mix-up shows in the symbols.
    const std::string tail32 = "CPUX86 CPU386 WIN32 MSWINDOWS VER230 UNICODE ConditionalExpressions ";
    const std::string tail64 = "CPUX64 WIN64 MSWINDOWS VER230 UNICODE ConditionalExpressions ";
    // config is what the caller asks for and readConfig what the result must report; they differ
    // only for "file's default", where nothing is asked and Release comes out. The two blanks
    // after DEBUG and RELEASE belong to the expected text. exeSub varies with configuration and
    // platform, unitsSub with the platform alone.
    const struct {
        const char* name;
        std::optional<BuildConfig> config;
        const char* user;
        std::optional<TargetPlatform> platform;
        BuildConfig readConfig;
        std::string symbols;
        const char* switches;
        const char* exeSub;
        const char* unitsSub;
    } cases[] = {
        {"Debug",
         BuildConfig::Debug,
         "",
         {},
         BuildConfig::Debug,
         "PROFILE DEBUG  " + tail32,
         "A+ C+ D+ H+ I+ P+ R+ V+ W+ X+ ",
         "Win32/Debug",
         "units/Win32"},
        {"Release",
         BuildConfig::Release,
         "",
         {},
         BuildConfig::Release,
         "PROFILE RELEASE  " + tail32,
         "A+ C+ H+ I+ O+ P+ V+ X+ ",
         "Win32/Release",
         "units/Win32"},
        {"file's default",
         {},
         "",
         {},
         BuildConfig::Release,
         "PROFILE RELEASE  " + tail32,
         "A+ C+ H+ I+ O+ P+ V+ X+ ",
         "Win32/Release",
         "units/Win32"},
        {"user",
         BuildConfig::User,
         "Profiling",
         {},
         BuildConfig::User,
         "PROFILING TRACE " + tail32,
         "C+ D+ H+ I+ O+ P+ V+ X+ ",
         "prof",
         "units/Win32"},
        {"64-bit Debug", BuildConfig::Debug, "", TargetPlatform::Win64, BuildConfig::Debug, "PROFILE DEBUG  " + tail64,
         "A+ C+ D+ H+ I+ P+ R+ V+ W+ X+ ", "Win64/Debug", "units/Win64"},
    };
    // One copy serves all cases, so reading one configuration must leave nothing behind that
    // changes the next.
    const std::string app = App("dproj");
    for (const auto& c : cases) {
        // IDE 13 is the first number here for which a platform choice has an effect; the last case
        // needs that to get Win64.
        const ProjectOptions o = Read(app, 13, c.config, c.user, c.platform);
        EXPECT_TRUE(o.hasOptionFile) << c.name;
        EXPECT_EQ(o.config, c.readConfig) << c.name;
        EXPECT_EQ(o.definedSymbols, c.symbols) << c.name;
        EXPECT_EQ(o.activeSwitches, c.switches) << c.name;
        EXPECT_EQ(o.exeDir, app + "/" + c.exeSub) << c.name;
        EXPECT_EQ(o.projectSearchPath, app + ";" + Work() + "/common;" + app + "/" + c.unitsSub) << c.name;
        EXPECT_FALSE(o.warnings.unknownUserConfig) << c.name;
        // "PROFILING" is not "PROFILE".
        EXPECT_EQ(o.warnings.noProfileSymbol, c.symbols.find("PROFILE") == std::string::npos) << c.name;
    }
}

TEST_F(ProjectOptionsTest, DprojUserConfigurationTokenAndFileChoices)
{
    const std::string app = App("dproj");
    ProjectOptions o = Read(app, 14, BuildConfig::User, "Profiling");
    // The token is kept without its closing parenthesis, so code that compares it with a condition
    // has to treat it as the beginning of a macro.
    EXPECT_EQ(o.userConfigToken, "$(Cfg_3");
    EXPECT_EQ(o.userConfig, "Profiling");
    // Without a choice the file's configuration, platform and class library are taken.
    o = Read(app, 13);
    EXPECT_EQ(o.config, BuildConfig::Release);
    EXPECT_EQ(o.platform, TargetPlatform::Win32);
    EXPECT_FALSE(o.secondClassLibrary);
    // Choosing the project again takes the file's choices over the window's.
    ProjectOptionsInput in;
    // Debug and Win64 are chosen to differ from what the file says, so the result shows whose
    // choice won.
    in.projectPath = app + "/App.dpr";
    in.ideNumber = 13;
    in.config = BuildConfig::Debug;
    in.platform = TargetPlatform::Win64;
    o = SelectProjectOptionFile(in);
    EXPECT_EQ(o.config, BuildConfig::Release);
    EXPECT_EQ(o.platform, TargetPlatform::Win32);
    ApplyToSettings(o);
    // The profile.ini path in the settings now follows the Release output directory, because the
    // options were applied just before.
    EXPECT_EQ(common::ProfileIniPath(), app + "/Win32/Release/profile.ini");
    // Below Delphi XE2 there is no platform choice.
    o = Read(app, 12, {}, "", TargetPlatform::Win64);
    EXPECT_EQ(o.platform, TargetPlatform::Win32);
    // The request for Win64 is dropped without an error, and CPUX86 is absent as well: both begin
    // with IDE 13.
    EXPECT_EQ(o.definedSymbols, "PROFILE RELEASE  CPU386 WIN32 MSWINDOWS VER220 UNICODE ConditionalExpressions ");
}

// The .dproj exists but has no such configuration, and an empty name counts as unknown too.
// Nothing of the file is used then, so hasOptionFile is false while noOptionFile stays false: the
// two are not opposites, and only the second says that the file could not be found or used at all.
TEST_F(ProjectOptionsTest, UnknownUserConfigurationGivesTheDefaults)
{
    const std::string app = App("dproj");
    for (const char* name : {"Nope", ""}) {
        const ProjectOptions o = Read(app, 13, BuildConfig::User, name);
        EXPECT_FALSE(o.hasOptionFile) << name;
        EXPECT_TRUE(o.warnings.unknownUserConfig) << name;
        EXPECT_FALSE(o.warnings.noOptionFile) << name;
        EXPECT_TRUE(o.warnings.noProfileSymbol) << name;
        EXPECT_EQ(o.userConfigToken, "") << name;
        EXPECT_EQ(o.activeSwitches, kDefaultActiveSwitches) << name;
        EXPECT_EQ(o.projectSearchPath, app) << name;
        EXPECT_EQ(o.exeDir, app) << name;
        EXPECT_EQ(o.resultFilePath, app + "/App.txt") << name;
        // back() pins the order: this warning comes after the one about the PROFILE symbol.
        EXPECT_EQ(WarningTexts(o).back().text, "Unknown user configuration !") << name;
    }
    // Without the file both warnings show.
    fs::remove(app + "/App.dproj");
    const ProjectOptions o = Read(app, 13, BuildConfig::User, "Profiling");
    EXPECT_TRUE(o.warnings.noOptionFile);
    EXPECT_TRUE(o.warnings.unknownUserConfig);
}

// The requested configuration has no influence for IDE 9: Debug and Release both give the symbols
// and the dbg directory of the Debug settings, so the expected values are the same in both rounds.
TEST_F(ProjectOptionsTest, Delphi2007IsAlwaysReadWithDebug)
{
    const std::string app = App("dproj2007");
    for (auto config : {BuildConfig::Debug, BuildConfig::Release}) {
        const ProjectOptions o = Read(app, 9, config);
        EXPECT_TRUE(o.hasOptionFile);
        EXPECT_EQ(o.definedSymbols, "DEBUG PROFILE CPU386 WIN32 MSWINDOWS VER180 ConditionalExpressions ");
        EXPECT_EQ(o.Switch('O'), 0);
        EXPECT_EQ(o.exeDir, app + "/dbg");
        EXPECT_EQ(o.projectSearchPath, app + ";" + app + "/lib");
    }
}

TEST_F(ProjectOptionsTest, DprojWithoutByteOrderMarkReadsLikeOneWithIt)
{
    const std::string app = App("dproj");
    const ProjectOptions withMark = Read(app, 15, BuildConfig::Debug);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(app + "/App.dproj", bytes));
    // Makes sure the mark is really there; cutting three bytes from a file without it would remove
    // text and spoil the comparison.
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    WriteFile(app + "/App.dproj", bytes.substr(3));
    const ProjectOptions without = Read(app, 15, BuildConfig::Debug);
    EXPECT_EQ(without.definedSymbols, withMark.definedSymbols);
    EXPECT_EQ(without.activeSwitches, withMark.activeSwitches);
    EXPECT_EQ(without.projectSearchPath, withMark.projectSearchPath);
    EXPECT_EQ(without.exeDir, withMark.exeDir);

    // A file whose first line already matters keeps it.
    WriteFile(app + "/App.dproj", "<PropertyGroup Condition=\"'$(Cfg_2)'!=''\">\n<DCC_Define>FIRST</DCC_Define>\n"
                                  "</PropertyGroup>\n");
    // The file does not say which configuration Cfg_2 is, so Debug has to find the group by that
    // number. The group opens on the very first line, which would be lost if the reader skipped
    // that line as a header.
    EXPECT_EQ(Read(app, 15, BuildConfig::Debug).definedSymbols.rfind("FIRST ", 0), 0u);
}

TEST_F(ProjectOptionsTest, BadOptionFilesGiveDefaultsAndWarnings)
{
    // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be
    // taken into the escape.
    static const char binary[] = "\x7f"
                                 "ELF\x02\x01\x01\0\0\0\xff\xfe\x00<PropertyGroup";
    // The length is given because the bytes contain zeros, at which a plain conversion would stop;
    // the 1 taken off is the terminator the compiler adds.
    const std::string garbage(binary, sizeof binary - 1);
    // For .dof and .bdsproj files the expected flag depends on usable compiler settings, so a
    // damaged file is treated like an absent one. The .dproj cases expect true whenever the file
    // is there.
    const struct {
        const char* name;
        int ide;
        const char* file; // nullptr: no option file
        std::string bytes;
        bool hasOptionFile;
    } cases[] = {
        {"no dof", 5, nullptr, "", false},
        {"empty dof", 5, "App.dof", "", false},
        {"dof without switch A", 5, "App.dof", "[Directories]\r\nOutputDir=bin\r\n", false},
        {"truncated dof", 5, "App.dof", "[FileVersion]\r\nVersion=7.0\r\n[Comp", false},
        {"binary dof", 3, "App.dof", garbage, false},
        {"no bdsproj", 8, nullptr, "", false},
        {"empty bdsproj", 8, "App.bdsproj", "", false},
        {"truncated bdsproj", 7, "App.bdsproj", "\xEF\xBB\xBF<BorlandProject>\r\n\t<Delphi.Personality>\r\n\t\t<Comp",
         false},
        {"bdsproj that is not xml", 8, "App.bdsproj", "Compiler A = 8\nName=\"A\"\n", false},
        {"no dproj", 11, nullptr, "", false},
        // An existing .dproj counts as read, however little it holds.
        {"empty dproj", 11, "App.dproj", "", true},
        {"binary dproj", 13, "App.dproj", garbage, true},
        {"truncated dproj", 14, "App.dproj",
         "<Project>\r\n\t<PropertyGroup Condition=\"'$(Base)'!=''\">\r\n\t\t<DCC_Def", true},
    };
    for (const auto& c : cases) {
        // Each case gets its own directory, since an option file left by an earlier case would be
        // found by a later one.
        TempDir dir;
        WriteFile(dir / "App.dpr", "program App; begin end.");
        if (c.file)
            WriteFile(dir / c.file, c.bytes);
        const ProjectOptions o = Read(dir.path(), c.ide, BuildConfig::Debug);
        EXPECT_EQ(o.hasOptionFile, c.hasOptionFile) << c.name;
        EXPECT_TRUE(o.warnings.noProfileSymbol) << c.name;
        EXPECT_FALSE(o.warnings.noProjectSelected) << c.name;
        // Without a usable output directory both the program and its results are expected in the
        // project directory; the same goes for the search path, which holds that directory alone.
        EXPECT_EQ(o.exeDir, dir.path()) << c.name;
        EXPECT_EQ(o.projectSearchPath, dir.path()) << c.name;
        EXPECT_EQ(o.resultFilePath, dir / "App.txt") << c.name;
        if (!c.hasOptionFile) {
            EXPECT_TRUE(o.warnings.noOptionFile) << c.name;
            EXPECT_EQ(o.activeSwitches, kDefaultActiveSwitches) << c.name;
            EXPECT_EQ(SwitchLetters(o, 1), "ACDHIJOPVX") << c.name;
            // The text follows the IDE number and not the files present: up to 5 a DOF file is
            // asked for, from 6 to 8 a bdsproj file, above that a dproj file.
            const char* text = c.ide <= 5   ? "Project has no DOF-file, compile !"
                               : c.ide <= 8 ? "Project has no bdsproj-file, compile !"
                                            : "Project has no dproj-file, compile !";
            // The option file's warning is the first in the list, ahead of the one about the
            // PROFILE symbol, which these cases raise too.
            EXPECT_EQ(WarningTexts(o)[0].text, text) << c.name;
        } else {
            EXPECT_FALSE(o.warnings.noOptionFile) << c.name;
        }
    }
}

// With an empty project path the symbols and switches stay empty, unlike a project without an
// option file, which gets the defaults. Both ReadProjectOptions and DefaultProjectOptions must
// raise the warning.
TEST_F(ProjectOptionsTest, NoProjectSelected)
{
    ProjectOptionsInput in;
    in.ideNumber = 5;
    const ProjectOptions o = ReadProjectOptions(in);
    EXPECT_TRUE(o.warnings.noProjectSelected);
    EXPECT_TRUE(o.definedSymbols.empty());
    EXPECT_TRUE(o.activeSwitches.empty());
    EXPECT_EQ(WarningTexts(o)[0].text, "No project selected ! !");
    EXPECT_TRUE(DefaultProjectOptions({}).warnings.noProjectSelected);
}

TEST_F(ProjectOptionsTest, OptionFileIsFoundByNameExactlyFirstThenInAnyCase)
{
    TempDir dir;
    WriteFile(dir / "Demo.lpr", "program Demo; begin end.");
    // Differs from the project's name in every letter but still has to be found, as no Demo.dof
    // exists yet.
    WriteFile(dir / "DEMO.DOF", "[Compiler]\r\nA=8\r\n[Directories]\r\nConditionals=UPPER\r\n");
    ProjectOptionsInput in;
    in.projectPath = dir / "Demo.lpr";
    in.ideNumber = 5;
    ProjectOptions o = ReadProjectOptions(in);
    EXPECT_EQ(o.projectName, "Demo");
    EXPECT_EQ(o.projectFilePath, dir / "Demo.lpr");
    EXPECT_EQ(o.optionFilePath, dir / "DEMO.DOF");
    EXPECT_EQ(o.definedSymbols.rfind("UPPER ", 0), 0u);

    // Now both files exist side by side, which needs a file system that tells case apart. The
    // exact name must win over DEMO.DOF, and the different symbols show which of them was read.
    WriteFile(dir / "Demo.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nConditionals=EXACT\r\n");
    o = ReadProjectOptions(in);
    EXPECT_EQ(o.optionFilePath, dir / "Demo.dof");
    EXPECT_EQ(o.definedSymbols.rfind("EXACT ", 0), 0u);
}

TEST_F(ProjectOptionsTest, ProjectWithoutOptionFileDefaults)
{
    TempDir dir;
    // A Delphi program (a .pas or .lpr without option file is a Free Pascal program instead).
    WriteFile(dir / "sub/Prog.dpr", "program Prog; begin end.");
    // MSWINDOWS and ConditionalExpressions are absent for IDE 1 and UNICODE appears in the rows
    // from 11 on. The Win64 request is ignored for 11 but honoured for 21, where the 32-bit
    // symbols disappear.
    const struct {
        int ide;
        std::optional<TargetPlatform> platform;
        const char* symbols;
    } cases[] = {
        {1, {}, "CPU386 WIN32 VER100 "},
        {5, {}, "CPU386 WIN32 MSWINDOWS VER150 ConditionalExpressions "},
        {9, {}, "CPU386 WIN32 MSWINDOWS VER180 ConditionalExpressions "},
        {11, TargetPlatform::Win64, "CPU386 WIN32 MSWINDOWS VER210 UNICODE ConditionalExpressions "},
        {13, {}, "CPUX86 CPU386 WIN32 MSWINDOWS VER230 UNICODE ConditionalExpressions "},
        {21, TargetPlatform::Win64, "CPUX64 WIN64 MSWINDOWS VER310 UNICODE ConditionalExpressions "},
    };
    for (const auto& c : cases) {
        ProjectOptionsInput in;
        in.projectPath = dir / "sub/Prog.dpr";
        in.ideNumber = c.ide;
        in.platform = c.platform;
        // Both functions must agree when there is no option file, so a change to the defaults in
        // one of them has to reach the other.
        for (const ProjectOptions& o : {DefaultProjectOptions(in), ReadProjectOptions(in)}) {
            EXPECT_FALSE(o.hasOptionFile);
            EXPECT_EQ(o.definedSymbols, c.symbols) << c.ide;
            // The default text ends without a blank, while switches read from a file have one
            // after the last entry; code that joins or compares these texts meets both forms.
            EXPECT_EQ(o.activeSwitches, "A+ C+ D+ H+ I+ J+ O+ P+ V+ X+");
            EXPECT_EQ(SwitchLetters(o, 2), "EFKN");
            EXPECT_EQ(o.projectDir, dir / "sub");
            EXPECT_EQ(o.projectSearchPath, dir / "sub");
            EXPECT_EQ(o.outputDir, dir / "sub");
            EXPECT_EQ(o.exeDir, dir / "sub");
            EXPECT_EQ(o.profileIniPath, dir / "sub/profile.ini");
            EXPECT_EQ(o.swoFilePath, dir / "sub/Prog.swo");
            EXPECT_TRUE(o.warnings.noOptionFile);
        }
    }
}

TEST_F(ProjectOptionsTest, UndefinedEnvironmentMacroIsMarkedAndLogged)
{
    unsetenv("TG_TEST_UNDEFINED_OUT");
    const std::string app = App("dof");
    WriteFile(app + "/App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=$(TG_TEST_UNDEFINED_OUT)\\bin\r\n");
    const ProjectOptions o = Read(app, 5);
    // outputDir keeps the macro as the project wrote it, with slashes turned. In exeDir the $
    // becomes !, which marks a path that could not be resolved, so it cannot exist and noExeDir is
    // set as well.
    EXPECT_EQ(o.outputDir, "$(TG_TEST_UNDEFINED_OUT)/bin");
    EXPECT_EQ(o.exeDir, "!(TG_TEST_UNDEFINED_OUT)/bin");
    // The blank line belongs to the log entry: two lines are written, yet warningCount goes up by
    // only one.
    const std::vector<std::string> log = {"*** Environment variable not defined: TG_TEST_UNDEFINED_OUT", " "};
    EXPECT_EQ(o.logLines, log);
    EXPECT_EQ(o.warningCount, 1);
    EXPECT_TRUE(o.warnings.noExeDir);
}

// Each variable is defined in one source only, so each lookup is seen on its own: TG_TEST_OUT_ENV
// in the process, TG_TEST_OUT_IDE under the registry key of Delphi 7, which is IDE number 5.
TEST_F(ProjectOptionsTest, EnvironmentMacrosComeFromTheProcessThenTheIdesVariables)
{
    const std::string app = App("dof");
    const std::string fromEnv = tmp_ / "from-env";
    const std::string fromIde = tmp_ / "from-ide";
    // Both targets must exist, or noExeDir would be set although the macro was resolved.
    fs::create_directories(fromEnv + "/bin");
    fs::create_directories(fromIde + "/bin");
    setenv("TG_TEST_OUT_ENV", fromEnv.c_str(), 1);
    unsetenv("TG_TEST_OUT_IDE");
    registry_.Set("HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Environment Variables", "TG_TEST_OUT_IDE", fromIde);
    WriteFile(app + "/App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=$(TG_TEST_OUT_ENV)\\bin\r\n");
    EXPECT_EQ(Read(app, 5).exeDir, fromEnv + "/bin");
    WriteFile(app + "/App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=$(TG_TEST_OUT_IDE)\\bin\r\n");
    ProjectOptions o = Read(app, 5);
    EXPECT_EQ(o.exeDir, fromIde + "/bin");
    EXPECT_FALSE(o.warnings.noExeDir);
    EXPECT_TRUE(o.logLines.empty());
    // Delphi 6 has no environment-variable key.
    o = Read(app, 4);
    EXPECT_EQ(o.exeDir, "!(TG_TEST_OUT_IDE)/bin");
    // The environment belongs to the whole test process, so the variable is removed for the tests
    // that follow. The other one was never set there.
    unsetenv("TG_TEST_OUT_ENV");
}

TEST_F(ProjectOptionsTest, ExclusionsFromProfileIniAndRegistry)
{
    const std::string app = App("dof");
    fs::create_directories(app + "/bin");
    registry_.Set("HKEY_CURRENT_USER\\Software\\Tempograf", "GLOBALEX", "/opt/components/*");
    ProjectOptions o = Read(app, 5);
    EXPECT_EQ(o.excludeText, "");
    EXPECT_EQ(o.globalExclude, "/opt/components/*");
    // Marking writes an entry of its own into profile.ini and must succeed before the file holds
    // anything; it is then read back to show that the path can be written to.
    ASSERT_TRUE(MarkProfileIni(o));
    EXPECT_EQ(platform::IniReadString(o.profileIniPath, "PROFILER", "TEST", ""), "TEST");
    platform::IniWriteString(o.profileIniPath, "PROFILER", "EXCLUDE", Work() + "/common;" + app + "/units/*");
    o = Read(app, 5);
    EXPECT_EQ(o.excludeText, Work() + "/common;" + app + "/units/*");
}

// The first argument holds the settings the project was instrumented with, the second the new
// ones. A proflst.asc in the old output directory is what makes a project count as instrumented.
TEST_F(ProjectOptionsTest, ChangedDirectoriesAfterAConfigurationChange)
{
    const std::string app = App("dproj");
    const ProjectOptions debug = Read(app, 13, BuildConfig::Debug);
    const ProjectOptions release = Read(app, 13, BuildConfig::Release);
    // Nothing instrumented yet: no warning.
    EXPECT_FALSE(DirectorySettingsChanged(debug, release));
    WriteFile(debug.exeDir + "/proflst.asc", "x");
    EXPECT_TRUE(DirectorySettingsChanged(debug, release));
    EXPECT_FALSE(DirectorySettingsChanged(debug, debug));
    // The output directory alone counts only when the new one has no procedure list.
    WriteFile(release.exeDir + "/proflst.asc", "x");
    // The two output directories still differ, but each has its procedure list now, so the change
    // no longer calls for a warning.
    EXPECT_FALSE(DirectorySettingsChanged(debug, release));
    // Starts from release, whose directory change was just shown not to count, so the added search
    // path entry alone must cause the warning.
    ProjectOptions otherSearch = release;
    otherSearch.projectSearchPath += ";/elsewhere";
    EXPECT_TRUE(DirectorySettingsChanged(debug, otherSearch));
    // Copied from debug, so the output directory and search path are equal and only the exclusions
    // differ.
    ProjectOptions otherExclusion = debug;
    otherExclusion.excludeText = "/x";
    EXPECT_TRUE(DirectorySettingsChanged(debug, otherExclusion));
    EXPECT_NE(std::string(kDirectoryChangeMessage).find("\r\rPlease re-instrument"), std::string::npos);
}

} // namespace
