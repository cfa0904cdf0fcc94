// Options, the procedure list, the reference count and the fatal conditions of start-up.
#include "runtime_fixture.h"

#include "chronolib/clock_rate.h"
#include "eichlib/calibration.h"

#include <sys/stat.h>

#include <atomic>
#include <thread>

using namespace runtime_test;

namespace {

class LifecycleTest : public RuntimeTest {};

struct OptionCase {
    const char* name;
    std::string ini; // whole profile.ini; "" = no file
    bool activeAfterStart;
    const char* header; // .tx2 line of one run with one call
};

class OptionTest : public RuntimeTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(OptionTest, OptionsDecideModeAndHeader)
{
    const OptionCase& c = GetParam();
    // An empty text writes no file at all, so this table cannot express a profile.ini that exists
    // but is empty.
    if (!c.ini.empty())
        WriteFile(dir_ + "/profile.ini", c.ini);
    WriteList({"2,U-A;/p/u.pas;1"});
    Start();
    EXPECT_EQ(ProfIstAktiv(), c.activeAfterStart);
    // ManualStart comes out of Start inactive, and inactive calls are not counted; switching on
    // here gives every case the one call its header line needs.
    ProfActivate();
    Enter(2);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(File(".tx2"), c.header);
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionTest,
    testing::Values(
        OptionCase{"NoFile", "", true, "1;0;MINMAXOFF;CALLGRON;\r\n"},
        OptionCase{"Garbled", std::string("\x01\xff[PROF\r\n==;;\0x", 15), true, "1;0;MINMAXOFF;CALLGRON;\r\n"},
        OptionCase{"KeysAnyCase", "[profiler]\r\nminimax=1\r\nCallGraph=0\r\n", true, "1;0;MINMAXON;CALLGROFF;\r\n"},
        OptionCase{"ManualStart", "[PROFILER]\r\nAUTOSTART=0\r\n", false, "1;0;MINMAXOFF;CALLGRON;\r\n"},
        OptionCase{"OtherSection", "[OTHER]\r\nMINIMAX=1\r\n", true, "1;0;MINMAXOFF;CALLGRON;\r\n"},
        OptionCase{"LfLineEnds", "[PROFILER]\nMINIMAX=1\n", true, "1;0;MINMAXON;CALLGRON;\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LifecycleTest, MainThreadOnlyNeedsThreads)
{
    WriteIni({"THREADS=0", "MAINTHREADONLY=1"});
    Start();
    EXPECT_FALSE(chrono::g_mainThreadOnly);
    EXPECT_FALSE(chrono::g_multiThread);
}

TEST_F(LifecycleTest, ProcedureListLines)
{
    WriteList({"12,Unit-TFoo.Bar;rest",
               "12,Unit-Second;other", // the first name wins, but the line is kept
               "abc,Unit-Skipped;x",   // not a number: skipped
               ",Unit-Empty;x",        // no number: skipped
               "", "+13,Unit-Marked;/p/u.pas;5"});
    Start();
    EXPECT_EQ(File(".tx3"), "12,rest\r\n12,other\r\n13,/p/u.pas;5\r\n");
    Enter(12);
    Leave(12);
    ProfAppendResults(true);
    const auto f = Line("Bar");
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[kUnit], "Unit");
    EXPECT_EQ(f[kClass], "TFoo");
    EXPECT_EQ(File(".nev"), "Unit;---;Marked\r\n");
}

TEST_F(LifecycleTest, ResultFilesAreEmptiedAtStart)
{
    WriteFile(exe_ + ".txt", "old\r\n");
    WriteFile(exe_ + ".tx2", "old\r\n");
    Start();
    EXPECT_EQ(File(".txt"), "");
    EXPECT_EQ(File(".tx2"), "");
}

TEST_F(LifecycleTest, ReferenceCountNamesFirstAndLastUser)
{
    // Counting up returns the new count, counting down the old one, so 1 marks the first user as
    // well as the last. The pairs balance, leaving the count where it began.
    EXPECT_EQ(ProfIsInitialised(), 1);
    EXPECT_EQ(ProfIsInitialised(), 2);
    EXPECT_EQ(ProfMustBeUnInitialised(), 2);
    EXPECT_EQ(ProfMustBeUnInitialised(), 1);
}

// A second initialisation in one process (the reference count allows it) starts afresh: after a
// multi-thread run whose last exit was a worker's, the exits of a single-thread run are measured,
// not averaged as if another thread had run in between.
TEST_F(LifecycleTest, SecondInitialisationForgetsTheLastMeasuringThread)
{
    WriteList({"2,U-A;/p/u.pas;1"});
    Start();
    std::thread([] {
        Enter(2);
        Leave(2);
    }).join();
    ProfAppendResults(true);
    ASSERT_EQ(Line("A")[kNet], "10");
    ProfUnInitTimer();

    WriteIni({"THREADS=0"});
    Start();
    Enter(2);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_EQ(Line("A")[kNet], "10");
}

// A thread that enters a routine and stays in it until the object ends; constructed once it has
// entered.
class ThreadInRoutine {
public:
    explicit ThreadInRoutine(uint32_t routine)
        : thread_([this, routine] {
              ProfStop();
              ProfEnter(nullptr, routine);
              entered_.store(true);
              while (!release_.load())
                  std::this_thread::yield();
          })
    {
        while (!entered_.load())
            std::this_thread::yield();
    }
    ~ThreadInRoutine()
    {
        release_.store(true);
        thread_.join();
    }
    ThreadInRoutine(const ThreadInRoutine&) = delete;
    ThreadInRoutine& operator=(const ThreadInRoutine&) = delete;

private:
    std::atomic<bool> entered_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

// A second initialisation forgets the slots of the first: the exit of a thread that it does not
// know goes to the highest slot in use now (here a worker's, whose open invocation it closes),
// not to a slot that only the first initialisation's threads used.
TEST_F(LifecycleTest, SecondInitialisationForgetsTheHighestSlotOfTheFirst)
{
    WriteList({"2,U-A;/p/u.pas;1"});
    Start();
    Enter(2);
    {
        const ThreadInRoutine second(2);
        std::thread([] {
            Enter(2);
            Leave(2);
        }).join();
    }
    Leave(2);
    ASSERT_EQ(chrono::g_highestSlot, 2u); // three threads measured at once
    ProfUnInitTimer();

    Start();
    const ThreadInRoutine worker(2); // slot 1
    std::thread([] { Leave(2); }).join();
    EXPECT_EQ(ProfGetSingleRuntime(2), 10);
}

TEST_F(LifecycleTest, ClockRateBeforeCalibrationIsZero)
{
    Start();
    EXPECT_EQ(GetMHZ(), 0);
}

TEST(ClockRate, SnapsToNominalRatesWithinThreeMHz)
{
    const std::pair<double, double> cases[] = {{2401, 2400}, {2000, 2000}, {2397.5, 2400}, {2403, 2403},
                                               {34, 33},     {3001, 3000}, {4000, 4000}};
    for (auto [measured, expected] : cases)
        EXPECT_EQ(chrono::SnapToNominalRate(measured), expected) << measured;
}

// --- fatal conditions -------------------------------------------------------------------------

struct FatalCase {
    const char* name;
    std::vector<std::string> ini;
    std::vector<std::string> list;
    const char* message; // regex of the stderr text after "Tempograf: "
};

class FatalStartTest : public RuntimeTest, public testing::WithParamInterface<FatalCase> {};

TEST_P(FatalStartTest, EndsTheProcessWithTheMessage)
{
    const FatalCase& c = GetParam();
    WriteIni(c.ini);
    WriteList(c.list);
    // Start runs in the death test's child process, so its exit leaves the test program running.
    // The anchors make the message the whole of stderr.
    EXPECT_EXIT(Start(), testing::ExitedWithCode(70), std::string("^Tempograf: ") + c.message + "\n$");
}

INSTANTIATE_TEST_SUITE_P(
    ProcedureList, FatalStartTest,
    testing::Values(FatalCase{"NoSemicolon",
                              {},
                              {"2,U-A;/p;1", "3,U-B"},
                              "Please re-profile this program with Tempograf V12\\.0 or above"},
                    FatalCase{"NumberTooLarge", {}, {"2,U-A;/p;1", "64000,U-B;/p;2"}, "Too many procedures"},
                    FatalCase{"NegativeNumber", {}, {"-1,U-B;/p;2"}, "Too many procedures"},
                    FatalCase{"EmptyMethodName",
                              {"CALLGRAPH=0", "INHERITED=1"},
                              {"2,U-TFoo.;/p;1"},
                              "File proflst\\.asc contains error: Empty methode name"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LifecycleTest, LocationFileThatCannotBeCreatedIsFatal)
{
    // A directory in the file's place makes opening it for writing fail even for root, which
    // permission bits would not.
    WriteList({"2,U-A;/p;1"});
    ::mkdir((exe_ + ".tx3").c_str(), 0755);
    EXPECT_EXIT(Start(), testing::ExitedWithCode(70),
                "^Tempograf: ERROR at file access \\[" + exe_ + "\\.tx3\\]: Is a directory\n$");
}

TEST_F(LifecycleTest, DeactivationListThatCannotBeReadIsFatal)
{
    // DEACTIVATE counts only with the call graph off; otherwise the .swo file would not come into
    // play.
    WriteIni({"CALLGRAPH=0", "DEACTIVATE=1"});
    WriteList({"2,U-A;/p;1"});
    ::mkdir((exe_ + ".swo").c_str(), 0755);
    EXPECT_EXIT(Start(), testing::ExitedWithCode(70),
                "^Tempograf: ERROR at file access \\[" + exe_ + "\\.swo\\]: not a regular file\n$");
}

// --- calibration arithmetic ----------------------------------------------------------------------

// A stand-in measurement: calls of true cost 57 cycles, clamped at 0 like the runtime does.
double ClampedCost(int64_t correction, void* calls)
{
    // Counts the measurements, so that the test can limit how many a search takes.
    ++*static_cast<int*>(calls);
    return correction >= 57 ? 0.0 : double(57 - correction);
}

TEST(Eichlib, SmallestCorrectionReachesTheTarget)
{
    int calls = 0;
    EXPECT_EQ(EichSmallestCorrection(ClampedCost, &calls, 0.5, 100000), 57);
    EXPECT_LT(calls, 20);
    EXPECT_EQ(EichSmallestCorrection(ClampedCost, &calls, 7.0, 100000), 50);
    EXPECT_EQ(EichSmallestCorrection(ClampedCost, &calls, 100.0, 100000), 0);
    EXPECT_EQ(EichSmallestCorrection(ClampedCost, &calls, 0.5, 40), 40); // limit reached
    EXPECT_EQ(EichSmallestCorrection(ClampedCost, &calls, 0.5, 57), 57);
    EXPECT_EQ(EichSmallestCorrection(nullptr, nullptr, 0.5, 100), 0);
}

TEST(Eichlib, Median)
{
    std::vector<int64_t> v{5, 1, 9, 3, 7};
    // Sorted, the values are 1, 3, 5, 7, 9; the middle one as given would be 9.
    EXPECT_EQ(EichMedian(v.data(), 5), 5);
    EXPECT_EQ(EichMedian(nullptr, 0), 0);
}

} // namespace
