// Online control from a thread that does not measure, as Steuerlib's serving thread calls it:
// open invocations of the measuring thread are closed by a write, the measuring thread keeps
// its slot, stop and clear act between two measured events, in both thread modes.
#include "runtime_fixture.h"

#include <thread>

using namespace runtime_test;

namespace {

class OnlineControlTest : public RuntimeTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        ProfIsInitialised();
    }
    void TearDown() override
    {
        ProfMustBeUnInitialised();
        RuntimeTest::TearDown();
    }
    static int32_t FromOtherThread(int32_t command)
    {
        int32_t result = 0;
        std::thread t([&] { result = ProfControl(command); });
        t.join();
        return result;
    }
    static ProfControlState State()
    {
        ProfControlState s{};
        std::thread t([&] { ProfGetControlState(&s); });
        t.join();
        return s;
    }
};

TEST_P(OnlineControlTest, StartWriteStopWriteClear)
{
    WriteIni({"AUTOSTART=0", "THREADS=" + std::to_string(GetParam())});
    WriteList({"2,U-Main;/p/u.pas;1", "3,U-Work;/p/u.pas;2"});
    Start();
    Enter(3);
    Leave(3); // inactive: not counted
    EXPECT_EQ(State().active, 0);

    ASSERT_EQ(FromOtherThread(kProfControlStart), 1);
    Enter(2);
    Enter(3);
    Leave(3);
    const ProfControlState measuring = State();
    EXPECT_EQ(measuring.active, 1);
    EXPECT_EQ(measuring.calls, 2);
    EXPECT_EQ(measuring.threads, 1);
    EXPECT_EQ(measuring.multiThread, GetParam());
    EXPECT_EQ(std::string(measuring.resultBase), exe_);

    // Main still open: closed and counted. The answer names the run.
    ASSERT_EQ(FromOtherThread(kProfControlWrite), kProfControlNothingWritten + 1);
    EXPECT_EQ(State().runsWritten, 1);
    EXPECT_EQ(State().active, 1);
    Leave(2); // its exit is unmatched now and changes nothing
    Enter(3);
    Leave(3);
    ASSERT_EQ(FromOtherThread(kProfControlStop), 1);
    Enter(3);
    Leave(3); // stopped: not counted
    ASSERT_EQ(FromOtherThread(kProfControlWrite), kProfControlNothingWritten + 2);
    // Nothing called since: the run number is used up, nothing is appended.
    ASSERT_EQ(FromOtherThread(kProfControlWrite), kProfControlNothingWritten);

    ASSERT_EQ(FromOtherThread(kProfControlStart), 1);
    Enter(3);
    Leave(3);
    ASSERT_EQ(FromOtherThread(kProfControlClear), 1);
    EXPECT_EQ(State().calls, 0);
    Enter(3);
    Leave(3);
    ProfAppendResults(true);

    // No thread marker: the writes from the other thread left slot 0 to the measuring thread.
    EXPECT_EQ(File(".tx2"), "1;0;MINMAXOFF;CALLGRON;\r\n2;0;MINMAXOFF;CALLGRON;\r\n"
                            "4;0;MINMAXOFF;CALLGRON;\r\n");
    EXPECT_EQ(Line("Main", 1)[kCalls], "1");
    EXPECT_EQ(Line("Work", 1)[kCalls], "1");
    EXPECT_TRUE(Line("Main", 2).empty());
    EXPECT_EQ(Line("Work", 2)[kCalls], "1");
    EXPECT_EQ(Line("Work", 4)[kCalls], "1");
}

INSTANTIATE_TEST_SUITE_P(ThreadModes, OnlineControlTest, ::testing::Values(0, 1));

TEST_F(RuntimeTest, ControlNeedsAMeasuringRuntime)
{
    WriteIni({"PMR=1"});
    WriteList({"2,U-Main;/p/u.pas;1"});
    ProfIsInitialised();
    Start();
    EXPECT_EQ(ProfControl(kProfControlStart), 0);
    ProfMustBeUnInitialised();
    EXPECT_EQ(ProfControl(kProfControlWrite), 0); // no longer initialised
}

TEST_F(RuntimeTest, UnknownControlCommand)
{
    WriteList({"2,U-Main;/p/u.pas;1"});
    ProfIsInitialised();
    Start();
    EXPECT_EQ(ProfControl(0), -1);
    EXPECT_EQ(ProfControl(5), -1);
    ProfMustBeUnInitialised();
}

} // namespace
