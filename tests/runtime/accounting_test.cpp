// Call accounting rules that change what the result lines say: stop-counting, inherited calls,
// deactivated routines, activation routines, unmatched exits, threads.
#include "runtime_fixture.h"

#include <atomic>
#include <barrier>
#include <thread>
#include <tuple>

using namespace runtime_test;

namespace {

class AccountingTest : public RuntimeTest {};

TEST_F(AccountingTest, StopCountingHidesCalleesAndTheStoppedInterval)
{
    WriteList({"2,U-B;/p/u.pas;1", "3,U-C;/p/u.pas;2"});
    Start();
    Enter(2);       // start 20
    StopCounting(); // stop 30: B's own 10
    Enter(3);
    Leave(3);
    ContinueCounting(); // B restarts at 80
    Leave(2);           // own 10 more
    ProfAppendResults(false);
    EXPECT_TRUE(Line("C").empty());
    const auto b = Line("B");
    EXPECT_EQ(b[kCalls], "1");
    EXPECT_EQ(b[kNet], "20");
    EXPECT_EQ(b[kTotal], "20");
}

TEST_F(AccountingTest, StopAndContinueCorrectionsMoveTheBoundaries)
{
    WriteList({"2,U-B;/p/u.pas;1"});
    Start();
    ProfSetStopContinueTime(3, 4);
    Enter(2);           // start 20
    StopCounting();     // stop 30 - 3
    ContinueCounting(); // start = 60 + 4
    Leave(2);           // stop 70
    ProfAppendResults(false);
    EXPECT_EQ(Line("B")[kNet], "13");
}

TEST_F(AccountingTest, EntryAndExitCorrectionsShortenEverySegment)
{
    WriteList({"2,U-A;/p/u.pas;1", "3,U-B;/p/u.pas;2"});
    Start();
    ProfSetStartKorrEnter(1);
    ProfSetStopKorrEnter(2);
    ProfSetStartKorrExit(3);
    ProfSetStopKorrExit(4);
    Enter(2); // start 20+1
    Enter(3); // stop 30-2: A own 7; B start 40+1
    Leave(3); // stop 50-4: B own 5; A start 60+3
    Leave(2); // stop 70-4: A own 3 more
    ProfAppendResults(false);
    EXPECT_EQ(Line("B")[kNet], "5");
    EXPECT_EQ(Line("A")[kNet], "10");
    EXPECT_EQ(Line("A")[kTotal], "15");
}

TEST_F(AccountingTest, UnmatchedExitChangesNothing)
{
    WriteList({"2,U-A;/p/u.pas;1", "3,U-B;/p/u.pas;2"});
    Start();
    Enter(2);
    Leave(3); // B is not on top
    Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(Line("A")[kNet], "20"); // the unmatched exit read the counter, nothing more
    EXPECT_TRUE(Line("B").empty());
}

TEST_F(AccountingTest, InheritedCallOnTheSameObjectMergesIntoTheCaller)
{
    WriteIni({"CALLGRAPH=0", "INHERITED=1"});
    WriteList({"2,U-TChild.Create;/p/u.pas;1", "3,U-TParent.Create;/p/u.pas;2", "4,U-TOther.Run;/p/u.pas;3"});
    int object = 0, other = 0;
    Start();
    Enter(2, &object);
    Enter(3, &object); // inherited Create on the same object
    Leave(3);
    Enter(3, &other); // a different object: a real call
    Leave(3);
    Leave(2);
    ProfAppendResults(false);
    std::vector<std::string> child, parent;
    for (const auto& f : Fields(File(".txt")))
        (f[kClass] == "TChild" ? child : parent) = f;
    ASSERT_FALSE(child.empty());
    EXPECT_EQ(child[kCalls], "1");
    // Own: 10 + 10 (merged parent) + 10 (between) + 10 (after) = 40.
    EXPECT_EQ(child[kNet], "40");
    EXPECT_EQ(parent[kClass], "TParent");
    EXPECT_EQ(parent[kCalls], "1"); // only the call on the other object
}

TEST_F(AccountingTest, InheritedAndDeactivateAreOffWithTheCallGraph)
{
    WriteIni({"CALLGRAPH=1", "INHERITED=1", "DEACTIVATE=1"});
    WriteList({"2,U-TChild.Create;/p/u.pas;1", "3,U-TParent.Create;/p/u.pas;2"});
    int object = 0;
    Start();
    Enter(2, &object);
    Enter(3, &object);
    Leave(3);
    Leave(2);
    ProfAppendResults(false);
    int calls = 0;
    for (const auto& f : Fields(File(".txt")))
        calls += std::stoi(f[kCalls]);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(std::filesystem::exists(exe_ + ".swo"));
}

TEST_F(AccountingTest, DeactivatedRoutineGivesItsTimeToTheCaller)
{
    WriteIni({"CALLGRAPH=0", "DEACTIVATE=1"});
    WriteList({"2,U-Caller;/p/u.pas;1", "3,U-Short;/p/u.pas;2"});
    WriteFile(exe_ + ".swo", "U-Short\r\n");
    Start();
    Enter(2);
    Enter(3);
    Leave(3);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_TRUE(Line("Short").empty());
    EXPECT_EQ(Line("Caller")[kNet], "30");
    EXPECT_EQ(Line("Caller")[kTotal], "30");
}

TEST_F(AccountingTest, ShortLeafRoutinesAreAddedToTheDeactivationList)
{
    WriteIni({"CALLGRAPH=0", "DEACTIVATE=1"});
    WriteList({"2,U-Caller;/p/u.pas;1", "3,U-Leaf;/p/u.pas;2", "4,U-Rare;/p/u.pas;3"});
    Start();
    EXPECT_EQ(File(".swo"), ""); // created empty
    chrono::g_clockMHz = 2400;
    Enter(2);
    for (int i = 0; i < 10; ++i) {
        Enter(3);
        Leave(3);
    }
    Enter(4); // short but called only once
    Leave(4);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(Line("Leaf")[kCalls], "10");
    EXPECT_EQ(File(".swo"), "U-Leaf\r\n");
    Enter(3);
    Leave(3);
    ProfAppendResults(false);
    EXPECT_TRUE(Line("Leaf", 2).empty());
}

TEST_F(AccountingTest, ActivationRoutinesSwitchMeasurementOnWhileTheyRun)
{
    WriteIni({"AUTOSTART=2"});
    WriteList({"+2,U-Act;/p/u.pas;1", "3,U-Work;/p/u.pas;2"});
    Start();
    EXPECT_FALSE(ProfIstAktiv());
    Enter(3);
    Leave(3);
    Enter(2);
    EXPECT_TRUE(ProfIstAktiv());
    Enter(3);
    Leave(3);
    Leave(2);
    EXPECT_FALSE(ProfIstAktiv());
    Enter(3);
    Leave(3);
    ProfAppendResults(false);
    EXPECT_EQ(Line("Act")[kCalls], "1");
    EXPECT_EQ(Line("Work")[kCalls], "1");
}

TEST_F(AccountingTest, OnlyTheFirstSixteenMarksBecomeActivationRoutines)
{
    WriteIni({"AUTOSTART=2"});
    std::vector<std::string> list;
    for (int n = 2; n < 22; ++n)
        list.push_back("+" + std::to_string(n) + ",U-R" + std::to_string(n) + ";/p/u.pas;" + std::to_string(n));
    WriteList(list);
    Start();
    Enter(17); // the 16th mark
    EXPECT_TRUE(ProfIstAktiv());
    Leave(17);
    Enter(18); // the 17th mark
    EXPECT_FALSE(ProfIstAktiv());
    Leave(18);
    // The "+" is gone from every name.
    EXPECT_EQ(File(".tx3").substr(0, 2), "2,");
}

TEST_F(AccountingTest, DeactivateKeepsMeasuringWhileActivationRoutinesRun)
{
    WriteIni({"AUTOSTART=2"});
    WriteList({"+2,U-Act;/p/u.pas;1", "3,U-Work;/p/u.pas;2"});
    Start();
    ProfActivate();
    Enter(2);
    ProfDeActivate();
    EXPECT_TRUE(ProfIstAktiv());
    Enter(3);
    Leave(3);
    Leave(2);
    EXPECT_FALSE(ProfIstAktiv());
    ProfAppendResults(false);
    EXPECT_EQ(Line("Work")[kCalls], "1");
    EXPECT_EQ(Line("Act")[kCalls], "1");
}

// What may happen while an activation routine runs; none of it may leave the activation count
// off by one (the count of running activation routines), with or without ProfActivate.
struct InsideActivationCase {
    const char* name;
    void (*inside)();
};

void PrintTo(const InsideActivationCase& row, std::ostream* out) { *out << row.name; }

void FromOtherThread(int32_t command)
{
    std::thread([command] { ProfControl(command); }).join();
}

class InsideActivationTest : public RuntimeTest,
                             public testing::WithParamInterface<std::tuple<int, InsideActivationCase>> {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        ProfIsInitialised(); // online control answers only an initialised runtime
        WriteIni({"AUTOSTART=2", "THREADS=" + std::to_string(std::get<0>(GetParam()))});
        WriteList({"+2,U-Act;/p/u.pas;1", "3,U-Work;/p/u.pas;2", "+4,U-Act2;/p/u.pas;3"});
        Start();
    }
    void TearDown() override
    {
        ProfMustBeUnInitialised();
        RuntimeTest::TearDown();
    }
    static void Inside() { std::get<1>(GetParam()).inside(); }
};

TEST_P(InsideActivationTest, MeasuresWhileTheRoutineRunsAndStopsAfterIt)
{
    Enter(2);
    Inside();
    EXPECT_TRUE(ProfIstAktiv()); // the activation routine still runs
    Enter(3);
    Leave(3);
    EXPECT_EQ(ProfGetSingleRuntime(3), 10);
    Leave(2);
    EXPECT_FALSE(ProfIstAktiv());
    Enter(3);
    Leave(3);
    EXPECT_EQ(ProfGetSingleRuntime(3), 10);
}

// The program's ProfDeActivate after the routine has returned switches measurement off.
TEST_P(InsideActivationTest, DeactivationAfterTheRoutineSwitchesMeasurementOff)
{
    ProfActivate();
    Enter(2);
    Inside();
    EXPECT_TRUE(ProfIstAktiv());
    Leave(2);
    EXPECT_TRUE(ProfIstAktiv());
    ProfDeActivate();
    EXPECT_FALSE(ProfIstAktiv());
    ProfResultatLoeschen();
    Enter(3);
    Leave(3);
    EXPECT_EQ(ProfGetSingleRuntime(3), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, InsideActivationTest,
    testing::Combine(testing::Values(0, 1),
                     testing::Values(InsideActivationCase{"AppendResults", [] { ProfAppendResults(false); }},
                                     InsideActivationCase{"OnlineWrite", [] { FromOtherThread(kProfControlWrite); }},
                                     InsideActivationCase{"OnlineClear", [] { FromOtherThread(kProfControlClear); }},
                                     InsideActivationCase{"ClearAll", [] { ProfResultatLoeschen(); }},
                                     // An activation routine entered while counting is stopped
                                     // opens no invocation; its exit matches none.
                                     InsideActivationCase{"StoppedCounting",
                                                          [] {
                                                              StopCounting();
                                                              ProfStop();
                                                              ProfEnter(nullptr, 4);
                                                              ProfExit(4);
                                                              ContinueCounting();
                                                          }})),
    [](const auto& row) {
        return std::string(std::get<1>(row.param).name) + (std::get<0>(row.param) ? "MultiThread" : "SingleThread");
    });

TEST_F(AccountingTest, ResetSingleRuntimeAndClearAll)
{
    WriteList({"2,U-A;/p/u.pas;1"});
    Start();
    Enter(2);
    Leave(2);
    EXPECT_EQ(ProfGetSingleRuntime(2), 10);
    ProfResetSingleRuntime(2);
    EXPECT_EQ(ProfGetSingleRuntime(2), 0);
    Enter(2);
    Leave(2);
    ProfResultatLoeschen();
    ProfAppendResults(false);
    EXPECT_EQ(File(".txt"), "");
}

// A reset clears only the part of each stack that was used since the last one; whatever a
// program left there, also while invocations stay open across the reset, must not survive.
TEST_F(AccountingTest, ResetsClearEveryStackEntryAndNestingCountUsedSinceTheLast)
{
    WriteList({"2,U-A;/p/u.pas;1", "3,U-B;/p/u.pas;2", "4,U-C;/p/u.pas;3"});
    Start();
    const auto clean = [](int deepest) {
        for (int d = 1; d <= deepest; ++d) {
            EXPECT_EQ(ProfGetEntryTime(d), 0) << "entry " << d;
            EXPECT_EQ(chrono::g_stacks[0][d].routine, chrono::kNoRoutine) << "entry " << d;
        }
        for (uint32_t n = 2; n <= 4; ++n)
            EXPECT_EQ(chrono::g_nesting[0][n], 0) << "routine " << n;
    };
    Enter(2);
    Enter(3);
    Enter(4);
    Leave(4);
    Leave(3);
    Leave(2);
    ProfResultatLoeschen();
    clean(3);

    Enter(2);
    Enter(2);
    ProfResultatLoeschen(); // the depth stays 2; both entries are cleared under it
    clean(2);
    Enter(3); // entry 3, above the cleared ones
    ProfResultatLoeschen();
    clean(3);

    // After the statistics reset of a written run, a new run starts from clean entries.
    ProfDeActivate();
    ProfActivate();
    Enter(2);
    Enter(3);
    Enter(4);
    ProfAppendResults(false);
    clean(3);
}

// --- threads ---------------------------------------------------------------------------------

class ThreadTest : public RuntimeTest {};

// Every thread enters routine 2, waits until all have, then leaves.
void RunThreads(int count)
{
    std::barrier sync(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&] {
            ProfStop();
            ProfEnter(nullptr, 2);
            sync.arrive_and_wait();
            ProfExit(2);
        });
    }
    for (auto& t : threads)
        t.join();
}

TEST_F(ThreadTest, ThirtyTwoThreadsAtOnceAreCounted)
{
    WriteList({"2,U-Worker;/p/u.pas;1"});
    Start();
    RunThreads(31); // with the main thread's slot 0: 32 slots
    RunThreads(31); // slots are freed when a thread's stack empties
    ProfAppendResults(false);
    EXPECT_EQ(Line("Worker")[kCalls], "62");
}

TEST_F(ThreadTest, ThirtyThirdThreadEndsTheProcess)
{
    WriteList({"2,U-Worker;/p/u.pas;1"});
    Start();
    Enter(2); // the main thread holds slot 0
    EXPECT_EXIT(RunThreads(32), testing::ExitedWithCode(70), "^Tempograf: Too many threads \\(Max\\. is 32\\)\n$");
}

TEST_F(ThreadTest, SeparateStacksPerThread)
{
    WriteList({"2,U-Outer;/p/u.pas;1", "3,U-Inner;/p/u.pas;2"});
    Start();
    Enter(2);
    std::thread worker([] {
        ProfStop();
        ProfEnter(nullptr, 3);
        ProfExit(3);
    });
    worker.join();
    Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(Line("Outer")[kCalls], "1");
    EXPECT_EQ(Line("Inner")[kCalls], "1");
    // The worker's routine did not run inside Outer on Outer's stack.
    EXPECT_EQ(Line("Inner")[kCallerCount], "0");
    EXPECT_EQ(Line("Outer")[kCallerCount + 1], "0");
}

TEST_F(ThreadTest, MainThreadOnlyIgnoresWorkers)
{
    WriteIni({"MAINTHREADONLY=1"});
    WriteList({"2,U-Main;/p/u.pas;1", "3,U-Worker;/p/u.pas;2"});
    Start();
    Enter(2);
    Leave(2);
    RunThreads(2);
    std::thread([] {
        ProfStop();
        ProfEnter(nullptr, 3);
        ProfExit(3);
    }).join();
    ProfAppendResults(false);
    EXPECT_EQ(Line("Main")[kCalls], "1");
    EXPECT_TRUE(Line("Worker").empty());
}

TEST_F(ThreadTest, StackDepthLimit)
{
    WriteIni({"THREADS=0"});
    WriteList({"2,U-Deep;/p/u.pas;1"});
    Start();
    for (int i = 0; i < 15999; ++i)
        Enter(2);
    EXPECT_EXIT(Enter(2), testing::ExitedWithCode(70), "^Tempograf: Stack overflow \\(Max\\. stackdepth is 16000\\)\n$");
    for (int i = 0; i < 15999; ++i)
        Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(Line("Deep")[kCalls], "15999");
}

} // namespace
