// profile.ini and the sources under real profiler processes that are killed or run side by side.
// A run killed at any write leaves profile.ini with its old text or its complete new one, never
// empty or cut, and the user's comments, sections and keys stay. While one run works on a project
// a second (profile, postmortem, clean or recover) is refused and changes nothing; two runs
// started together never lose the user's lines.
#include "instrumenter/project_lock.h"
#include "platform/named_mutex.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using tempograf_test::BinDir;
using tempograf_test::ReadFile;
using tempograf_test::WriteFile;

const std::string kUserIni = "; my notes: measure Calc only\r\n"
                             "[PROFILER]\r\n"
                             "TEST=TEST\r\n"
                             "MINIMAX=1\r\n"
                             "MYKEY=kept by the user\r\n"
                             "\r\n"
                             "[MINE]\r\n"
                             "NOTE=also kept\r\n";

struct Shell {
    int exitCode = -1;
    std::string out;
};

class RunLock : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tempograf-runlock-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        ::setenv("TEMPOGRAF_REGISTRY", (root_ / "registry.reg").c_str(), 1);
        work_ = root_ / "work";
        const std::string crlf = "\r\n";
        WriteFile((work_ / "app.lpr").string(), "program app;" + crlf + "uses Calc;" + crlf + "begin" + crlf +
                                                    "  WriteLn(Calc.Twice(2));" + crlf + "end." + crlf);
        WriteFile((work_ / "Calc.pas").string(),
                  "unit Calc;" + crlf + "interface" + crlf + "function Twice(A: Integer): Integer;" + crlf +
                      "implementation" + crlf + "function Twice(A: Integer): Integer;" + crlf + "begin" + crlf +
                      "  Result := A * 2;" + crlf + "end;" + crlf + "end." + crlf);
        WriteFile(Ini(), kUserIni);
    }
    void TearDown() override
    {
        if (!HasFailure()) {
            std::error_code ec;
            fs::remove_all(root_, ec);
        }
    }

    std::string Project() const { return (work_ / "app.lpr").string(); }
    std::string Ini() const { return (work_ / "profile.ini").string(); }
    std::string Command(const std::string& command) const
    {
        return "'" + BinDir() + "/profiler' " + command + " '" + Project() + "'";
    }
    Shell Run(const std::string& cmd, const std::string& outName = "out.txt")
    {
        const fs::path out = root_ / outName;
        const int status = std::system((cmd + " > '" + out.string() + "' 2>&1").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
    }
    // Starts a command in the background (its own process group); its output goes to outName.
    pid_t Start(const std::string& cmd, const std::string& outName)
    {
        const std::string line = "exec " + cmd + " > '" + (root_ / outName).string() + "' 2>&1";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    static int Wait(pid_t pid)
    {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Every file of the project directory with its bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(work_))
            files[e.path().filename().string()] = ReadFile(e.path());
        return files;
    }
    // The sources back as they were: what a killed run left is recovered, then cleaned.
    void Restore()
    {
        ASSERT_EQ(Run(Command("recover")).exitCode, 0);
        ASSERT_EQ(Run(Command("clean")).exitCode, 0);
    }
    static std::string WithoutStamp(const std::string& ini)
    {
        return std::regex_replace(ini, std::regex("PROFDATE=[0-9]+"), "PROFDATE=N");
    }
    // True when process pid holds an exclusive flock on the file at path, as the kernel lists it
    // (a look that takes no lock itself, so it cannot get in the way of the process).
    static bool Holds(pid_t pid, const std::string& path)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return false;
        std::ifstream locks("/proc/locks");
        std::string line;
        const std::string inode = ":" + std::to_string(st.st_ino) + " ";
        while (std::getline(locks, line)) {
            std::istringstream fields(line);
            std::string number, kind, mode, access, owner, where;
            fields >> number >> kind >> mode >> access >> owner >> where;
            if (kind == "FLOCK" && access == "WRITE" && owner == std::to_string(pid) &&
                (where + " ").find(inode) != std::string::npos)
                return true;
        }
        return false;
    }
    std::string Refusal() const
    {
        return "Another run is working on this project, try again when it has ended: " + work_.string();
    }

    fs::path root_;
    fs::path work_;
};

// The profiler killed at each of its writes and renames in turn (strace), bounded by the run's
// number of such calls: profile.ini holds the user's text or the run's complete text.
TEST_F(RunLock, AKilledRunLeavesProfileIniOldOrNewNeverEmptyOrCut)
{
    ASSERT_EQ(Run("command -v strace").exitCode, 0) << "strace is needed";
    ASSERT_EQ(Run(Command("profile")).exitCode, 0);
    const std::string complete = WithoutStamp(ReadFile(Ini()));
    ASSERT_NE(complete.find("MYKEY=kept by the user\r\n"), std::string::npos) << complete;
    ASSERT_NE(complete.find("[MINE]\r\nNOTE=also kept\r\n"), std::string::npos) << complete;
    ASSERT_NE(complete.find("PMR=0\r\n"), std::string::npos) << complete;
    Restore();

    const fs::path trace = root_ / "strace.txt";
    int kills = 0;
    for (int n = 1; n <= 400; ++n) {
        WriteFile(Ini(), kUserIni);
        Run("strace -o '" + trace.string() + "' -e trace=write,rename,renameat2 " +
            "-e inject=write,rename,renameat2:signal=KILL:when=" + std::to_string(n) + " " + Command("profile"));
        if (ReadFile(trace).find("+++ killed by SIGKILL +++") == std::string::npos)
            break; // the run made fewer such calls
        ++kills;
        const std::string ini = ReadFile(Ini());
        EXPECT_TRUE(ini == kUserIni || WithoutStamp(ini) == complete) << "killed at call " << n << ", profile.ini:\n"
                                                                      << ini;
        Restore();
        if (HasFailure())
            return;
    }
    EXPECT_GT(kills, 5);
}

// A run stopped while it holds the project: every other run is refused and changes nothing; the
// stopped one then ends as usual. Bounded rounds: a run may end before it is caught holding.
TEST_F(RunLock, ASecondRunWhileOneWorksIsRefusedAndChangesNothing)
{
    const std::string lock = platform::NamedMutex::LockFilePath(instrumenter::ProjectLock::Name(work_.string()));
    bool caught = false;
    for (int round = 0; round < 20 && !caught; ++round) {
        const pid_t first = Start(Command("profile"), "first.txt");
        bool held = false;
        while (!(held = Holds(first, lock)) && ::waitpid(first, nullptr, WNOHANG) == 0)
            ::usleep(1000); // between two looks
        if (!held) {
            Restore(); // it ended before it was seen holding the project
            continue;
        }
        ::kill(first, SIGSTOP);
        // kill() returns before the process has stopped: wait until it has, so that nothing it
        // writes meanwhile is taken for a change by the second runs.
        int stopped = 0;
        while (::waitpid(first, &stopped, WUNTRACED) < 0 && errno == EINTR) {
        }
        if (!WIFSTOPPED(stopped)) {
            Restore(); // it ended before the stop reached it
            continue;
        }
        caught = Holds(first, lock);
        if (caught) {
            const auto before = Files();
            for (const char* command : {"profile", "postmortem", "clean", "recover"}) {
                const Shell second = Run(Command(command));
                EXPECT_EQ(second.exitCode, 1) << command << "\n" << second.out;
                EXPECT_NE(second.out.find(Refusal()), std::string::npos) << command << "\n" << second.out;
            }
            EXPECT_EQ(Files(), before);
        }
        ::kill(first, SIGCONT);
        EXPECT_EQ(Wait(first), 0) << ReadFile(root_ / "first.txt");
        const std::string ini = ReadFile(Ini());
        EXPECT_NE(ini.find("MYKEY=kept by the user\r\n"), std::string::npos) << ini;
        Restore();
    }
    EXPECT_TRUE(caught) << "no run was seen holding its project";
}

// Two runs started together, ten rounds: one may be refused, the other completes; the user's
// lines in profile.ini survive every round.
TEST_F(RunLock, TwoRunsStartedTogetherKeepTheUsersLines)
{
    for (int round = 0; round < 10; ++round) {
        WriteFile(Ini(), kUserIni);
        const pid_t a = Start(Command("profile"), "a.txt");
        const pid_t b = Start(Command("profile"), "b.txt");
        const int codes[] = {Wait(a), Wait(b)};
        const std::string outs[] = {ReadFile(root_ / "a.txt"), ReadFile(root_ / "b.txt")};
        int completed = 0;
        for (int i = 0; i < 2; ++i) {
            if (codes[i] == 0)
                ++completed;
            else
                EXPECT_NE(outs[i].find(Refusal()), std::string::npos) << "round " << round << "\n" << outs[i];
        }
        EXPECT_GE(completed, 1) << "round " << round;
        const std::string ini = ReadFile(Ini());
        for (const char* line : {"; my notes: measure Calc only\r\n", "MYKEY=kept by the user\r\n", "[MINE]\r\n",
                                 "NOTE=also kept\r\n", "PMR=0\r\n"})
            EXPECT_NE(ini.find(line), std::string::npos) << "round " << round << ": " << line << "\n" << ini;
        Restore();
        if (HasFailure())
            return;
    }
}

} // namespace
