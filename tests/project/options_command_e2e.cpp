// "profiler options" as a user runs it: the program itself, a registry store of the test's own,
// fixture projects; output lines and exit codes.
#include <gtest/gtest.h>

#include "project_test_support.h"

using project_test::CommandResult;
using project_test::CopyFixture;
using project_test::RegistrySandbox;
using project_test::RunProfiler;
using project_test::TempDir;
using project_test::WriteFile;

namespace {

// Looks for a label and value in the layout of the program's output: the label padded to 30
// characters, one blank, the value and the line end. The value must therefore be complete up to
// the newline, but the match is not tied to the start of a line.
bool HasLine(const std::string& out, const std::string& label, const std::string& value)
{
    // The size test prevents an unsigned wrap-around. "IDE:" has 4 characters and gets 26 blanks,
    // while "Program dir.+units search path:" has 31, where 30 - 31 would ask for a gigantic
    // string.
    const std::string line = label + std::string(label.size() < 30 ? 30 - label.size() : 0, ' ') + " " + value + "\n";
    return out.find(line) != std::string::npos;
}

TEST(OptionsCommand, ShowsWhatTheMainWindowShows)
{
    RegistrySandbox reg; // also exported as TEMPOGRAF_REGISTRY for the child
    TempDir tmp;
    const std::string app = CopyFixture("dof", tmp / "work/app");
    std::filesystem::create_directories(tmp / "work/common");
    // The last check of this test wants no warnings, and a missing output directory causes one, so
    // bin has to exist before the program runs.
    std::filesystem::create_directories(app + "/bin");
    const CommandResult r = RunProfiler("options " + app + "/App.dpr --ide 5");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The blank at the end belongs to the expected value: the list puts one after each symbol, and
    // HasLine wants the newline directly behind the value.
    EXPECT_TRUE(HasLine(r.out, "Defined compiler symbols:",
                        "PROFILE LOGGING CPU386 WIN32 MSWINDOWS VER150 ConditionalExpressions "))
        << r.out;
    EXPECT_TRUE(HasLine(r.out, "Activated compiler switches:", "A+ C+ D+ G+ H+ I+ L+ P+ Q+ R+ V+ X+ Y+ ")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "EXE-/DLL-output directory:", app + "/bin")) << r.out;
    // The / binds tighter than +, so tmp is joined with "work/common;" first and the semicolon
    // simply becomes the tail of that piece.
    EXPECT_TRUE(HasLine(r.out, "DPR-dir.+units search path:", app + ";" + tmp / "work/common;" + app + "/units"))
        << r.out;
    EXPECT_EQ(r.out.find("Warnings :"), std::string::npos) << r.out;
}

TEST(OptionsCommand, IdeFromTheRegistryAndTheIdeParameter)
{
    RegistrySandbox reg;
    reg.InstallIde(5);
    reg.InstallIde(8);
    // The stored version and the IDE number are different scales: 10 here leads to IDE 8 in the
    // output. Two IDEs are installed, and the first run passes no IDE parameter, so the choice has
    // to come from this value.
    reg.Set("HKEY_CURRENT_USER\\Software\\Tempograf", "VERSION", "10"); // Delphi 2006
    reg.Set("HKEY_CURRENT_USER\\Software\\Tempograf", "GLOBALEX", "/opt/shared/*");
    TempDir tmp;
    const std::string app = CopyFixture("bdsproj", tmp / "app");
    CommandResult r = RunProfiler("options " + app + "/App.dpr");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Delphi 2006 (8)"), std::string::npos) << r.out;
    EXPECT_TRUE(HasLine(r.out, "Global exclusions:", "/opt/shared/*")) << r.out;
    EXPECT_NE(r.out.find("PROFILE TRACE CPU386"), std::string::npos) << r.out;
    // This test creates no output directory, hence the message. Such a warning leaves the exit
    // code at 0.
    EXPECT_NE(r.out.find("  Exe output directory does not exist !!!  (Will be created by compilation !)"), std::string::npos)
        << r.out;

    r = RunProfiler("options " + app + "/App.dpr /D7"); // Delphi 7 reads the .dof, which is missing
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Delphi 7.0 (5)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Project has no DOF-file, compile !"), std::string::npos) << r.out;
    // The first run got PROFILE from the project's options. With the .dof missing there is nothing
    // to define it, so the same project now draws this warning.
    EXPECT_NE(r.out.find("  Please define the symbol PROFILE !"), std::string::npos) << r.out;
}

TEST(OptionsCommand, LazarusProjectNamesLazarusNotADelphi)
{
    RegistrySandbox reg;
    TempDir tmp;
    WriteFile(tmp / "app/App.lpr", "program App; begin end.");
    WriteFile(tmp / "app/App.lpi", "<CONFIG><CompilerOptions><Target><Filename Value=\"bin/App\"/></Target>"
                                   "</CompilerOptions></CONFIG>");
    WriteFile(tmp / "home/.lazarus/environmentoptions.xml", "<CONFIG><EnvironmentOptions><LazarusDirectory Value=\"" +
                                                                tmp / "lazarus" + "\"/></EnvironmentOptions></CONFIG>");
    std::filesystem::create_directories(tmp / "lazarus");
    const char* home = std::getenv("HOME");
    // Copied into a string because a later setenv may invalidate the pointer from getenv. The null
    // check matters since a std::string cannot be built from a null pointer.
    const std::string oldHome = home ? home : "";
    struct {
        std::string home;
        std::string ide;
    } cases[] = {
        {tmp / "home", "Lazarus in " + tmp / "lazarus"},
        // No configuration of its own: the distribution's Lazarus, when there is one.
        {tmp / "nohome", std::filesystem::exists("/usr/lib/lazarus/default") ? "Lazarus in /usr/lib/lazarus/default"
                                                                             : "Lazarus - not installed"},
    };
    for (const auto& c : cases) {
        // The child process inherits this environment, so HOME has to be set before the program
        // starts.
        setenv("HOME", c.home.c_str(), 1);
        // A Delphi IDE number is passed although the project is a Lazarus one; the output must
        // name Lazarus all the same.
        const CommandResult r = RunProfiler("options " + tmp / "app/App.lpr --ide 5");
        // The checks in this loop are non-fatal on purpose: a fatal one would leave the test
        // before HOME is restored below, and later tests would run with the temporary one.
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(HasLine(r.out, "IDE:", c.ide)) << r.out;
        EXPECT_TRUE(HasLine(r.out, "Option file:", tmp / "app/App.lpi")) << r.out;
        // The window's labels and warnings as a Lazarus project shows them: no EXE, DLL or DPR.
        EXPECT_TRUE(HasLine(r.out, "Output directory:", tmp / "app/bin")) << r.out;
        EXPECT_TRUE(HasLine(r.out, "Program dir.+units search path:", tmp / "app")) << r.out;
        EXPECT_NE(r.out.find("  Output directory does not exist !!!  (Will be created by compilation !)"), std::string::npos)
            << r.out;
        // Searched with case in the whole output. "Exe " would catch the Delphi wording "Exe
        // output directory does not exist", which must read "Output directory" here.
        for (const char* word : {"Delphi", "EXE", "DLL", "DPR", "Exe "})
            EXPECT_EQ(r.out.find(word), std::string::npos) << word << " in\n" << r.out;
    }
    setenv("HOME", oldHome.c_str(), 1);
}

TEST(OptionsCommand, UndefinedMacroIsLogged)
{
    RegistrySandbox reg;
    TempDir tmp;
    WriteFile(tmp / "App.dpr", "program App; begin end.");
    WriteFile(tmp / "App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=$(TG_E2E_UNDEFINED)\\bin\r\n");
    // Guards against a value inherited from the shell, which would make the macro defined.
    unsetenv("TG_E2E_UNDEFINED");
    const CommandResult r = RunProfiler("options " + tmp / "App.dpr --ide 4");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The heading and the entry are matched as one text, so this message must be the first in the
    // log.
    EXPECT_NE(r.out.find("Log:\n  *** Environment variable not defined: TG_E2E_UNDEFINED\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Testee directory:"), std::string::npos) << r.out;
    // An undefined macro stays visible with $ turned into !, and the backslash after it becomes a
    // slash: $(TG_E2E_UNDEFINED)\bin ends up as !(TG_E2E_UNDEFINED)/bin.
    EXPECT_NE(r.out.find("!(TG_E2E_UNDEFINED)/bin"), std::string::npos) << r.out;
}

TEST(OptionsCommand, ErrorsAndUsage)
{
    RegistrySandbox reg;
    TempDir tmp;
    WriteFile(tmp / "App.dpr", "program App; begin end.");
    // Exit code 2 stands for a faulty command line and 1 for a project file that does not exist.
    // An unknown user configuration is reported but still ends with 0. Options are accepted with a
    // blank or an equals sign before the value, and an empty value after the equals sign counts as
    // missing.
    const struct {
        std::string args;
        int exitCode;
        const char* text;
    } cases[] = {
        {"options --help", 0, "usage: profiler options"},
        {"options", 2, "no project given"},
        {"options " + tmp / "Missing.dpr", 1, "Tempograf: File does not exist: "},
        {"options " + tmp / "App.dpr --ide 6", 2, "unknown IDE number"},
        {"options " + tmp / "App.dpr --ide", 2, "--ide needs a value"},
        {"options " + tmp / "App.dpr --platform 16", 2, "platform must be 32 or 64"},
        {"options " + tmp / "App.dpr --bogus", 2, "unknown option"},
        {"options " + tmp / "App.dpr " + tmp / "App.dpr", 2, "more than one project"},
        {"options " + tmp / "App.dpr --ide 13 --config Missing", 0, "Unknown user configuration !"},
        {"options " + tmp / "App.dpr --ide=13 --config=Missing --platform=64", 0, "Windows:                       64"},
        {"options " + tmp / "App.dpr --config=", 2, "--config needs a value"},
        {"options " + tmp / "App.dpr --ide 13 --platform", 2, "--platform needs a value"},
    };
    for (const auto& c : cases) {
        const CommandResult r = RunProfiler(c.args);
        // Non-fatal, so that one failing row does not hide the others; the arguments are printed
        // to tell the rows apart.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << "\n" << r.out;
    }
}

} // namespace
