// Programs started from an argument vector: arguments arrive unchanged, start failures are told
// apart from programs that fail, a detached program runs on without us.
#include "platform/program_start.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/test_support.h"

using namespace platform;
using tempograf_test::TempDir;

TEST(ProgramStart, ArgumentsArriveAsTheyAreWithoutAShell)
{
    TempDir dir;
    const std::string out = dir.File("args");
    // Words a shell would expand, split or run: each must arrive as one literal argument.
    const std::vector<std::string> tricky = {"a b", "$(touch " + dir.File("ran") + ")", "x;y", "'q\"", "*", ""};
    std::vector<std::string> argv = {"/bin/sh", "-c", "for a; do printf '%s|' \"$a\"; done > \"$0\"", out};
    argv.insert(argv.end(), tricky.begin(), tricky.end());
    std::string error;
    ASSERT_EQ(RunAndWait(argv, error), 0) << error;
    std::string expected;
    for (const std::string& w : tricky)
        expected += w + "|";
    EXPECT_EQ(dir.Read("args"), expected);
    EXPECT_FALSE(tempograf_test::Exists(dir.File("ran")));
}

TEST(ProgramStart, ExitCodesAndStartFailures)
{
    std::string error;
    EXPECT_EQ(RunAndWait({"/bin/sh", "-c", "exit 3"}, error), 3);
    EXPECT_EQ(RunAndWait({"/bin/sh", "-c", "kill -9 $$"}, error), 128 + 9);
    EXPECT_EQ(RunAndWait({"sh", "-c", "exit 0"}, error), 0); // found in PATH

    struct Case {
        std::vector<std::string> argv;
    } cases[] = {{{}}, {{""}}, {{"/nonexistent/editor", "x"}}, {{"tempograf-no-such-program"}}};
    for (const Case& c : cases) {
        error.clear();
        EXPECT_EQ(RunAndWait(c.argv, error), -1);
        EXPECT_FALSE(error.empty());
        error.clear();
        EXPECT_FALSE(StartDetached(c.argv, error));
        EXPECT_FALSE(error.empty());
    }
    error.clear();
    RunAndWait({"/nonexistent/editor"}, error);
    EXPECT_NE(error.find("/nonexistent/editor"), std::string::npos) << error;
}

TEST(ProgramStart, DetachedProgramRunsOnInItsOwnSession)
{
    TempDir dir;
    std::string error;
    // The program waits until it may write, so it is certainly still running when we return.
    ASSERT_TRUE(StartDetached({"/bin/sh", "-c",
                               "while [ ! -e \"$0/go\" ]; do sleep 0.02; done; "
                               "ps -o sid= -p $$ > \"$0/sid\"; read x; echo \"[$x]\" > \"$0/stdin\"",
                               dir.Path()},
                              error))
        << error;
    dir.Write("go", "");
    for (int i = 0; i < 250 && !tempograf_test::Exists(dir.File("stdin")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(dir.Read("stdin"), "[]\n"); // stdin is /dev/null, not ours
    const std::string sid = dir.Read("sid");
    EXPECT_NE(std::stol(sid.empty() ? "0" : sid), long(getsid(0)));
}
