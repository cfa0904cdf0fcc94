// Faults injected into real profile and clean runs: every write, truncate, rename, link and
// unlink of the profiler fails in turn (strace -e inject), or the profiler is killed there.
// After each such run every source holds its text from before the run, or its complete new
// text, or its backup holds the old one; `profiler recover` and `profiler clean` then give
// every source back as it was. A run that finds backups changes nothing until they are settled.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using tempograf_test::BinDir;
using tempograf_test::ReadFile;
using tempograf_test::WriteFile;

using Texts = std::map<std::string, std::string>;

struct Shell {
    int exitCode = -1;
    std::string out;
};

class FaultInjection : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tempograf-faults-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        ::setenv("TEMPOGRAF_REGISTRY", (root_ / "registry.reg").c_str(), 1);
        work_ = root_ / "work";
        const std::string crlf = "\r\n";
        sources_ = {
            {"app.lpr", "program app;" + crlf + "uses Calc, Store;" + crlf + "begin" + crlf +
                            "  Store.Put(Calc.Twice(2));" + crlf + "end." + crlf},
            {"Calc.pas", "unit Calc;" + crlf + "interface" + crlf + "function Twice(A: Integer): Integer;" + crlf +
                             "implementation" + crlf + "{$I calc.inc}" + crlf + "function Twice(A: Integer): Integer;" +
                             crlf + "begin" + crlf + "  Result := Helper(A) * 2;" + crlf + "end;" + crlf + "end." + crlf},
            {"calc.inc",
             "function Helper(A: Integer): Integer;" + crlf + "begin" + crlf + "  Result := A;" + crlf + "end;" + crlf},
            {"Store.pas", "unit Store;" + crlf + "interface" + crlf + "procedure Put(A: Integer);" + crlf +
                              "implementation" + crlf + "uses SysUtils;" + crlf + "procedure Put(A: Integer);" + crlf +
                              "begin" + crlf + "  WriteLn(IntToStr(A));" + crlf + "end;" + crlf + "end." + crlf},
        };
        for (const auto& [name, text] : sources_)
            WriteFile((work_ / name).string(), text);
    }
    void TearDown() override
    {
        if (!HasFailure()) {
            std::error_code ec;
            fs::remove_all(root_, ec);
        }
    }

    Shell Run(const std::string& cmd)
    {
        const fs::path out = root_ / "out.txt";
        const int status = std::system((cmd + " > '" + out.string() + "' 2>&1").c_str());
        Shell r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(out);
        return r;
    }
    Shell Profiler(const std::string& command)
    {
        return Run("'" + BinDir() + "/profiler' " + command + " '" + Project() + "'");
    }
    // The command with the Nth call of each file-changing system call failing (or killing);
    // false when the run never made an Nth call.
    bool Injected(const std::string& command, int n, const std::string& fault, Shell& result)
    {
        const fs::path trace = root_ / "strace.txt";
        result = Run("strace -o '" + trace.string() + "' -e trace=write,ftruncate,rename,renameat2,link,unlink " +
                     "-e inject=write,ftruncate,rename,renameat2,link,unlink:" + fault + ":when=" + std::to_string(n) +
                     " '" + BinDir() + "/profiler' " + command + " '" + Project() + "'");
        // A failed call is marked INJECTED; a kill at a call's entry shows only as the kill.
        const std::string log = ReadFile(trace);
        return log.find("INJECTED") != std::string::npos || log.find("+++ killed by SIGKILL +++") != std::string::npos;
    }
    std::string Project() const { return (work_ / "app.lpr").string(); }

    Texts Current() const
    {
        Texts t;
        for (const auto& [name, text] : sources_)
            t[name] = ReadFile(work_ / name);
        return t;
    }
    static std::string WithoutStamps(const std::string& text)
    {
        return std::regex_replace(text, std::regex(" or \\$[0-9A-F]{8}\\)"), " or $STAMP)");
    }
    // Each source holds its text from before the run or its complete new text, or its backup
    // holds the text from before.
    void ExpectNothingLost(const Texts& before, const Texts& after, const std::string& what)
    {
        for (const auto& [name, old] : before) {
            const std::string now = ReadFile(work_ / name);
            const fs::path backup = work_ / (name + "_SAV");
            // Instrumented texts differ in their run stamps only.
            const std::string was = WithoutStamps(old);
            const bool saved = fs::exists(backup) && WithoutStamps(ReadFile(backup)) == was;
            EXPECT_TRUE(WithoutStamps(now) == was || WithoutStamps(now) == WithoutStamps(after.at(name)) || saved)
                << what << ": " << name << " lost its text\n---\n"
                << now;
        }
    }
    // Recovery and cleaning give every source back as it was at the start.
    void ExpectRecovered(const std::string& what)
    {
        const Shell recover = Profiler("recover");
        EXPECT_EQ(recover.exitCode, 0) << what << "\n" << recover.out;
        const Shell clean = Profiler("clean");
        EXPECT_EQ(clean.exitCode, 0) << what << "\n" << clean.out;
        EXPECT_EQ(Current(), sources_) << what;
        for (const auto& e : fs::directory_iterator(work_))
            EXPECT_EQ(e.path().filename().string().find("_SAV"), std::string::npos) << what << ": " << e.path();
    }

    fs::path root_;
    fs::path work_;
    Texts sources_;
};

TEST_F(FaultInjection, EveryFailedOrKilledCallOfProfileAndCleanLeavesEverySourceRecoverable)
{
    ASSERT_EQ(Run("command -v strace").exitCode, 0) << "strace is needed";
    ASSERT_EQ(Profiler("profile").exitCode, 0);
    const Texts instrumented = Current();
    ASSERT_NE(instrumented, sources_);
    ASSERT_EQ(Profiler("clean").exitCode, 0);
    ASSERT_EQ(Current(), sources_);

    int faults = 0;
    int kills = 0;
    for (const char* command : {"profile", "clean"}) {
        const bool cleaning = std::string(command) == "clean";
        const Texts& before = cleaning ? instrumented : sources_;
        const Texts& after = cleaning ? sources_ : instrumented;
        for (const std::string fault : {"error=ENOSPC", "signal=KILL"}) {
            for (int n = 1;; ++n) {
                if (cleaning) {
                    ASSERT_EQ(Profiler("profile").exitCode, 0);
                }
                const std::string what = std::string(command) + " with call " + std::to_string(n) + " " + fault;
                Shell run;
                if (!Injected(command, n, fault, run))
                    break;
                ++faults;
                kills += fault == "signal=KILL";
                ExpectNothingLost(before, after, what);
                ExpectRecovered(what);
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_GT(faults, 20);
    EXPECT_GT(kills, 10);
}

TEST_F(FaultInjection, ARunThatFindsBackupsChangesNothingUntilTheyAreRecovered)
{
    // As a run killed after its backup of Calc.pas and before its new text was complete leaves it.
    WriteFile((work_ / "Calc.pas_SAV").string(), sources_.at("Calc.pas"));
    WriteFile((work_ / "Calc.pas").string(), "unit Calc;\r\ninter");
    fs::rename(work_ / "Store.pas", work_ / "Store.pas_SAV");
    WriteFile((work_ / "calc.inc_SAV").string(), sources_.at("calc.inc"));
    const Texts damaged = {{"app.lpr", sources_.at("app.lpr")},
                           {"Calc.pas", "unit Calc;\r\ninter"},
                           {"calc.inc", sources_.at("calc.inc")},
                           {"Store.pas", ""}};

    for (const char* command : {"profile", "clean"}) {
        const Shell run = Profiler(command);
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.out.find("Backup left by an earlier run: " + (work_ / "Calc.pas_SAV").string()), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find((work_ / "Store.pas_SAV").string()), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("profiler recover"), std::string::npos) << run.out;
        EXPECT_EQ(Current(), damaged) << command;
        EXPECT_FALSE(fs::exists(work_ / "proflst.asc"));
        EXPECT_FALSE(fs::exists(work_ / "Chronint.pas"));
    }

    const Shell recover = Profiler("recover");
    EXPECT_EQ(recover.exitCode, 0) << recover.out;
    EXPECT_NE(recover.out.find("Restored " + (work_ / "Calc.pas").string()), std::string::npos) << recover.out;
    EXPECT_NE(recover.out.find("Restored missing " + (work_ / "Store.pas").string()), std::string::npos) << recover.out;
    EXPECT_NE(recover.out.find("Deleted " + (work_ / "calc.inc_SAV").string()), std::string::npos) << recover.out;
    EXPECT_EQ(Current(), sources_);
    EXPECT_EQ(Profiler("profile").exitCode, 0);
}

} // namespace
