// End to end: Free Pascal testees with hand-written measuring statements, built with
// fpc -Mdelphi -dPROFILE against the interface units of the build tree, run with Chronolib
// beside them, and their result files checked.
#include "pascal_testee.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using tempograf_test::BinDir;
using tempograf_test::ReadFile;
using runtime_test::PascalTestee;
using runtime_test::RunResult;

// Result lines keyed by method name (field 4), split into fields.
std::map<std::string, std::vector<std::string>> ResultLines(const std::string& bytes)
{
    std::map<std::string, std::vector<std::string>> lines;
    std::stringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty());
        // getline takes off only the line feed, so the carriage return must still end the line. It
        // is removed before the split so that it cannot turn up as part of a field.
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        std::vector<std::string> fields;
        std::stringstream fs(line);
        std::string f;
        while (std::getline(fs, f, ';'))
            fields.push_back(f);
        // Lines with fewer than four fields have no method name and are left out. The name alone
        // is the key, so a later line with the same name replaces an earlier one, even from
        // another unit or class.
        if (fields.size() > 3)
            lines[fields[3]] = fields;
    }
    return lines;
}

// Caller groups of a result line: caller number -> calls.
std::map<std::string, std::string> Callers(const std::vector<std::string>& f)
{
    std::map<std::string, std::string> callers;
    // Field 16 holds the number of groups, and each group takes three fields from 17 on, of which
    // the third is not used here. The second group (i = 1) has its caller in field 20 and its
    // calls in field 21. at() throws on a line that is too short, which fails the test instead of
    // reading past the end.
    const int count = std::stoi(f.at(16));
    for (int i = 0; i < count; ++i)
        callers[f.at(17 + i * 3)] = f.at(18 + i * 3);
    return callers;
}

TEST_F(PascalTestee, RecursionAndMethodsInOneThread)
{
    // A fatal assertion inside Build returns only from Build. The macro ends the test as well,
    // which matters because exe_ is set only after a successful compile.
    ASSERT_NO_FATAL_FAILURE(Build("recursion", "Recurse.dpr"));
    const RunResult r = Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "fib=610\ntotal=502473\n");
    EXPECT_EQ(r.err, "");

    const std::string header = Result(".tx2");
    EXPECT_TRUE(header.rfind("1;", 0) == 0) << header; // no marker: the stamps matched
    EXPECT_NE(header.find(";MINMAXON;CALLGRON;\r\n"), std::string::npos) << header;
    // Skips the "1;" checked above, so that stoll reads the second field and stops at the next
    // semicolon.
    EXPECT_GT(std::stoll(header.substr(2)), 0) << "clock rate measured";

    auto lines = ResultLines(Result(".txt"));
    // The count is checked before the lookups because operator[] adds an empty entry for a name
    // that is missing. References such as add and fib stay valid through such insertions, as
    // std::map does not move its elements.
    ASSERT_EQ(lines.size(), 4u) << Result(".txt");
    const auto& add = lines["Add"];
    EXPECT_EQ(add[1], "Recurse");
    EXPECT_EQ(add[2], "TCounter");
    EXPECT_EQ(add[5], "2973");
    // The groups add up to the total: 1973 calls from routine 3 and 1000 from routine 4 make the
    // 2973 above. The 1973 is also Fib's own number of calls.
    EXPECT_EQ(Callers(add), (std::map<std::string, std::string>{{"3", "1973"}, {"4", "1000"}}));
    const auto& fib = lines["Fib"];
    EXPECT_EQ(fib[0], "+1"); // no caller but itself
    EXPECT_EQ(fib[5], "1973");
    EXPECT_EQ(fib[15], "+3"); // recursion
    EXPECT_GE(std::stoll(fib[13]), std::stoll(fib[9]));
    EXPECT_EQ(lines["Work"][5], "1");
    EXPECT_EQ(lines["Process/HandleMessages"][5], "1");
    // Times are cycles: every average is below the gross average of its routine.
    for (const auto& [name, f] : lines)
        EXPECT_LE(std::stoll(f[7]), std::stoll(f[11])) << name;

    // The 305 is the line that MessageRoutineSitsAtTheListedLine looks up in Chronint.pas, so both
    // expectations change together when the routine moves.
    EXPECT_EQ(Result(".tx3"), "1,.\\Chronint.pas;305\r\n2,Recurse.dpr;22\r\n3,Recurse.dpr;29\r\n"
                              "4,Recurse.dpr;39\r\n5,Recurse.dpr;49\r\n");
    // The four measured routines and this one make up the five entries of the .tx3 file.
    EXPECT_EQ(Result(".nev"), "Recurse;---;Never\r\n");

    // A second start empties the files and writes one run again.
    ASSERT_EQ(Run().exitCode, 0);
    // Each run has one header line, so a single line feed shows that the second start did not
    // append to the first one's file.
    const std::string again = Result(".tx2");
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 1);
}

TEST_F(PascalTestee, RuntimeFromTheLibraryPathAndWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(Build("recursion", "Recurse.dpr"));
    // Moving the libraries out of the program's directory leaves LD_LIBRARY_PATH as the way to
    // them. Run puts the assignment in front of its shell command, so it holds for that one run
    // and the next run finds no library.
    fs::create_directories(dir_ / "lib");
    for (const char* lib : {"libchronolib.so", "libeichlib.so", "libsteuerlib.so"})
        fs::rename(dir_ / lib, dir_ / "lib" / lib);
    RunResult r = Run("LD_LIBRARY_PATH='" + (dir_ / "lib").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ResultLines(Result(".txt")).size(), 4u);

    // The first run's results must go, or the last check would find them and say nothing about the
    // second run.
    fs::remove(exe_.string() + ".txt");
    r = Run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "fib=610\ntotal=502473\n");
    EXPECT_NE(r.err.find("Tempograf: libchronolib.so not found"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(exe_.string() + ".txt"));
}

TEST_F(PascalTestee, WithoutProfileTheProgramIsUntouched)
{
    // Build copies the runtime libraries even without -dPROFILE, so the missing .tx2 is due to the
    // program itself and not to an absent library.
    ASSERT_NO_FATAL_FAILURE(Build("recursion", "Recurse.dpr", false));
    const RunResult r = Run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "fib=610\ntotal=502473\n");
    EXPECT_FALSE(fs::exists(exe_.string() + ".tx2"));
}

TEST_F(PascalTestee, WorkerThreadsInMultiThreadAndMainThreadOnlyMode)
{
    ASSERT_NO_FATAL_FAILURE(Build("threads", "Workers.dpr"));
    RunResult r = Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = ResultLines(Result(".txt"));
    EXPECT_EQ(lines["Spin"][5], "900");
    // 800 + 100 gives the 900 calls of Spin. In the second run below, the 800 made under caller 3
    // drop out and 100 remain.
    EXPECT_EQ(Callers(lines["Spin"]), (std::map<std::string, std::string>{{"3", "800"}, {"4", "100"}}));
    EXPECT_EQ(lines["Execute"][2], "TWorker");
    EXPECT_EQ(lines["Execute"][5], "4");
    EXPECT_EQ(lines["MainWork"][5], "1");
    EXPECT_EQ(Result(".tx2").substr(0, 2), "1;");

    // Replaces the whole settings file between two runs of the same executable; nothing is
    // rebuilt.
    std::ofstream(dir_ / "profile.ini", std::ios::binary | std::ios::trunc)
        << "[PROFILER]\r\nPROFDATE=19004\r\nTHREADS=1\r\nMAINTHREADONLY=1\r\n";
    r = Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    lines = ResultLines(Result(".txt"));
    EXPECT_EQ(lines["Spin"][5], "100");
    // count() is used because lines["Execute"] would create the entry whose absence is being
    // checked.
    EXPECT_EQ(lines.count("Execute"), 0u);
    EXPECT_EQ(lines["MainWork"][5], "1");
}

TEST_F(PascalTestee, ExceptionThreeCallsDeepWritesThePostMortemReport)
{
    ASSERT_NO_FATAL_FAILURE(Build("postmortem", "Crash.dpr"));
    const RunResult r = Run();
    EXPECT_EQ(r.exitCode, 70);
    EXPECT_EQ(r.err,
              "Tempograf: Stopping because of EXCEPTION Exception: broken record 42 See " + exe_.string() + ".pmr\n");
    // The trace line reached the console before the process ended; the program did not go on.
    EXPECT_EQ(r.out.find("CrashUnit-Level1 - Start\n"), r.out.find("CrashUnit-Level1"));
    // The comparison above holds when the first mention of Level1 is its trace line, but also when
    // neither text is found. This check rules out the second case.
    EXPECT_NE(r.out.find("CrashUnit-Level1 - Start\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not reached"), std::string::npos);
    EXPECT_EQ(Result(".pmr"), "Post Mortem Review\r\n\r\n Call stack :\r\n   CrashUnit-Level1\r\n"
                              "   CrashUnit-Level2\r\n   CrashUnit-Level3\r\n\r\n"
                              " Exception Exception: broken record 42 in :\r\n   CrashUnit-Level3\r\n\r\n\r\n");
    EXPECT_FALSE(fs::exists(exe_.string() + ".txt"));
}

TEST_F(PascalTestee, WithoutTheCalibrationLibraryTheClockRateIsStillMeasured)
{
    ASSERT_NO_FATAL_FAILURE(Build("recursion", "Recurse.dpr"));
    // Has to follow Build, which copies the library beside the program. Unlike a missing
    // libchronolib.so, its absence still leaves a result file with a clock rate.
    fs::remove(dir_ / "libeichlib.so");
    const RunResult r = Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Tempograf: libeichlib.so not found"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("uncalibrated"), std::string::npos) << r.err;
    const std::string header = Result(".tx2");
    EXPECT_GT(std::stoll(header.substr(2)), 0) << header;
}

// Indirect recursion returned from 20000 times, then an exception: the stack holds exactly the
// open routines, and the program's buffered output reaches its file.
TEST_F(PascalTestee, IndirectRecursionThenAnExceptionReportsTheOpenRoutines)
{
    ASSERT_NO_FATAL_FAILURE(Build("pingpong", "PingPong.dpr"));
    const RunResult r = Run();
    EXPECT_EQ(r.exitCode, 70);
    EXPECT_EQ(r.err, "Tempograf: Stopping because of EXCEPTION EInOutError: disk gone See " + exe_.string() + ".pmr\n");
    // The four open calls alternate, so each keeps a line of its own; only direct recursion is
    // folded into one line with a count.
    EXPECT_EQ(Result(".pmr"), "Post Mortem Review\r\n\r\n Call stack :\r\n   PingPongUnit-Ping\r\n"
                              "   PingPongUnit-Pong\r\n   PingPongUnit-Ping\r\n   PingPongUnit-Pong\r\n\r\n"
                              " Exception EInOutError: disk gone in :\r\n   PingPongUnit-Pong\r\n\r\n\r\n");
    EXPECT_EQ(ReadFile(dir_ / "log.txt"), "starting\nreturned\n");
}

// The parameter is the language mode given to fpc as -M. Delphi mode is not in the list below
// because Build uses it by default in the other tests.
class LanguageMode : public PascalTestee, public testing::WithParamInterface<const char*> {};

TEST_P(LanguageMode, InstrumentedProgramBuildsAndIsMeasured)
{
    ASSERT_NO_FATAL_FAILURE(Build("modes", "Modes.pas", true, GetParam()));
    const RunResult r = Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "twice\ntwice\ntwice\nok\n");
    EXPECT_EQ(r.err, "saved\n");
    auto lines = ResultLines(Result(".txt"));
    EXPECT_EQ(lines["Twice"].at(5), "2");       // the call between StopCounting and ContinueCounting is not
    EXPECT_EQ(lines["undefined-1"].at(5), "2"); // the unit's message routine, number 1
    EXPECT_NE(Result(".tx2").find(";modes\r\n"), std::string::npos) << Result(".tx2");
}

INSTANTIATE_TEST_SUITE_P(Modes, LanguageMode, testing::Values("fpc", "objfpc", "tp", "macpas"));

// The procedure list's header names the message-processing routine at these lines.
TEST(InterfaceUnits, MessageRoutineSitsAtTheListedLine)
{
    const std::pair<const char*, int> units[] = {{"Chronint.pas", 305}, {"Chronintc.pas", 431}, {"Chronintf.pas", 227}};
    for (const auto& [unit, line] : units) {
        std::stringstream in(ReadFile(fs::path(BinDir()) / unit));
        std::string text;
        for (int i = 0; i < line; ++i)
            std::getline(in, text);
        // rfind with position 0 matches only at the start of the line, so an indented declaration
        // fails as well as one that has moved.
        EXPECT_EQ(text.rfind("procedure ProcessHandleMessages", 0), 0u) << unit << ":" << line;
    }
}

} // namespace
