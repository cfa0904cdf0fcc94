// The program's own ProfUnInitTimer, ProfAppendResults, ProfResultatLoeschen, ProfGlobalInit1,
// ProfGetSingleRuntime and ProfResetSingleRuntime while a worker thread still measures
// (multi-thread mode): each must keep the worker out of what it changes, through the runtime lock
// that the worker's entries and exits hold.
//
// The worker tells the main thread that it has measured through a relaxed flag on purpose: a
// mutex, a condition or a pipe would order the worker's accesses before the main thread's call
// by itself, and hide from ThreadSanitizer a call that does not order them through the runtime
// lock. So these tests show their fault in the tsan tree, whether or not the two threads
// happen to overlap in time.
#include "runtime_fixture.h"

#include <atomic>
#include <thread>

using namespace runtime_test;

namespace {

class ConcurrentLifecycleTest : public RuntimeTest {
protected:
    // A worker that enters Outer, calls Inner (its exit records Outer as Inner's caller, and with
    // calling contexts takes a node of the tree) and stays in Outer; returns once it has.
    std::thread StartWorkerInOuter()
    {
        std::thread worker([this] {
            Enter(2);
            Enter(3);
            Leave(3);
            measured_.store(true, std::memory_order_relaxed);
        });
        WaitFor(measured_);
        return worker;
    }

    static void WaitFor(const std::atomic<bool>& flag)
    {
        while (!flag.load(std::memory_order_relaxed))
            std::this_thread::yield();
    }

    std::atomic<bool> measured_{false};
};

struct TableCase {
    const char* name;
    std::vector<std::string> ini;
};

class UnInitWhileMeasuringTest : public ConcurrentLifecycleTest, public testing::WithParamInterface<TableCase> {};

// The caller lists and the calling-context pool are freed while the worker's exits have been
// writing them under the lock; the worker's later exits find both switched off.
TEST_P(UnInitWhileMeasuringTest, FreesTheTablesUnderTheLock)
{
    WriteIni(GetParam().ini);
    WriteList({"2,U-Outer;/p/u.pas;1", "3,U-Inner;/p/u.pas;2"});
    Start();
    ASSERT_TRUE(chrono::g_multiThread);
    std::thread worker = StartWorkerInOuter();
    ProfUnInitTimer();
    worker.join();
    EXPECT_FALSE(chrono::g_callGraph);
    EXPECT_FALSE(chrono::g_contexts);
    EXPECT_FALSE(ProfIstAktiv());
}

INSTANTIATE_TEST_SUITE_P(Tables, UnInitWhileMeasuringTest,
                         testing::Values(TableCase{"CallerLists", {}}, TableCase{"CallingContexts", {"CALLCONTEXTS=1"}}),
                         [](const auto& row) { return std::string(row.param.name); });

// The unwinding of the open invocations reads every slot's stack and sets the unwinding flag
// that the worker's exits read under the lock.
TEST_F(ConcurrentLifecycleTest, AppendingResultsUnwindsUnderTheLock)
{
    WriteList({"2,U-Outer;/p/u.pas;1", "3,U-Inner;/p/u.pas;2"});
    Start();
    ASSERT_TRUE(chrono::g_multiThread);
    std::thread worker = StartWorkerInOuter();
    ProfAppendResults(false);
    worker.join();
    // The worker's open Outer was closed by the write, with Inner as its callee.
    const auto outer = Line("Outer");
    ASSERT_FALSE(outer.empty());
    EXPECT_EQ(outer[kCalls], "1");
    EXPECT_EQ(Line("Inner")[kCalls], "1");
    EXPECT_EQ(Line("Inner")[kCallerCount], "1");
    EXPECT_EQ(Line("Inner")[kCallerCount + 1], "2");
}

class ClearWhileMeasuringTest : public ConcurrentLifecycleTest, public testing::WithParamInterface<TableCase> {};

// The clear empties the sums, the caller lists (and the calling contexts' figures) and the
// stacks that the worker's exits have been writing under the lock. What it keeps stays: the
// worker's depth, whose cleared entry its later exit no longer matches.
TEST_P(ClearWhileMeasuringTest, ClearsUnderTheLock)
{
    WriteIni(GetParam().ini);
    WriteList({"2,U-Outer;/p/u.pas;1", "3,U-Inner;/p/u.pas;2"});
    Start();
    ASSERT_TRUE(chrono::g_multiThread);
    std::thread worker = StartWorkerInOuter();
    ProfResultatLoeschen();
    worker.join();
    EXPECT_EQ(chrono::g_slots[1].depth, 1);
    EXPECT_EQ(ProfGetSingleRuntime(3), 0);
    Enter(2);
    Enter(3);
    Leave(3);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(Line("Outer")[kCalls], "1"); // the main thread's call only
    EXPECT_EQ(Line("Inner")[kCalls], "1");
    EXPECT_EQ(Line("Inner")[kNet], "10");
    EXPECT_EQ(Line("Inner")[kCallerCount], "1");
    EXPECT_EQ(Line("Inner")[kCallerCount + 1], "2");
}

INSTANTIATE_TEST_SUITE_P(Tables, ClearWhileMeasuringTest,
                         testing::Values(TableCase{"CallerLists", {}}, TableCase{"CallingContexts", {"CALLCONTEXTS=1"}},
                                         TableCase{"MinMax", {"MINIMAX=1"}}),
                         [](const auto& row) { return std::string(row.param.name); });

// One routine's sums read and reset while the worker's exits add to them under the lock; the
// reset also sets the recursion marks of the open invocations the worker's exits read.
TEST_F(ConcurrentLifecycleTest, ResetsOneRoutineUnderTheLock)
{
    WriteList({"2,U-Outer;/p/u.pas;1", "3,U-Inner;/p/u.pas;2"});
    Start();
    ASSERT_TRUE(chrono::g_multiThread);
    std::thread worker = StartWorkerInOuter();
    EXPECT_GT(ProfGetSingleRuntime(3), 0);
    ProfResetSingleRuntime(3);
    EXPECT_EQ(ProfGetSingleRuntime(3), 0);
    worker.join();
    Enter(3);
    Leave(3);
    EXPECT_EQ(ProfGetSingleRuntime(3), 10); // the main thread's call only
}

// A worker that the program did not join goes on calling the runtime after ProfUnInitTimer
// while a new initialisation resets the tables: an entry takes the lock whether or not
// measurement is on and marks its routine as called, and an activation routine's entry and exit
// measure it (an exit waiting for the lock when measurement ended does the same); an online
// command may come from the control thread. Each of them comes before or after the resets, never
// in between.
struct LeftoverCase {
    const char* name;
    void (*calls)();
    // An online command reads the mode and the post-mortem flag before it holds the measuring
    // threads: it comes once the new initialisation has returned, ordered after the resets by
    // the API lock alone.
    bool afterTheResets = false;
};

void PrintTo(const LeftoverCase& row, std::ostream* out) { *out << row.name; }

void EnterRoutine(uint32_t n)
{
    ProfStop();
    ProfEnter(nullptr, n);
}

class NewInitialisationBesideLeftoverTest : public ConcurrentLifecycleTest,
                                            public testing::WithParamInterface<LeftoverCase> {
protected:
    void SetUp() override
    {
        ConcurrentLifecycleTest::SetUp();
        ProfIsInitialised(); // online control answers only an initialised runtime
    }
    void TearDown() override
    {
        ProfMustBeUnInitialised();
        ConcurrentLifecycleTest::TearDown();
    }
};

TEST_P(NewInitialisationBesideLeftoverTest, ResetsTheTablesUnderTheLock)
{
    WriteIni({"AUTOSTART=2"});
    WriteList({"+2,U-Act;/p/u.pas;1", "3,U-Work;/p/u.pas;2"});
    Start();
    ASSERT_TRUE(chrono::g_multiThread);
    std::atomic<bool> go{false};
    std::thread worker([&go] {
        WaitFor(go);
        GetParam().calls();
    });
    ProfUnInitTimer();
    if (!GetParam().afterTheResets)
        go.store(true, std::memory_order_relaxed);
    WriteIni({});
    WriteList({"2,U-A;/p/u.pas;1", "3,U-B;/p/u.pas;2"});
    ProfGlobalInit1();
    go.store(true, std::memory_order_relaxed);
    worker.join();
    ProfGlobalInit2();
    // The new initialisation measures from a clean state, whichever of the two came first.
    Enter(2);
    Enter(3);
    Leave(3);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(Line("A")[kCalls], "1");
    EXPECT_EQ(Line("B")[kCalls], "1");
    EXPECT_EQ(Line("B")[kNet], "10");
    EXPECT_EQ(Line("B")[kCallerCount + 1], "2");
}

INSTANTIATE_TEST_SUITE_P(Calls, NewInitialisationBesideLeftoverTest,
                         testing::Values(LeftoverCase{"Entry", [] { EnterRoutine(3); }},
                                         LeftoverCase{"ActivationRoutine",
                                                      [] {
                                                          EnterRoutine(2);
                                                          EnterRoutine(3);
                                                          ProfExit(3);
                                                          ProfExit(2);
                                                      }},
                                         LeftoverCase{"OnlineClear", [] { ProfControl(kProfControlClear); }, true}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
