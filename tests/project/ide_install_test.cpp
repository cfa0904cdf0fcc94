// Installed IDEs from the registry store, their selection at start-up, the library path's user
// part, the search-path clean-up and the platform and version symbols.
#include <gtest/gtest.h>

#include "project/ide_install.h"
#include "project/ide_table.h"
#include "project/library_path.h"
#include "project/project_options.h"
#include "project/switch_table.h"
#include "project_test_support.h"

using namespace project;
using project_test::RegistrySandbox;
using project_test::TempDir;
using project_test::WriteFile;

namespace {

// Reduces a list to its IDE numbers, so that content and order are compared in one step.
std::vector<int> Numbers(const std::vector<IdeListEntry>& list)
{
    std::vector<int> n;
    for (const auto& e : list)
        n.push_back(e.number);
    return n;
}

// An IDE counts as installed only if its key exists, its root directory exists and the navlink
// package is found in it. The sandbox breaks these conditions one at a time.
TEST(IdeInstall, InstallationsOfAllFourRegistryGroups)
{
    RegistrySandbox reg;
    const std::string d7 = reg.InstallIde(5, "Navlink7.bpl");            // group 0, machine-wide key
    reg.InstallIde(8, "NAVLINK100.BPL");                                 // group 1, name in another case
    reg.InstallIde(11, "navlink.dll");                                   // group 2
    reg.InstallIde(13, "");                                              // group 3 without the package
    reg.InstallIde(21, "Navlink.bpl");                                   // group 3
    reg.Set(RegistrySandbox::IdeKey(20), "RootDir", "/nonexistent/ide"); // root missing

    EXPECT_EQ(FindIdeRoot("7.0", 0), d7);
    // These three fail for different reasons: the package is absent, the root directory does not
    // exist, and there is no key. The answer is the same empty string.
    EXPECT_EQ(FindIdeRoot("9.0", 3), "");
    EXPECT_EQ(FindIdeRoot("17.0", 3), "");
    // The group belongs to the question, as version strings repeat between groups: "7.0" means IDE
    // 5 in group 0 and IDE 11 in group 2.
    EXPECT_EQ(FindIdeRoot("6.0", 2), ""); // no key
    const auto list = BuildIdeList();
    // In ascending order of number, without 13 and 20, which failed the checks above.
    EXPECT_EQ(Numbers(list), (std::vector<int>{5, 8, 11, 21}));
    EXPECT_EQ(list[0].text, "Delphi 7.0");
    EXPECT_EQ(list[3].text, "Delphi 10.1");
}

TEST(IdeInstall, MachineWideKeyIsNotTakenFromTheUserHiveAndRootLosesTrailingSeparators)
{
    RegistrySandbox reg;
    const std::string root = reg.InstallIde(3);
    reg.Set(RegistrySandbox::IdeKey(3), "RootDir", root + "//");
    EXPECT_EQ(FindIdeRoot("5.0", 0), root);
    // A second sandbox with an empty store: the machine-wide entry made above must not be visible,
    // or the lookup would still find the root.
    RegistrySandbox other;
    other.Set("HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\5.0", "RootDir", root);
    EXPECT_EQ(FindIdeRoot("5.0", 0), "");
}

// The list is never left empty, so selection at start-up has an entry to fall back on. "/D23" asks
// for 23 - 2 = 21, which is not listed, and ends at the first entry.
TEST(IdeInstall, NoIdeGivesDelphi3Alone)
{
    RegistrySandbox reg;
    const auto list = BuildIdeList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].text, "Delphi 3.0");
    EXPECT_EQ(list[0].number, 1);
    EXPECT_EQ(SelectStartupIde(list, "/D23"), 1);
}

TEST(IdeInstall, SelectionAtStartUp)
{
    // The stored VERSION and the /D parameter both count two higher than the IDE number: "/D15"
    // selects 15 - 2 = 13. A number that is not in this list leads to its first entry, here 5.
    const std::vector<IdeListEntry> list = {{"Delphi 7.0", 5}, {"Delphi 2010", 11}, {"Delphi XE2", 13}};
    const struct {
        int version;
        const char* cmd;
        int number;
    } cases[] = {
        {13, "", 11}, // VERSION = number + 2
        {4, "", 5},   // IDE 2 not installed: first entry
        {3, "", 5},   // the default VERSION
        {7, "", 5},
        {13, "/D15", 13}, // the IDE parameter wins
        {15, "/D13", 11},
        {13, "/DX", 5}, // not a number: 0, first entry
        {13, "/D", 5},
        {13, "C:\\App.dpr", 11},   // a project path is no IDE parameter
        {13, "/Data/App.dpr", 11}, // nor is a Linux path that starts with /D
    };
    // SelectIdeIndex returns a position in the list and not an IDE number, hence the lookup before
    // comparing.
    for (const auto& c : cases)
        EXPECT_EQ(list[SelectIdeIndex(list, c.version, c.cmd)].number, c.number) << c.version << " " << c.cmd;

    RegistrySandbox reg;
    // SelectStartupIde fetches VERSION from the store by itself: 15 gives IDE 13. The parameter in
    // the next check still overrides it.
    reg.Set("HKEY_CURRENT_USER\\Software\\Tempograf", "VERSION", "15");
    EXPECT_EQ(SelectStartupIde(list, ""), 13);
    EXPECT_EQ(SelectStartupIde(list, "/D7"), 5);
}

TEST(IdeInstall, LibraryPathFromLibraryKeyElseWin32Subkey)
{
    RegistrySandbox reg;
    // IDE 5 has only the Library key, 13 only the Win32 subkey, and 11 has both. The last shows
    // the order: Library is used when present, and the subkey is the second choice.
    reg.Set(RegistrySandbox::UserIdeKey(5) + "\\Library", "Search Path", "$(DELPHI)\\Lib;/comp");
    reg.Set(RegistrySandbox::UserIdeKey(13) + "\\Library\\Win32", "Search Path", "$(BDS)\\lib\\win32;/xe2");
    reg.Set(RegistrySandbox::UserIdeKey(11) + "\\Library", "Search Path", "/d2010");
    reg.Set(RegistrySandbox::UserIdeKey(11) + "\\Library\\Win32", "Search Path", "/not-this");
    // Group 0 installs are machine-wide, their library path is per user.
    reg.Set("HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0\\Library", "Search Path", "/machine");
    EXPECT_EQ(ReadIdeLibraryPath("7.0", 0), "$(DELPHI)\\Lib;/comp");
    EXPECT_EQ(ReadIdeLibraryPath("9.0", 3), "$(BDS)\\lib\\win32;/xe2");
    EXPECT_EQ(ReadIdeLibraryPath("7.0", 2), "/d2010");
    EXPECT_EQ(ReadIdeLibraryPath("18.0", 3), "");
}

TEST(LibraryPath, UserPartOfTheLibraryPath)
{
    // No option file lines at all, and $(Platform) still has to resolve: it becomes Win32 in the
    // rows below.
    const OptionFileLines none;
    const std::string dir = "/w/app";
    // Entries inside the IDE are dropped, whether named by a macro or by the root directory, and
    // the rest become absolute Linux paths. From /w/app, "..\shared" turns into /w/shared and
    // "units" into /w/app/units. Without a known root, /opt/bds/lib cannot be recognised as the
    // IDE's and stays.
    const struct {
        const char* name;
        IdeDirs ide;
        const char* path;
        const char* expected;
    } cases[] = {
        {"IDE directories removed", {13, "$(BDS)", ""}, "$(BDS)\\lib;/comp/src;$(BDSCOMMONDIR)\\Dcp", "/comp/src"},
        {"all macros and the root",
         {13, "$(BDS)", "/opt/bds"},
         "$(BDSLIB)\\$(Platform)\\release;/opt/bds/imports;$(BDSINCLUDE)\\x;/a;$(BDSCOMMONDIR)\\Bpl;/b/",
         "/a;/b"},
        {"Delphi macro", {5, "$(DELPHI)", ""}, "$(DELPHI)\\Lib;$(DELPHI)\\Bin;..\\shared;units", "/w/shared;/w/app/units"},
        {"unknown root keeps everything else", {11, "$(BDS)", ""}, "/opt/bds/lib;/c", "/opt/bds/lib;/c"},
        {"platform macro", {13, "$(BDS)", ""}, "/comp/$(Platform)", "/comp/Win32"},
        {"empty", {13, "$(BDS)", ""}, "", ""},
        {"only IDE entries", {13, "$(BDS)", ""}, "$(BDS)\\lib;$(BDS)\\Imports", ""},
        {"messy separators", {13, "$(BDS)", ""}, " ;;/a/;;/b ;", "/a;/b"},
    };
    for (const auto& c : cases) {
        // A fresh reader per case, so no row depends on those before it.
        DprojReader dproj(none);
        EXPECT_EQ(ComputeUserLibraryPath(c.path, c.ide, dproj, dir), c.expected) << c.name;
    }
}

// Unlike the user library path, the result starts with the project directory, even for an empty
// input.
TEST(LibraryPath, SearchPathCleanUp)
{
    const OptionFileLines none;
    const std::string dir = "/w/app";
    // Not everything below the IDE root goes: lib, source and ObjRepos are removed, while
    // /opt/bds/demo stays. An entry equal to the project directory is moved to the front and not
    // doubled, and the comparison takes the whole path, so /x/w/app is another directory. A macro
    // foreign to the IDE is kept unexpanded, with only its separators changed, as $(BDS) is for
    // IDE 5.
    const struct {
        const char* name;
        IdeDirs ide;
        const char* path;
        const char* expected;
    } cases[] = {
        {"relative entries anywhere",
         {5, "$(DELPHI)", ""},
         "..\\Common;Units;\\Shared",
         "/w/app;/w/Common;/w/app/Units;/Shared"},
        {"same, other order", {5, "$(DELPHI)", ""}, "\\Shared;..\\Common;Units", "/w/app;/Shared;/w/Common;/w/app/Units"},
        {"empty", {5, "$(DELPHI)", ""}, "", "/w/app"},
        {"IDE macro directories",
         {5, "$(DELPHI)", ""},
         "$(DELPHI)\\Lib;$(DELPHI)\\Source\\Rtl;$(DELPHI)\\Ocx\\Servers;$(DELPHI)\\ObjRepos;xy",
         "/w/app;/w/app/xy"},
        {"root directories",
         {13, "$(BDS)", "/opt/bds"},
         "/opt/bds/lib;/opt/bds/source/rtl;/opt/bds/ObjRepos;/opt/bds/demo",
         "/w/app;/opt/bds/demo"},
        {"Delphi macro in a BDS project", {8, "$(BDS)", ""}, "$(DELPHI)\\lib;$(BDS)\\source;keep", "/w/app;/w/app/keep"},
        {"Delphi macro kept up to Delphi 7", {5, "$(DELPHI)", ""}, "$(BDS)\\source\\x", "/w/app;$(BDS)/source/x"},
        {"project directory moves to the front", {5, "$(DELPHI)", ""}, "..\\lib;.;units", "/w/app;/w/lib;/w/app/units"},
        {"project directory named absolutely", {5, "$(DELPHI)", ""}, "/w/app;/w/lib", "/w/app;/w/lib"},
        {"a directory that merely ends like the project's", {5, "$(DELPHI)", ""}, "/x/w/app", "/w/app;/x/w/app"},
        {"platform macro", {13, "$(BDS)", ""}, "units\\$(Platform)", "/w/app;/w/app/units/Win32"},
    };
    for (const auto& c : cases) {
        DprojReader dproj(none);
        EXPECT_EQ(CleanSearchPath(c.path, c.ide, dproj, dir), c.expected) << c.name;
    }
}

TEST(LibraryPath, OutputDirectory)
{
    const OptionFileLines none;
    DprojReader dproj(none);
    // Without a setting the output goes to the project directory.
    EXPECT_EQ(ComposeOutputDir("", dproj, "/w/app"), "/w/app");
    // The closing separator and the semicolon are dropped before the path is joined: /w/app and
    // "..\bin" give /w/bin.
    EXPECT_EQ(ComposeOutputDir("..\\bin\\;", dproj, "/w/app"), "/w/bin");
    EXPECT_EQ(ComposeOutputDir("\\out", dproj, "/w/app"), "/out");
    EXPECT_EQ(ComposeOutputDir(".\\$(Platform)\\Debug", dproj, "/w/app"), "/w/app/Win32/Debug");
    // An unknown macro may stand for an absolute path, so the project directory is not put before
    // it.
    EXPECT_EQ(ComposeOutputDir("$(OUT)\\x", dproj, "/w/app"), "$(OUT)/x");
}

TEST(IdeTable, PlatformAndVersionSymbols)
{
    // The rows sit on both sides of each change: MSWINDOWS and ConditionalExpressions appear
    // between 3 and 4, UNICODE between 9 and 10, the CPUX symbols between 12 and 13. IDE 12 gives
    // Win32 symbols even when asked for Win64. Order and the closing blank are part of the
    // expected text.
    const struct {
        int ide;
        TargetPlatform platform;
        const char* symbols;
    } cases[] = {
        {1, TargetPlatform::Win32, "CPU386 WIN32 VER100 "},
        {3, TargetPlatform::Win32, "CPU386 WIN32 VER130 "},
        {4, TargetPlatform::Win32, "CPU386 WIN32 MSWINDOWS VER140 ConditionalExpressions "},
        {9, TargetPlatform::Win32, "CPU386 WIN32 MSWINDOWS VER180 ConditionalExpressions "},
        {10, TargetPlatform::Win32, "CPU386 WIN32 MSWINDOWS VER200 UNICODE ConditionalExpressions "},
        {12, TargetPlatform::Win64, "CPU386 WIN32 MSWINDOWS VER220 UNICODE ConditionalExpressions "},
        {13, TargetPlatform::Win32, "CPUX86 CPU386 WIN32 MSWINDOWS VER230 UNICODE ConditionalExpressions "},
        {13, TargetPlatform::Win64, "CPUX64 WIN64 MSWINDOWS VER230 UNICODE ConditionalExpressions "},
        {21, TargetPlatform::Win64, "CPUX64 WIN64 MSWINDOWS VER310 UNICODE ConditionalExpressions "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformVersionSymbols(c.ide, c.platform), c.symbols) << c.ide;
    // 6 is a gap inside the numbering and 22 lies past the highest number used here. Callers must
    // expect null for both.
    EXPECT_EQ(FindIde(6), nullptr);
    EXPECT_EQ(FindIde(22), nullptr);
    EXPECT_EQ(std::string(FindIde(11)->listText), "Delphi 2010");
}

TEST(IdeTable, ChoicesByIdeNumber)
{
    // Neighbouring IDEs mark where a choice changes: 8 and 9 switch the option file from .bdsproj
    // to .dproj, 9 and 10 bring build configurations. Platforms and FMX are absent at 10 and
    // present at 13.
    const struct {
        int ide;
        bool packages, configs, platforms;
        const char* second;
        const char* extension;
        const char* macro;
    } cases[] = {
        {1, false, false, false, "- - -", ".dof", "$(DELPHI)"}, {4, false, false, false, "CLX", ".dof", "$(DELPHI)"},
        {5, false, false, false, "CLX", ".dof", "$(DELPHI)"},   {7, true, false, false, "- - -", ".bdsproj", "$(BDS)"},
        {8, true, false, false, "- - -", ".bdsproj", "$(BDS)"}, {9, true, false, false, "- - -", ".dproj", "$(BDS)"},
        {10, true, true, false, "- - -", ".dproj", "$(BDS)"},   {13, true, true, true, "FMX", ".dproj", "$(BDS)"},
        {21, true, true, true, "FMX", ".dproj", "$(BDS)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackagesAvailable(c.ide), c.packages) << c.ide;
        EXPECT_EQ(BuildConfigurationChoice(c.ide), c.configs) << c.ide;
        EXPECT_EQ(PlatformChoice(c.ide), c.platforms) << c.ide;
        EXPECT_STREQ(SecondClassLibrary(c.ide), c.second) << c.ide;
        EXPECT_STREQ(OptionFileExtension(OptionFileKindFor(c.ide)), c.extension) << c.ide;
        EXPECT_STREQ(IdeMacroFor(c.ide), c.macro) << c.ide;
    }
}

TEST(SwitchTable, LettersAndDirectives)
{
    std::string letters;
    // Joining the letters checks content and order of the table in one comparison; a missing,
    // doubled or moved row changes the string.
    for (const CompilerSwitch& row : SwitchTable)
        letters += row.letter;
    EXPECT_EQ(letters, "ACBDXGHIJLMOPQRYUWTV");
    // Directive names are matched without regard to case. The result is used without a null check,
    // so a failed lookup would crash the test here.
    EXPECT_EQ(FindSwitchByDirective("optimization")->letter, 'O');
    EXPECT_EQ(FindSwitchByDirective("TypedAddress")->letter, 'T');
    EXPECT_EQ(FindSwitchByDirective("MINENUMSIZE"), nullptr);
    EXPECT_EQ(FindSwitchByLetter('E'), nullptr);
    // A row may exist without a project file name, so dprojName needs its own null check after a
    // successful lookup.
    EXPECT_EQ(FindSwitchByLetter('G')->dprojName, nullptr);
    EXPECT_STREQ(FindSwitchByLetter('V')->dprojName, "STRICTVARSTRINGS");
}

TEST(ProjectOptions, UserLibraryPathOfTheSelectedIde)
{
    RegistrySandbox reg;
    TempDir tmp;
    const std::string root = reg.InstallIde(13);
    // Three of the five entries belong to the IDE: two by macro, one by its root directory. The
    // last is relative to the project directory app, so it ends up as "mine" directly under the
    // temporary directory.
    reg.Set(RegistrySandbox::UserIdeKey(13) + "\\Library", "Search Path",
            "$(BDSLIB)\\$(Platform)\\release;$(BDS)\\Imports;" + root + "\\lib\\x;/comp/src;..\\mine");
    WriteFile(tmp / "app/App.dpr", "program App; begin end.");
    ProjectOptionsInput in;
    in.projectPath = tmp / "app/App.dpr";
    in.ideNumber = 13;
    const ProjectOptions o = ReadProjectOptions(in);
    EXPECT_EQ(o.ideRootDir, root);
    // The key comes without a hive name, and IDE number 13 appears in it as version 9.0.
    EXPECT_EQ(o.ideEnvKey, "Software\\Embarcadero\\BDS\\9.0\\Environment Variables");
    // The slash binds tighter than the plus, so tmp / "mine" is built first and then appended to
    // the text.
    EXPECT_EQ(o.userLibraryPath, "/comp/src;" + tmp / "mine");
    // The library path is read with or without an option file.
    EXPECT_FALSE(o.hasOptionFile);
}

} // namespace
