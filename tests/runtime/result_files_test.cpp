// The result files as the viewer reads them, byte for byte, and the call accounting behind
// their numbers.
#include "runtime_fixture.h"

#include <sys/stat.h>

using namespace runtime_test;

namespace {

class ResultFilesTest : public RuntimeTest {};

TEST_F(ResultFilesTest, ChainOfThreeCallsGivesExactFiles)
{
    WriteList({"1,Chronint-Application.Process/HandleMessages;/p/Chronint.pas;305", "2,Alpha-A;/p/alpha.pas;10",
               "3,Beta-B;/p/beta.pas;20", "4,Gamma-C;/p/gamma.pas;30", "5,Delta-D;/p/delta.pas;40"});
    Start();
    Enter(2);
    Enter(3);
    Enter(4);
    Leave(4);
    Leave(3);
    Leave(2);
    ProfAppendResults(true);

    EXPECT_EQ(File(".tx2"), "1;0;MINMAXOFF;CALLGRON;\r\n");
    // Ordered by the sort key of the first two name characters: Be, Al, Ga.
    // C's gross time (10) is B's child time; B's gross time (30) is A's child time.
    EXPECT_EQ(File(".txt"), "1;Beta;---;B;40.00;1;0;20;0;20;0;30;0;30;60.00;3;1;2;1;30;1;4;1;10;\r\n"
                            "+1;Alpha;---;A;40.00;1;0;20;0;20;0;50;0;50;100.00;2;0;1;3;1;30;\r\n"
                            "1;Gamma;---;C;20.00;1;0;10;0;10;0;10;0;10;20.00;4;1;3;1;10;0;\r\n");
    EXPECT_EQ(File(".tx3"), "1,/p/Chronint.pas;305\r\n2,/p/alpha.pas;10\r\n3,/p/beta.pas;20\r\n"
                            "4,/p/gamma.pas;30\r\n5,/p/delta.pas;40\r\n");
    EXPECT_EQ(File(".nev"), "Chronint;Application;Process/HandleMessages\r\nDelta;---;D\r\n");
}

TEST_F(ResultFilesTest, DirectRecursionKeepsOwnTimeOutOfChildSum)
{
    WriteList({"2,U-A;/p/u.pas;1"});
    Start();
    Enter(2);
    Enter(2);
    Enter(2);
    Leave(2);
    Leave(2);
    Leave(2);
    ProfAppendResults(false);
    const auto f = Line("A");
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[kCalls], "3");
    EXPECT_EQ(f[kNet], "50");
    EXPECT_EQ(f[kTotal], "50");      // net + child: the child sum is 0
    EXPECT_EQ(f[kNumber], "+2");     // recursion flag
    EXPECT_EQ(f[kCallerCount], "0"); // a routine is never its own caller
    EXPECT_EQ(f[0], "+1");
}

// Indirect and direct recursion mixed, an activation change that abandons nested invocations
// and a run closed with invocations open: the child sums lose exactly the nested time.
TEST_F(ResultFilesTest, RecursionCorrectionOverNestedAndAbandonedInvocations)
{
    WriteList({"2,U-A;/p/u.pas;1", "3,U-B;/p/u.pas;2", "4,U-C;/p/u.pas;3"});
    Start();
    ProfActivate();
    Enter(2); // A
    Enter(3); //  B
    Enter(2); //   A (nested)
    Enter(4); //    C
    Leave(4);
    Enter(3); //    B (nested)
    Enter(3); //     B (direct)
    Leave(3);
    Leave(3);
    Leave(2);
    Enter(2);         //   A (nested again)
    Enter(3);         //    B (nested)
    Enter(4);         //     C
    ProfDeActivate(); // abandons all of them
    ProfActivate();
    Enter(4); // C
    Enter(2); //  A
    Enter(4); //   C (nested)
    Enter(2); //    A (nested)
    Leave(2);
    Enter(4);                 //    C (nested twice)
    ProfAppendResults(false); // closes C, C, A, C
    // calls, net, net + child, average gross: the walk over the open entries on every exit
    // gave these figures, and so must any quicker way to the same sums.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{{"A", {"5", "60", "0", "30"}},
                                                                                 {"B", {"4", "30", "0", "10"}},
                                                                                 {"C", {"5", "70", "10", "32"}}};
    for (const auto& [method, values] : expected) {
        const auto f = Line(method);
        ASSERT_FALSE(f.empty()) << method;
        EXPECT_EQ((std::vector<std::string>{f[kCalls], f[kNet], f[kTotal], f[kAvgGross]}), values) << method;
    }
}

TEST_F(ResultFilesTest, MinimaxAndGrossAverages)
{
    WriteIni({"MINIMAX=1"});
    WriteList({"2,U-Outer;/p/u.pas;1", "3,U-Inner;/p/u.pas;2"});
    Start();
    Enter(2);
    Leave(2); // net 10
    Enter(2);
    Enter(3);
    Leave(3);
    Leave(2); // net 20, gross 30
    ProfAppendResults(false);
    EXPECT_EQ(File(".tx2"), "1;0;MINMAXON;CALLGRON;\r\n");
    const auto f = Line("Outer");
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[kMinNet], "10");
    EXPECT_EQ(f[kAvgNet], "15");
    EXPECT_EQ(f[kMaxNet], "20");
    EXPECT_EQ(f[kNet], "30");
    EXPECT_EQ(f[kMinGross], "10");
    EXPECT_EQ(f[kAvgGross], "20");
    EXPECT_EQ(f[kMaxGross], "30");
}

TEST_F(ResultFilesTest, TwoRunsAreNumberedAndTheSecondStartsFromZero)
{
    WriteList({"2,U-A;/p/u.pas;1"});
    Start();
    Enter(2);
    Leave(2);
    Enter(2);
    Leave(2);
    ProfAppendResults(false);
    Enter(2);
    Leave(2);
    ProfAppendResults(false);
    ProfAppendResults(false); // nothing called: no lines, but the number is used up
    Enter(2);
    Leave(2);
    ProfAppendResults(true);
    EXPECT_EQ(File(".tx2"), "1;0;MINMAXOFF;CALLGRON;\r\n2;0;MINMAXOFF;CALLGRON;\r\n"
                            "4;0;MINMAXOFF;CALLGRON;\r\n");
    EXPECT_EQ(Line("A", 1)[kCalls], "2");
    EXPECT_EQ(Line("A", 2)[kCalls], "1");
    EXPECT_TRUE(Line("A", 3).empty());
    EXPECT_EQ(Line("A", 4)[kCalls], "1");
}

// Each written run says what its times are worth: the calls of its result lines, the
// correction each call lost, the calibration's spread, and the measured threads' waits for a
// processor against the run's wall-clock time.
TEST_F(ResultFilesTest, EveryWrittenRunHasItsQualityLine)
{
    WriteList({"2,U-A;/p/u.pas;1", "3,U-B;/p/u.pas;2"});
    ProfSetStartKorrEnter(1);
    ProfSetStopKorrEnter(2);
    ProfSetStartKorrExit(3);
    ProfSetStopKorrExit(4);
    ProfSetKorrSpread(3);
    Start();
    for (int i = 0; i < 3; ++i) {
        Enter(2);
        Enter(3);
        Leave(3);
        Leave(2);
    }
    ProfAppendResults(false);
    ProfAppendResults(false); // nothing called: no line, the number is used up
    ProfSetKorrSpread(-5);    // nonsense is no spread
    Enter(3);
    Leave(3);
    ProfAppendResults(true);
    const auto lines = Fields(File(".txq"));
    ASSERT_EQ(lines.size(), 2u) << File(".txq");
    struct Expected {
        std::string run, calls, spread;
    } expected[] = {{"1", "CALLS=6", "SPREAD=3"}, {"3", "CALLS=1", "SPREAD=0"}};
    for (size_t k = 0; k < 2; ++k) {
        const auto& f = lines[k];
        ASSERT_EQ(f.size(), 8u);
        EXPECT_EQ(f[0], expected[k].run);
        EXPECT_EQ(f[1], expected[k].calls);
        EXPECT_EQ(f[2], "CORRECTION=10");
        EXPECT_EQ(f[3], expected[k].spread);
        // Real scheduler figures: present, and the one thread's wait within the run.
        auto value = [&](size_t i, const char* key) {
            EXPECT_EQ(f[i].rfind(key, 0), 0u) << f[i];
            return std::stoll(f[i].substr(std::string(key).size()));
        };
        const long long wait = value(4, "WAIT="), waitMax = value(5, "WAITMAX="), wall = value(6, "WALL=");
        EXPECT_GE(value(7, "THREADS="), 1); // threads of earlier tests in this process count too
        EXPECT_GE(wait, 0);
        EXPECT_EQ(waitMax, wait);
        EXPECT_GT(wall, 0);
        EXPECT_LE(wait, wall);
    }
    // A new execution starts the file afresh, as it does the .txt.
    Start();
    EXPECT_EQ(File(".txq"), "");
}

TEST_F(ResultFilesTest, OpenInvocationsAreClosedWhenResultsAreAppended)
{
    WriteList({"2,U-Main;/p/u.pas;1", "3,U-Work;/p/u.pas;2"});
    Start();
    Enter(2);
    Enter(3);
    ProfAppendResults(false);
    EXPECT_EQ(Line("Main")[kCalls], "1");
    EXPECT_EQ(Line("Work")[kCalls], "1");
    // The abandoned invocations' exits are unmatched and change nothing.
    Leave(3);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_TRUE(Line("Main", 2).empty());
}

TEST_F(ResultFilesTest, SeventeenCallersFoldIntoARestGroup)
{
    std::vector<std::string> list{"2,U-Target;/p/u.pas;1"};
    for (int c = 10; c < 27; ++c)
        list.push_back(std::to_string(c) + ",U-Caller" + std::to_string(c) + ";/p/u.pas;" + std::to_string(c));
    WriteList(list);
    Start();
    for (int c = 10; c < 27; ++c) {
        const int times = c < 13 ? 2 : 1; // 20 calls from 17 callers
        for (int k = 0; k < times; ++k) {
            Enter(c);
            Enter(2);
            Leave(2);
            Leave(c);
        }
    }
    ProfAppendResults(false);
    const auto f = Line("Target");
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[kCalls], "20");
    ASSERT_EQ(f[kCallerCount], "16");
    ASSERT_EQ(f.size(), size_t(kCallerCount + 1 + 16 * 3 + 1));
    EXPECT_EQ(f[kCallerCount + 1 + 15 * 3], "0");     // the rest entry
    EXPECT_EQ(f[kCallerCount + 1 + 15 * 3 + 1], "2"); // two callers folded into it
    // Every caller lists the target as its one callee.
    const auto caller = Line("Caller20");
    EXPECT_EQ(caller[kCallerCount], "0");
    EXPECT_EQ(caller[kCallerCount + 1], "1");
    EXPECT_EQ(caller[kCallerCount + 2], "2");
}

TEST_F(ResultFilesTest, NameSplitsAndGeneratedNames)
{
    WriteList({"2,TFoo.Bar;/p/u.pas;1", "3,Unit-Proc;/p/u.pas;2"});
    Start();
    Enter(2);
    Leave(2);
    Enter(3);
    Leave(3);
    Enter(77); // not in the procedure list
    Leave(77);
    ProfAppendResults(false);
    const auto a = Line("Bar");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a[kUnit], "No Unit");
    EXPECT_EQ(a[kClass], "TFoo");
    const auto b = Line("Proc");
    EXPECT_EQ(b[kUnit], "Unit");
    EXPECT_EQ(b[kClass], "---");
    const auto g = Line("undefined-77");
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g[kUnit], "method");
    EXPECT_EQ(g[kClass], "name");
}

TEST_F(ResultFilesTest, HeaderMarksStampMismatchAndComment)
{
    WriteIni({"PROFDATE=1234"});
    WriteList({"2,U-A;/p/u.pas;1"});
    Start();
    ProfSetComment("after tuning");
    Enter(2); // stamp 0, PROFDATE 1234
    Leave(2);
    ProfAppendResults(false);
    ProfStop();
    ProfEnter(nullptr, (1234u << 16) | 2);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(File(".tx2"), "+1;0;MINMAXOFF;CALLGRON;after tuning\r\n2;0;MINMAXOFF;CALLGRON;after tuning\r\n");
}

TEST_F(ResultFilesTest, CallGraphOffWritesNoGroups)
{
    WriteIni({"CALLGRAPH=0"});
    WriteList({"2,U-A;/p/u.pas;1", "3,U-B;/p/u.pas;2"});
    Start();
    Enter(2);
    Enter(3);
    Leave(3);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(File(".tx2"), "1;0;MINMAXOFF;CALLGROFF;\r\n");
    const auto b = Line("B");
    EXPECT_EQ(b[0], "+1");
    EXPECT_EQ(b[kCallerCount], "0");
    EXPECT_EQ(b[kCallerCount + 1], "0");
}

TEST_F(ResultFilesTest, UnwritableResultFileIsReportedAndTheTesteeGoesOn)
{
    WriteList({"2,U-A;/p/u.pas;1"});
    // A directory where the result file should be: no user, root included, can write it.
    ::mkdir((exe_ + ".txt").c_str(), 0755);
    Start();
    Enter(2);
    Leave(2);
    testing::internal::CaptureStderr();
    ProfAppendResults(false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Tempograf: ERROR writing to result file [" + exe_ + ".txt]: Is a directory\n");
    EXPECT_EQ(File(".tx2"), "1;0;MINMAXOFF;CALLGRON;\r\n");
    // Statistics were reset: the next run starts from zero and is still counted.
    Enter(2);
    Leave(2);
    testing::internal::CaptureStderr();
    ProfAppendResults(false);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(File(".tx2"), "1;0;MINMAXOFF;CALLGRON;\r\n2;0;MINMAXOFF;CALLGRON;\r\n");
}

TEST_F(ResultFilesTest, UnwritableHeaderFileStopsTheRunOnly)
{
    WriteList({"2,U-A;/p/u.pas;1"});
    ::mkdir((exe_ + ".tx2").c_str(), 0755);
    Start();
    Enter(2);
    Leave(2);
    testing::internal::CaptureStderr();
    ProfAppendResults(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tempograf: ERROR writing to result header file [" + exe_ + ".tx2]: Is a directory\n");
    EXPECT_EQ(File(".txt"), "");
}

TEST_F(ResultFilesTest, AFullDiskIsReportedForEveryResultFileItCuts)
{
    // Each file in turn on a full disk (/dev/full accepts the open and fails every write).
    struct Case {
        const char* ext;
        const char* message;
    };
    const Case cases[] = {
        {".txt", "ERROR writing to result file"},
        {".tx2", "ERROR writing to result header file"},
        {".nev", "ERROR writing to result file"},
        {".txq", "ERROR writing to result file"},
    };
    for (const Case& c : cases) {
        WriteList({"2,U-A;/p/u.pas;1", "3,U-B;/p/u.pas;2"});
        Start();
        const std::string path = exe_ + c.ext;
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
        Enter(2);
        Leave(2);
        testing::internal::CaptureStderr();
        ProfAppendResults(true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Tempograf: " + std::string(c.message) + " [" + path + "]: No space left on device\n")
            << c.ext;
        ::unlink(path.c_str());
        ProfUnInitTimer();
    }
}

TEST_F(ResultFilesTest, MissingProcedureListIsReportedAndCallsGetGeneratedNames)
{
    testing::internal::CaptureStderr();
    Start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tempograf: ERROR at file access [" + dir_ +
                  "/proflst.asc]: the file does not exist No measurement results will be stored!\n");
    Enter(5);
    Leave(5);
    ProfAppendResults(true);
    EXPECT_FALSE(Line("undefined-5").empty());
    EXPECT_EQ(File(".nev"), "");
}

TEST_F(ResultFilesTest, BackupCopiesCarryUserDateAndTime)
{
    WriteIni({"BACKUP=1"});
    WriteList({"2,U-A;/p/u.pas;1"});
    Start();
    Enter(2);
    Leave(2);
    ProfAppendResults(false); // not final: no copies
    size_t copies = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        copies += e.path().filename().string().rfind("testee-", 0) == 0;
    EXPECT_EQ(copies, 0u);
    ProfAppendResults(true);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("testee-", 0) == 0)
            names.push_back(n);
    }
    ASSERT_EQ(names.size(), 5u); // .txt, .tx2, .tx3, .nev and the runs' quality lines
    for (const auto& n : names) {
        const std::string copy = ReadFile(dir_ + "/" + n);
        const std::string ext = n.substr(n.size() - 3);
        EXPECT_EQ(copy, File("." + ext)) << n;
        // testee-USER-YYMMDD-hhmm.ext
        const size_t dot = n.rfind('.');
        ASSERT_GE(dot, 12u);
        EXPECT_EQ(n[dot - 5], '-') << n;
        EXPECT_EQ(n[dot - 12], '-') << n;
    }
}

} // namespace
