// The post-mortem report: call stacks per thread, written when an exception reaches a handler.
#include "runtime_fixture.h"

#include <thread>

using namespace runtime_test;

namespace {

class PostMortemTest : public RuntimeTest {
protected:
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
                "^Tempograf: Stopping because of EXCEPTION EConvertError: bad number See " + exe_ +
                    "\\.pmr\n$");
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", "", " Call stack :", "   U-Main", "   U-Load",
                                  "   U-Parse", "", " Exception EConvertError: bad number in :",
                                  "   U-Parse", "", ""}));
    EXPECT_FALSE(std::filesystem::exists(exe_ + ".txt"));
}

TEST_F(PostMortemTest, DirectRecursionSharesOneLine)
{
    StartPostMortem();
    PomoEnter(0);
    PomoEnter(0);
    PomoEnter(0);
    EXPECT_EXIT(PomoExceStr(""), testing::ExitedWithCode(70), "EXCEPTION See ");
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", "", " Call stack :", "   U-Main (Called 3 times)",
                                  "", " Exception  in :", "   U-Main", "", ""}));
}

TEST_F(PostMortemTest, ReturnedRoutinesLeaveTheStack)
{
    StartPostMortem();
    PomoEnter(0);
    PomoEnter(1);
    PomoExit(1);
    PomoEnter(2);
    PomoEnter(7);   // not in the procedure list
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70), "");
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", "", " Call stack :", "   U-Main", "   U-Parse",
                                  "   Procedure has no name", "", " Exception E in :",
                                  "   Procedure has no name", "", ""}));
}

TEST_F(PostMortemTest, IndirectRecursionGivesTheStackUp)
{
    StartPostMortem();
    PomoEnter(0);   // A
    PomoEnter(1);   // B
    PomoEnter(0);   // A again
    PomoExit(0);    // A's entry stays on top
    PomoExit(1);    // B finds A on top: the stack is given up
    EXPECT_EQ(chrono::g_slots[0].depth, 0);
}

TEST_F(PostMortemTest, NoRoutineOpen)
{
    StartPostMortem();
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70), "");
    EXPECT_EQ(File(".pmr"), CrLf({"Post Mortem Review", "", "No traced procedure active", ""}));
}

TEST_F(PostMortemTest, SeveralThreadsAreNamed)
{
    StartPostMortem(true);
    PomoEnter(0);
    std::thread([] { PomoEnter(2); }).join();
    EXPECT_EXIT(PomoExceStr("E"), testing::ExitedWithCode(70), "");
    EXPECT_EQ(File(".pmr"),
              CrLf({"Post Mortem Review", " Thread no = 0, This is the aborting thread", "", " Call stack :",
                    "   U-Main", "", " Exception E in :", "   U-Main", "", " Thread no = 1", "",
                    " Call stack :", "   U-Parse", "", " Exception E in :", "   U-Parse", "", ""}));
}

TEST_F(PostMortemTest, ProfilingCallsDoNothingAndNoResultsAreWritten)
{
    StartPostMortem();
    Enter(0);
    Leave(0);
    ProfAppendResults(true);
    EXPECT_FALSE(std::filesystem::exists(exe_ + ".txt"));
    EXPECT_FALSE(std::filesystem::exists(exe_ + ".nev"));
}

} // namespace
