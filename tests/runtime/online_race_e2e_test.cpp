// Online control against a busy program: a Free Pascal testee makes measured calls without a
// pause (and appends runs of its own) while commands arrive on its control socket as fast as
// the socket takes them. Bounded by the number of commands; in both thread modes.
#include "pascal_testee.h"

#include "platform/clock.h"
#include "platform/control_socket.h"
#include "platform/user_runtime_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using runtime_test::PascalTestee;
using runtime_test::RunResult;
using tempograf_test::ReadFile;
namespace fs = std::filesystem;

constexpr int kLeaves = 200;

// Sums of the calls per method over all runs of a .txt file.
std::map<std::string, long long> CallsOverAllRuns(const std::string& bytes)
{
    std::map<std::string, long long> calls;
    std::stringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream fs(line);
        std::string f;
        while (std::getline(fs, f, ';'))
            fields.push_back(f);
        if (fields.size() > 5)
            calls[fields[3]] += std::stoll(fields[5]);
    }
    return calls;
}

// The run numbers of a .tx2 file, in file order.
std::vector<int> HeaderRuns(const std::string& bytes)
{
    std::vector<int> runs;
    std::stringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_of("0123456789");
        runs.push_back(std::stoi(line.substr(first)));
    }
    return runs;
}

class OnlineRace : public PascalTestee, public testing::WithParamInterface<int> {
protected:
    void BuildRace()
    {
        ASSERT_NO_FATAL_FAILURE(Build("onlinerace", "Race.dpr"));
        // Leaf measures itself as routines 11 .. 10 + kLeaves, all named Leaf.
        std::string list = ReadFile(dir_ / "proflst.asc");
        for (int n = 11; n <= 10 + kLeaves; ++n)
            list += std::to_string(n) + ",Race-Leaf;Race.dpr;19\r\n";
        tempograf_test::WriteFile((dir_ / "proflst.asc").string(), list);
        const std::string ini = ReadFile(dir_ / "profile.ini");
        tempograf_test::WriteFile((dir_ / "profile.ini").string(),
                                  std::regex_replace(ini, std::regex("THREADS=0"),
                                                     "THREADS=" + std::to_string(GetParam())));
    }

    // Starts the program and waits until its control socket answers (its file appears before it
    // listens).
    void StartRace(int appendEvery)
    {
        fs::remove(dir_ / "stop");
        fs::remove(exe_.string() + ".txt");
        fs::remove(exe_.string() + ".tx2");
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(dir_.c_str()) != 0)
                ::_exit(126);
            const int out = ::open("run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open("run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            runtime_test::PrepareTesteeEnvironment();
            const std::string every = std::to_string(appendEvery);
            const std::string leaves = std::to_string(kLeaves);
            ::execl(exe_.c_str(), exe_.c_str(), every.c_str(), leaves.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid_, 0);
        socket_ = platform::UserRuntimeDirectory() + "/" + platform::ControlSocketName("Race", pid_);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Command("status").rfind("OK\n", 0) != 0) {
            int status;
            ASSERT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "the program ended: " << ReadFile(dir_ / "run.err");
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "no control socket";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Lets the program end and waits for it.
    RunResult FinishRace()
    {
        tempograf_test::WriteFile((dir_ / "stop").string(), "");
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = ReadFile(dir_ / "run.out");
        r.err = ReadFile(dir_ / "run.err");
        return r;
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        PascalTestee::TearDown();
    }

    std::string Command(const std::string& word) const
    {
        std::string error;
        const int fd = platform::ConnectToControlSocket(socket_, 20000, error);
        if (fd < 0)
            return "no connection: " + error;
        const uint64_t deadline = platform::MonotonicMs() + 20000;
        std::string reply;
        if (platform::SendText(fd, word + "\n", deadline))
            platform::ReceiveAll(fd, reply, 4096, deadline);
        ::close(fd);
        return reply;
    }

    pid_t pid_ = -1;
    std::string socket_;
};

// The program appends runs itself while clear commands arrive: the two never overlap, so the
// program neither dies nor writes a damaged run.
TEST_P(OnlineRace, ClearWhileTheProgramAppendsItsOwnRuns)
{
    ASSERT_NO_FATAL_FAILURE(BuildRace());
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(StartRace(1));
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(Command("clear"), "OK statistics cleared\n") << "command " << i;
        const RunResult r = FinishRace();
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<int> runs = HeaderRuns(Result(".tx2"));
        ASSERT_FALSE(runs.empty());
        for (size_t i = 1; i < runs.size(); ++i)
            ASSERT_LT(runs[i - 1], runs[i]);
        // Whole lines, each of a routine with calls.
        const std::regex line(R"(\+?\d+;Race;---;(Leaf|Step|Work);[0-9.]+;[1-9]\d*;(\d+;){8}[0-9.]+;\+?\d+;[0-9;]*\r)");
        std::stringstream txt(Result(".txt"));
        std::string l;
        while (std::getline(txt, l))
            ASSERT_TRUE(std::regex_match(l, line)) << l;
    }
}

// Writes from two clients at once while the program calls and appends runs of its own: the calls
// of all runs add up to the calls the program made, and every answer names a run of its own that
// is in the files, or says that there was nothing to write.
TEST_P(OnlineRace, WritesLoseNoCallAndNameTheirRuns)
{
    ASSERT_NO_FATAL_FAILURE(BuildRace());
    ASSERT_NO_FATAL_FAILURE(StartRace(400));
    std::vector<std::string> replies[2];
    std::thread clients[2];
    for (int c = 0; c < 2; ++c) {
        clients[c] = std::thread([this, &replies, c] {
            for (int i = 0; i < 100; ++i)
                replies[c].push_back(Command("write"));
        });
    }
    for (std::thread& t : clients)
        t.join();
    const RunResult r = FinishRace();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const std::vector<int> headers = HeaderRuns(Result(".tx2"));
    const std::set<int> inFiles(headers.begin(), headers.end());
    std::set<int> named;
    int written = 0;
    const std::regex done(R"(OK results written \(run (\d+)\)\n)");
    for (const auto& list : replies) {
        for (const std::string& reply : list) {
            std::smatch m;
            if (reply == "OK nothing to write (no call measured since the last run)\n")
                continue;
            ASSERT_TRUE(std::regex_match(reply, m, done)) << reply;
            const int run = std::stoi(m[1]);
            EXPECT_TRUE(named.insert(run).second) << "run " << run << " named twice";
            EXPECT_TRUE(inFiles.count(run)) << "run " << run << " is not in the files";
            ++written;
        }
    }
    EXPECT_GT(written, 0);

    std::smatch made;
    ASSERT_TRUE(std::regex_search(r.out, made, std::regex(R"(Work=(\d+) Step=(\d+) Leaf=(\d+))"))) << r.out;
    const std::map<std::string, long long> calls = CallsOverAllRuns(Result(".txt"));
    EXPECT_EQ(calls.count("Work") ? calls.at("Work") : 0, std::stoll(made[1]));
    EXPECT_EQ(calls.count("Step") ? calls.at("Step") : 0, std::stoll(made[2]));
    EXPECT_EQ(calls.count("Leaf") ? calls.at("Leaf") : 0, std::stoll(made[3]));
}

INSTANTIATE_TEST_SUITE_P(ThreadModes, OnlineRace, testing::Values(0, 1), [](const testing::TestParamInfo<int>& mode) {
    return mode.param ? std::string("MultiThread") : std::string("SingleThread");
});

} // namespace
