// The post-mortem report: call stacks per thread, written when an exception reaches a handler.
#include "runtime_fixture.h"

#include <atomic>
#include <thread>

#include <unistd.h>

using namespace runtime_test;

namespace {

// PomoExceStr ends the process, so the tests call it inside EXPECT_EXIT, which runs it in a child
// process. The child has the stack built up by the test, and its report is read back from disk by
// the parent.
class PostMortemTest : public RuntimeTest {
protected:
    // The settings and the procedure list have to be on disk before the two initialisation calls,
    // which run in this order. Routines 0, 1 and 2 get names; other numbers are unknown to the
    // report.
    void StartPostMortem(bool threads = false)
    {
        WriteIni({"PMR=1", threads ? "THREADS=1" : "THREADS=0"});
        WriteList({"0,U-Main;/p/u.pas;1", "1,U-Load;/p/u.pas;2", "2,U-Parse;/p/u.pas;3"});
        EXPECT_FALSE(ProfGlobalInit1());
        ProfGlobalInit2();
    }
};

TEST_F(PostMortemTest, ExceptionThreeCallsDeepNamesTheStack)
{
    StartPostMortem();
    EXPECT_EQ(File(".pmr"), "");
    PomoEnter(0);
    PomoEnter(1);
    PomoEnter(2);
    EXPECT_EXIT(PomoExceStr("EConvertError: bad number"), testing::ExitedWithCode(70),
                "^Tempograf: Stopping because of EXCEPTION EConvertError: bad number See " + exe_ + "\\.pmr\n$");
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", "", " Call stack :", "   U-Main", "   U-Load", "   U-Parse", "",
                                  " Exception EConvertError: bad number in :", "   U-Parse", "", ""}));
    EXPECT_FALSE(std::filesystem::exists(exe_ + ".txt"));
}

TEST_F(PostMortemTest, DirectRecursionSharesOneLine)
{
    StartPostMortem();
    PomoEnter(0);
    PomoEnter(0);
    PomoEnter(0);
    EXPECT_EXIT(PomoExceStr(""), testing::ExitedWithCode(70), "EXCEPTION See ");
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", "", " Call stack :", "   U-Main (Called 3 times)", "",
                                  " Exception  in :", "   U-Main", "", ""}));
}

TEST_F(PostMortemTest, ReturnedRoutinesLeaveTheStack)
{
    StartPostMortem();
    PomoEnter(0);
    PomoEnter(1);
    PomoExit(1);
    PomoEnter(2);
    PomoEnter(7); // not in the procedure list
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70), "");
    EXPECT_EQ(File(".pmr"),
              CrLf({"Post Mortem Review", "", " Call stack :", "   U-Main", "   U-Parse", "   Procedure has no name",
                    "", " Exception E in :", "   Procedure has no name", "", ""}));
}

TEST_F(PostMortemTest, IndirectRecursionLeavesTheStackAsItsEntryFoundIt)
{
    StartPostMortem();
    PomoEnter(0);                     // A
    for (int i = 0; i < 20000; ++i) { // more returns than the stack has room for
        PomoEnter(1);                 // B
        PomoEnter(0);                 // A again
        PomoExit(0);
        PomoExit(1);
    }
    EXPECT_EQ(chrono::g_slots[0].depth, 1);
    PomoEnter(1);
    PomoEnter(0);
    PomoEnter(0); // direct recursion still shares one line
    PomoEnter(2);
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70), "");
    EXPECT_EQ(File(".pmr"),
              CrLf({"Post Mortem Review", "", " Call stack :", "   U-Main", "   U-Load", "   U-Main (Called 2 times)",
                    "   U-Parse", "", " Exception E in :", "   U-Parse", "", ""}));
}

TEST_F(PostMortemTest, UnmatchedExitGivesTheStackUpAndTheReportSaysSo)
{
    StartPostMortem();
    PomoEnter(0);
    PomoEnter(1);
    PomoExit(0); // B's exit is missing: nothing on the stack can be trusted
    EXPECT_EQ(chrono::g_slots[0].depth, 0);
    EXPECT_EXIT(PomoExceStr("EAccessViolation: Access violation"), testing::ExitedWithCode(70), "See " + exe_ + "\\.pmr");
    EXPECT_EQ(File(".pmr"),
              CrLf({"Post Mortem Review", "", " Call stack unknown (the routines' entries and exits did not match)", "",
                    " Exception EAccessViolation: Access violation", "", ""}));
}

TEST_F(PostMortemTest, RoutinesEnteredAfterTheStackWasGivenUpAreMarkedIncomplete)
{
    StartPostMortem();
    PomoEnter(0);
    PomoExit(1);
    PomoEnter(2);
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70), "");
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", "",
                                  " Call stack (incomplete: the routines' entries and exits did not match) :",
                                  "   U-Parse", "", " Exception E in :", "   U-Parse", "", ""}));
}

TEST_F(PostMortemTest, NoRoutineOpenStillNamesTheException)
{
    StartPostMortem();
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70), "");
    // An empty stack without a mismatch gets this text and not "Call stack unknown".
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", "", "No traced procedure active", " Exception E", ""}));
}

TEST_F(PostMortemTest, AReportThatCannotBeWrittenIsNotNamed)
{
    StartPostMortem();
    PomoEnter(0);
    std::filesystem::remove(exe_ + ".pmr");
    ASSERT_EQ(::symlink("/dev/full", (exe_ + ".pmr").c_str()), 0);
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70),
                "^Tempograf: Stopping because of EXCEPTION E The report could not be written to " + exe_ + "\\.pmr\n$");
}

TEST_F(PostMortemTest, SeveralThreadsAreNamed)
{
    StartPostMortem(true);
    PomoEnter(0);
    std::thread([] { PomoEnter(2); }).join();
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70), "");
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", " Thread no = 0, This is the aborting thread", "",
                                  " Call stack :", "   U-Main", "", " Exception E in :", "   U-Main", "", " Thread no = 1",
                                  "", " Call stack :", "   U-Parse", "", " Exception E in :", "   U-Parse", "", ""}));
}

// Threads that enter and leave routines while others do, with the threads option on: each one's
// PomoEnter and PomoExit read the thread ids that the others' write, and the post-mortem flag
// that the end of measurement clears. The threads tell each other how far they are through a
// relaxed flag on purpose: a mutex or a join would order their accesses by itself and hide from
// ThreadSanitizer a call that does not order them through the runtime lock.
class PostMortemThreadsTest : public PostMortemTest {
protected:
    static void WaitFor(const std::atomic<bool>& flag)
    {
        while (!flag.load(std::memory_order_relaxed))
            std::this_thread::yield();
    }
    std::atomic<bool> done_{false};
};

TEST_F(PostMortemThreadsTest, ExitsReadTheThreadSlotsOthersWrite)
{
    StartPostMortem(true);
    std::thread worker([this] {
        PomoEnter(1);
        PomoExit(1);
        done_.store(true, std::memory_order_relaxed);
    });
    WaitFor(done_);
    PomoEnter(2); // the main thread's slot is written again
    worker.join();
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70), "");
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", " Thread no = 0, This is the aborting thread", "",
                                  " Call stack :", "   U-Parse", "", " Exception E in :", "   U-Parse", "", "", ""}));
}

// The report reads every thread's stack while the worker that wrote its own still runs. A report
// that cannot be opened ends nothing, so the reading happens in this process.
TEST_F(PostMortemThreadsTest, TheReportReadsTheStacksOthersWrite)
{
    StartPostMortem(true);
    std::filesystem::remove(exe_ + ".pmr");
    std::filesystem::create_directory(exe_ + ".pmr");
    std::atomic<bool> release{false};
    std::thread worker([this, &release] {
        PomoEnter(1);
        done_.store(true, std::memory_order_relaxed);
        WaitFor(release);
        PomoExit(1);
    });
    WaitFor(done_);
    PomoEnter(0);
    PomoExceStr("E"); // no report, no message: the program goes on, its stacks as they were
    release.store(true, std::memory_order_relaxed);
    worker.join();
    EXPECT_EQ(chrono::g_slots[0].depth, 1);
    EXPECT_EQ(chrono::g_slots[1].depth, 0);
}

TEST_F(PostMortemThreadsTest, TheEndOfMeasurementSwitchesItOffForEveryThread)
{
    StartPostMortem(true);
    std::thread worker([this] {
        WaitFor(done_);
        PomoEnter(1);
        PomoExit(1);
        PomoEnter(2);
    });
    ProfUnInitTimer();
    done_.store(true, std::memory_order_relaxed);
    worker.join();
    for (const chrono::ThreadSlot& slot : chrono::g_slots)
        EXPECT_EQ(slot.depth, 0);
}

TEST_F(PostMortemTest, ProfilingCallsDoNothingAndNoResultsAreWritten)
{
    StartPostMortem();
    Enter(0);
    Leave(0);
    // A final append would otherwise write both .txt and .nev, so the two missing files show that
    // it does nothing in this mode.
    ProfAppendResults(true);
    EXPECT_FALSE(std::filesystem::exists(exe_ + ".txt"));
    EXPECT_FALSE(std::filesystem::exists(exe_ + ".nev"));
}

} // namespace
