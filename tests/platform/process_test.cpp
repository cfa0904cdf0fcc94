// Clock, environment and message sink: the small facilities of the runtime.
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/message_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>
#include <unistd.h>

using namespace platform;

TEST(Clock, CountersAdvance)
{
    const uint64_t c0 = ReadCycleCounter();
    const uint64_t m0 = MonotonicMs();
    SleepMs(20);
    EXPECT_GT(ReadCycleCounter(), c0);
    EXPECT_GE(MonotonicMs() - m0, 19u);
    EXPECT_EQ(uint32_t(MonotonicMs()) - TickCountMs() <= 1u, true);
}

TEST(Clock, ThreadIdsDiffer)
{
    const uint32_t main = CurrentThreadId();
    EXPECT_EQ(main, uint32_t(getpid())); // the main thread's id is the process id
    uint32_t other = 0;
    std::thread t([&] { other = CurrentThreadId(); });
    // The join has to come before other is read: it ends the thread's access and makes its write
    // visible here.
    t.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, main);
}

TEST(Clock, LocalTimeMatchesTheCLibrary)
{
    const time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    const LocalTime lt = GetLocalTime();
    // struct tm counts years from 1900 and months from 0, while LocalTime holds the calendar
    // numbers.
    EXPECT_EQ(lt.year, t.tm_year + 1900);
    EXPECT_EQ(lt.month, t.tm_mon + 1);
    EXPECT_EQ(lt.day, t.tm_mday);
    EXPECT_GE(lt.millisecond, 0);
    EXPECT_LT(lt.millisecond, 1000);
    EXPECT_EQ(lt.dayOfWeek, t.tm_wday);
}

TEST(Environment, VariablesUserAndDirectories)
{
    setenv("TG_TEST_VAR", "", 1);
    std::string v = "x";
    // A variable set to nothing still counts as set, and the "x" in v is overwritten.
    EXPECT_TRUE(GetEnv("TG_TEST_VAR", v));
    EXPECT_EQ(v, "");
    unsetenv("TG_TEST_VAR");
    EXPECT_FALSE(GetEnv("TG_TEST_VAR", v));
    // This form can't tell an unset variable from an empty one; both give "".
    EXPECT_EQ(GetEnv("TG_TEST_VAR"), "");
    EXPECT_FALSE(UserName().empty());
    const std::string exeDir = ExecutableDirectory();
    ASSERT_FALSE(exeDir.empty());
    EXPECT_EQ(exeDir.front(), '/');
    // Callers add the slash themselves, as the next check does.
    EXPECT_NE(exeDir.back(), '/');
    // This ties the test to the file name of its own program, which has to be
    // platform_process_test.
    EXPECT_EQ(access((exeDir + "/platform_process_test").c_str(), X_OK), 0);
    EXPECT_EQ(ModuleDirectory(reinterpret_cast<const void*>(&ExecutableDirectory)), exeDir);
    EXPECT_FALSE(HomeDirectory().empty());
}

namespace {
// A copy of the text, so that it can be compared after ShowMessage has returned.
std::string g_seen;
// The context has to point to an int, since the cast below is unchecked.
void Hook(const char* text, void* context)
{
    g_seen = text;
    *static_cast<int*>(context) += 1;
}
} // namespace

TEST(MessageSink, StderrLineOrHook)
{
    testing::internal::CaptureStderr();
    ShowMessage("Error loading proflst.asc");
    // A long message has to arrive whole, not cut to some buffer size.
    ShowMessage(std::string(3000, 'x').c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Tempograf: Error loading proflst.asc\nTempograf: " + std::string(3000, 'x') + "\n");

    int calls = 0;
    SetMessageHook(&Hook, &calls);
    testing::internal::CaptureStderr();
    ShowMessage("to the window");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_seen, "to the window");
    EXPECT_EQ(calls, 1);
    // The hook has to go before calls leaves scope, or a later message would count through a
    // dangling pointer.
    SetMessageHook(nullptr, nullptr);
}
