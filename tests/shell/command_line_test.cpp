// The start-up command line: which project a start names (with the IDE's switches, or as a path
// alone as Lazarus's Tools entry passes it), the program file an executable, a result file or a
// program's name stands for, and the absolute path a second start hands to the running window.
#include "shell/state/command_line.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace shell;

namespace {

class CommandLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"app/App.lpr", "app/App.lpi", "app/App", "old/Old.dpr", "old/Old.txt", "sp ace/My App.pas"})
            dir_.Write(f, "x\n");
    }
    StartupProject Take(const std::vector<std::string>& args)
    {
        return TakeStartupProject(ParseCommandLine(args), dir_.Path());
    }

    tempograf_test::TempDir dir_;
};

TEST_F(CommandLineTest, TheProjectAStartNames)
{
    const std::string lpr = dir_.File("app/App.lpr");
    struct Case {
        std::vector<std::string> args;
        bool named;
        std::string program; // "" when none is taken
        StartMode mode;
    };
    const Case cases[] = {
        // A path alone (Lazarus's Tools entry, a user's shell): that project.
        {{lpr}, true, lpr, StartMode::Profile},
        {{"app/App.lpr"}, true, lpr, StartMode::Profile}, // relative to the current directory
        // As an IDE passes it: path, then /Dn and a mode switch, in either order.
        {{lpr, "/D7"}, true, lpr, StartMode::Profile},
        {{lpr, "/VIEW", "/D7"}, true, lpr, StartMode::View},
        {{lpr, "/d7", "/clean"}, true, lpr, StartMode::Clean},
        // An executable, a Lazarus project file or a program's name stand for the program file.
        {{dir_.File("app/App.exe"), "/D3"}, true, lpr, StartMode::None},
        {{dir_.File("app/App.lpi")}, true, lpr, StartMode::None},
        {{dir_.File("app/App")}, true, lpr, StartMode::Clean},
        {{dir_.File("old/Old.txt"), "/D3"}, true, dir_.File("old/Old.dpr"), StartMode::View},
        {{dir_.File("old/OLD.exe")}, true, dir_.File("old/Old.dpr"), StartMode::None},
        // A path that begins like an IDE parameter is still a path (here a missing one).
        {{"/Dnowhere/App.lpr"}, true, "", StartMode::None},
        // An unquoted path with a blank is rejoined.
        {{dir_.File("sp"), "ace/My", "App.pas", "/D3"}, true, dir_.File("sp ace/My App.pas"), StartMode::Profile},
        // Nothing named: a mode switch without IDE parameter, a lone IDE parameter, nothing.
        {{lpr, "/PROFILE"}, false, "", StartMode::None},
        {{"/D5"}, false, "", StartMode::None},
        {{}, false, "", StartMode::None},
        // Named but missing: the start says so.
        {{dir_.File("app/Gone.lpr")}, true, "", StartMode::None},
        {{dir_.File("app/Gone.exe"), "/D3"}, true, "", StartMode::None},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        const StartupProject p = Take(c.args);
        EXPECT_EQ(p.named, c.named) << shown;
        EXPECT_EQ(p.taken, !c.program.empty()) << shown;
        EXPECT_EQ(p.programFile, c.program) << shown;
        EXPECT_EQ(p.mode, c.mode) << shown;
    }
    EXPECT_EQ(Take({dir_.File("app/Gone.exe"), "/D3"}).testedFile, dir_.File("app/Gone.dpr"));
}

TEST_F(CommandLineTest, ASecondStartSendsAnAbsolutePath)
{
    using V = std::vector<std::string>;
    const std::string cwd = dir_.Path();
    EXPECT_EQ(WithAbsoluteProjectPath({"app/App.lpr"}, cwd), V{cwd + "/app/App.lpr"});
    EXPECT_EQ(WithAbsoluteProjectPath({"App.lpr", "/D7", "/VIEW"}, cwd + "/app"),
              (V{cwd + "/app/App.lpr", "/D7", "/VIEW"}));
    EXPECT_EQ(WithAbsoluteProjectPath({"sp", "ace/My", "App.pas", "/D3"}, cwd), (V{cwd + "/sp ace/My App.pas", "/D3"}));
    // What names no project, or an absolute path, goes as it came.
    for (const V& args : {V{"/abs/App.lpr", "/D7"}, V{"/D5"}, V{"App.lpr", "/CLEAN"}, V{}})
        EXPECT_EQ(WithAbsoluteProjectPath(args, cwd), args);
    // The running window takes the path it receives as the sender meant it.
    const StartupProject p =
        TakeStartupProject(ParseCommandLine(WithAbsoluteProjectPath({"App"}, cwd + "/app")), "/elsewhere");
    EXPECT_EQ(p.programFile, cwd + "/app/App.lpr");
}

TEST(CommandLine, ParsedAsTheIdePassesIt)
{
    const CommandLine c = ParseCommandLine({"C:\\My", "Project.dpr", "/profile", "/D12"});
    EXPECT_EQ(c.projectPath, "C:\\My Project.dpr");
    EXPECT_EQ(c.ideParameter, "/D12");
    EXPECT_EQ(c.modeSwitch, "/PROFILE");
    EXPECT_EQ(c.kind, 3);
    EXPECT_EQ(c.pathParameters, 2u);
    const CommandLine lone = ParseCommandLine({"/D5"});
    EXPECT_EQ(lone.projectPath, "/D5") << "a single parameter is never classified";
    EXPECT_EQ(lone.kind, 1);
}

} // namespace
