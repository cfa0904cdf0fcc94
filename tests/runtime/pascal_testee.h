// A Free Pascal testee with hand-written measuring statements, built with fpc -dPROFILE against
// the interface units of the build tree and run with the runtime libraries beside it, in a
// temporary directory that is also its runtime directory (result-file interlock, control socket).
#pragma once

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace runtime_test {

namespace fs = std::filesystem;
using tempograf_test::BinDir;
using tempograf_test::ReadFile;

// In a ThreadSanitizer tree the runtime libraries beside a testee are instrumented and the
// Free Pascal program is not: it runs with the sanitizer's runtime preloaded (the variables come
// from the tree's test registration; elsewhere they are unset and nothing changes).
inline void PrepareTesteeEnvironment()
{
    if (const char* preload = std::getenv("TEMPOGRAF_TESTEE_PRELOAD"))
        ::setenv("LD_PRELOAD", preload, 1);
    if (const char* options = std::getenv("TEMPOGRAF_TESTEE_TSAN_OPTIONS"))
        ::setenv("TSAN_OPTIONS", options, 1);
}

// The same as assignments in front of a shell command ("" when there are none).
inline std::string TesteeEnvironment()
{
    std::string assignments;
    if (const char* preload = std::getenv("TEMPOGRAF_TESTEE_PRELOAD"))
        assignments += "LD_PRELOAD='" + std::string(preload) + "' ";
    if (const char* options = std::getenv("TEMPOGRAF_TESTEE_TSAN_OPTIONS"))
        assignments += "TSAN_OPTIONS='" + std::string(options) + "' ";
    return assignments;
}

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class PascalTestee : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/chronolib-e2e-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        if (!HasFailure()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }

    // Copies a fixture and builds its program; the runtime libraries go beside it.
    void Build(const std::string& fixture, const std::string& program, bool profile = true,
               const std::string& mode = "delphi")
    {
        fs::copy(fs::path(RUNTIME_FIXTURE_DIR) / fixture, dir_,
                 fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        fs::create_directories(dir_ / "units");
        for (const char* lib : {"libchronolib.so", "libeichlib.so", "libsteuerlib.so"})
            fs::copy_file(fs::path(BinDir()) / lib, dir_ / lib, fs::copy_options::overwrite_existing);
        const std::string cmd = "cd '" + dir_.string() + "' && fpc -M" + mode + " " + (profile ? "-dPROFILE " : "") +
                                "-Fu'" + BinDir() + "' -Fi'" + BinDir() + "' -FU'" + (dir_ / "units").string() + "' " +
                                program + " > build.log 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(dir_ / "build.log");
        exe_ = dir_ / fs::path(program).stem();
    }

    RunResult Run(const std::string& env = "")
    {
        const std::string cmd = "cd '" + dir_.string() + "' && " + TesteeEnvironment() + env + " '" + exe_.string() +
                                "' > run.out 2> run.err";
        const int status = std::system(cmd.c_str());
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(dir_ / "run.out");
        r.err = ReadFile(dir_ / "run.err");
        return r;
    }

    std::string Result(const std::string& ext) const { return ReadFile(exe_.string() + ext); }

    fs::path dir_;
    fs::path exe_;
};

} // namespace runtime_test
