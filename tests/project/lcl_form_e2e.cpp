// A small Lazarus GUI program (LCL, gtk2): a form whose button handler does work, clicked three
// times by a timer that then closes the form. Profiled through its .lpi, built with the command
// "profiler options --fpc" prints, run under Xvfb: the handler, the routine it calls and the
// message processing it routes through the interface unit are measured with exact counts, and
// cleaning gives the sources back.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "project_test_support.h"

using project_test::CommandResult;
using project_test::CopyFixture;
using project_test::RegistrySandbox;
using project_test::RunCommand;
using project_test::RunProfiler;
using project_test::TempDir;
namespace fs = std::filesystem;

namespace {

// Calls per "unit;class;method" of a result file.
std::map<std::string, long> Calls(const std::string& resultFile)
{
    std::map<std::string, long> calls;
    std::istringstream in(tempograf_test::ReadFile(resultFile));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (std::size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1)
            f.push_back(line.substr(start, semi - start));
        if (f.size() > 5)
            calls[f[1] + ";" + f[2] + ";" + f[3]] = std::atol(f[5].c_str());
    }
    return calls;
}

TEST(LclForm, HandlerAndItsCalleesMeasuredUnderXvfb)
{
    if (!fs::exists("/usr/lib/lazarus/default/lcl") || RunCommand("command -v xvfb-run").exitCode != 0)
        GTEST_SKIP() << "Lazarus LCL or xvfb not installed";
    RegistrySandbox reg;
    TempDir tmp;
    const std::string dir = CopyFixture("lcl-form", tmp / "lclwork");
    const std::string program = dir + "/lclwork.lpr";
    const std::string exe = dir + "/bin/lclwork";
    const std::string form = tempograf_test::ReadFile(dir + "/workform.pas");
    const std::string main = tempograf_test::ReadFile(program);

    const CommandResult profile = RunProfiler("profile '" + program + "'");
    ASSERT_EQ(profile.exitCode, 0) << profile.out;
    const std::string instrumented = tempograf_test::ReadFile(program);
    EXPECT_NE(instrumented.find("Chronint.ProfOnlineOperation"), std::string::npos) << instrumented;

    const CommandResult fpc = RunProfiler("options '" + program + "' --fpc");
    ASSERT_EQ(fpc.exitCode, 0) << fpc.out;
    const std::string command = fpc.out.substr(0, fpc.out.find('\n'));
    EXPECT_NE(command.find(" -dLCL -dLCLgtk2"), std::string::npos) << command;
    const CommandResult build = RunCommand("cd '" + dir + "' && " + command);
    ASSERT_EQ(build.exitCode, 0) << build.out.substr(build.out.size() > 3000 ? build.out.size() - 3000 : 0);

    const CommandResult run = RunCommand("cd '" + dir + "/bin' && timeout 120 xvfb-run -a '" + exe + "'");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("clicks 3 fib 144 kind 2"), std::string::npos) << run.out;

    const auto calls = Calls(exe + ".txt");
    const std::vector<std::pair<std::string, long>> expected = {
        {"workform;TWorkForm;ButtonClick", 3},
        {"workform;---;Fib", 3 * 465}, // Fib(12) calls itself 464 times
        {"workform;TWorkForm;TimerTick", 4},
        {"Chronint;Application;Process/HandleMessages", 3},
    };
    for (const auto& [name, count] : expected) {
        const auto it = calls.find(name);
        EXPECT_TRUE(it != calls.end() && it->second == count)
            << name << ": " << (it == calls.end() ? std::string("missing") : std::to_string(it->second));
    }

    const CommandResult clean = RunProfiler("clean '" + program + "'");
    ASSERT_EQ(clean.exitCode, 0) << clean.out;
    EXPECT_EQ(tempograf_test::ReadFile(dir + "/workform.pas"), form);
    EXPECT_EQ(tempograf_test::ReadFile(program), main);
}

} // namespace
