// Every subcommand's command line as the program reads it: the help on stdout, a usage error as
// "profiler COMMAND: what is wrong" and the usage on stderr with exit code 2, and the spellings
// each command accepts getting past the reading (to the missing file).
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

using tempograf_test::BinDir;
using tempograf_test::ReadFile;
using tempograf_test::TempDir;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

class UsageErrors : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TEMPOGRAF_REGISTRY", dir_.File("registry.reg").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    // Runs "profiler ARGS" in the scratch directory (ARGS as a shell would split them).
    Outcome Profiler(const std::string& args)
    {
        const std::string command = "cd '" + dir_.Path() + "' && '" + BinDir() + "/profiler' " + args +
                                    " >out.txt 2>err.txt </dev/null";
        const int status = std::system(command.c_str());
        Outcome o;
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = ReadFile(dir_.File("out.txt"));
        o.err = ReadFile(dir_.File("err.txt"));
        return o;
    }

    TempDir dir_;
};

TEST_F(UsageErrors, EachCommandsHelpGoesToStdout)
{
    for (const char* command : {"profile", "postmortem", "clean", "recover", "options", "tune", "view", "report",
                                "control", "screenshots", "open-source", "remote"}) {
        for (const char* help : {"--help", "-h"}) {
            const Outcome o = Profiler(std::string(command) + " " + help);
            EXPECT_EQ(o.exitCode, 0) << command << " " << help << "\n" << o.err;
            EXPECT_EQ(o.out.rfind(std::string("usage: profiler ") + command, 0), 0u) << command << "\n" << o.out;
            EXPECT_EQ(o.err, "") << command;
        }
    }
}

TEST_F(UsageErrors, OneFormOnStderrWithExitCodeTwo)
{
    const struct {
        const char* args;
        const char* line; // stderr's first line; nullptr: the usage alone
    } cases[] = {
        {"profile", "profiler profile: no project given"},
        {"profile --bogus x.lpr", "profiler profile: unknown option '--bogus'"},
        {"profile -x x.lpr", "profiler profile: unknown option '-x'"},
        {"profile x.lpr y.lpr", "profiler profile: more than one project given"},
        {"profile x.lpr --threads=1", "profiler profile: unknown option '--threads=1'"},
        {"profile x.lpr --activation", "profiler profile: --activation needs a value"},
        {"profile x.lpr --activation sometimes", "profiler profile: --activation must be start, api or methods"},
        {"profile x.lpr --class-library=qt", "profiler profile: --class-library must be vcl, clx or fmx"},
        {"profile x.lpr --ide 6", "profiler profile: unknown IDE number '6'"},
        {"profile x.lpr --config=", "profiler profile: --config needs a value"},
        {"postmortem x.lpr --activation api", "profiler postmortem: unknown option '--activation'"},
        {"postmortem x.lpr --minmax", "profiler postmortem: unknown option '--minmax'"},
        {"clean x.lpr --trace", "profiler clean: unknown option '--trace'"},
        {"clean x.lpr --class-library vcl", "profiler clean: unknown option '--class-library'"},
        {"recover", "profiler recover: no project given"},
        {"recover x.lpr --threads", "profiler recover: unknown option '--threads'"},
        {"recover x.lpr --platform 16", "profiler recover: --platform must be 32 or 64"},
        {"options x.lpr --fpc=1", "profiler options: unknown option '--fpc=1'"},
        {"options x.lpr --ide", "profiler options: --ide needs a value"},
        {"tune --build make", "profiler tune: --build and --run are both needed"},
        {"tune --build ''", "profiler tune: --build needs a command"},
        {"tune --build make --run ./x --passes 0", "profiler tune: --passes must be a number from 1 to 1000"},
        {"tune --build make --run ./x --passes", "profiler tune: --passes needs a number"},
        {"tune --build make --run ./x --call-graph", "profiler tune: --call-graph cannot be combined with deactivation"},
        {"view", "profiler view: no result file"},
        {"view -x", "profiler view: unknown option -x"},
        {"view a.txt b.txt", "profiler view: only one result file"},
        {"view a.txt --units hours", "profiler view: --units takes auto, us, ms or s"},
        {"view a.txt --cycles --units=ms", "profiler view: --cycles and --units exclude each other"},
        {"view a.txt --cycles=1", "profiler view: unknown option --cycles=1"},
        {"report", "profiler report: no result file"},
        {"report a.txt --run 1.5", "profiler report: --run needs a whole number"},
        {"report a.txt --sort nosuch", "profiler report: unknown --sort column"},
        {"report a.txt --table nosuch", "profiler report: unknown --table name"},
        {"report a.txt --exclude-below 7", "profiler report: --exclude-below takes 1, 10, 100 or 1000"},
        {"report a.txt --json", "profiler report: --callgrind, --json, --folded and --speedscope need a file name"},
        {"report a.txt --fail-if-slower -1", "profiler report: --fail-if-slower takes a percentage of 0 or more"},
        {"report a.txt --fail-if-slower 5",
         "profiler report: --fail-if-slower needs a history file to compare with (--compare)"},
        {"report a.txt --emulate 2", "profiler report: --emulate and --mhz go together"},
        {"control --bogus", "profiler control: unknown option '--bogus'"},
        {"control --socket", "profiler control: unknown option '--socket'"},
        {"control x", nullptr},
        {"control --list extra", nullptr},
        {"screenshots", "profiler screenshots: no directory given"},
        {"screenshots a b", "profiler screenshots: unexpected argument 'b'"},
        {"screenshots a --language", "profiler screenshots: unexpected argument '--language'"},
        {"open-source a b", "profiler open-source: one request only"},
        {"open-source --wait=1", "profiler open-source: unknown option '--wait=1'"},
        {"open-source", nullptr},
        {"remote bogus", nullptr},
        {"remote instrument extra", nullptr},
    };
    for (const auto& c : cases) {
        const Outcome o = Profiler(c.args);
        EXPECT_EQ(o.exitCode, 2) << c.args << "\n" << o.err;
        EXPECT_EQ(o.out, "") << c.args;
        const std::string command = std::string(c.args).substr(0, std::string(c.args).find(' '));
        const std::string usage = "usage: profiler " + command;
        if (c.line)
            EXPECT_EQ(o.err.rfind(std::string(c.line) + "\n" + usage, 0), 0u) << c.args << "\n" << o.err;
        else
            EXPECT_EQ(o.err.rfind(usage, 0), 0u) << c.args << "\n" << o.err;
    }
}

// What is read gets past the reading: to the project or result that does not exist (exit 1).
TEST_F(UsageErrors, AcceptedSpellingsReachTheMissingFile)
{
    const struct {
        const char* args;
        const char* line;
    } cases[] = {
        {"profile missing.lpr --activation=api --no-threads --define 'A;B' --define=C --ide=1 --config Mine",
         "Tempograf: File does not exist: missing.lpr"},
        {"profile missing.lpr --no-online-window --class-library FMX /D5 --platform=64",
         "Tempograf: File does not exist: missing.lpr"},
        {"postmortem missing.lpr --trace --no-local-routines --class-library=clx",
         "Tempograf: File does not exist: missing.lpr"},
        {"clean missing.lpr --delete-results --no-delete-history --define X",
         "Tempograf: File does not exist: missing.lpr"},
        {"options missing.lpr --fpc --ide 1 --platform 32", "Tempograf: File does not exist: missing.lpr"},
        {"recover missing.lpr --config=Release", "Tempograf: File does not exist: missing.lpr"},
        {"tune missing.lpr --build=true --run true --passes=2 --minmax", "Tempograf: File does not exist: missing.lpr"},
    };
    for (const auto& c : cases) {
        const Outcome o = Profiler(c.args);
        EXPECT_EQ(o.exitCode, 1) << c.args << "\n" << o.err;
        EXPECT_NE(o.err.find(c.line), std::string::npos) << c.args << "\n" << o.err;
    }
}

} // namespace
