// The program's own ProfUnInitTimer and ProfAppendResults while a worker thread still measures
// (multi-thread mode): both must keep the worker out of what they change, through the runtime
// lock that the worker's entries and exits hold.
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
        while (!measured_.load(std::memory_order_relaxed))
            std::this_thread::yield();
        return worker;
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

} // namespace
