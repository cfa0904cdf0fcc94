// "profiler report" on result sets that a careless or hostile environment leaves: output names
// that are dangling symbolic links, a lock directory that is not the user's, a result file that
// a killed testee cut inside a line. Each ends with exit code 1 and a message naming the file.
#include "result_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace viewer_test;

namespace {

using tempograf_test::BinDir;

struct Shell {
    int exitCode = -1;
    std::string out;
};

class ReportFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
        ::setenv("TEMPOGRAF_REGISTRY", dir_.File("registry.reg").c_str(), 1);
        Method m = MakeMethod("U", "TA", "Run", 1, 100, 2);
        txt_ = WriteResultSet(dir_.File("demo"), {"1;1000;MINMAXOFF;CALLGRON;"}, {ResultLine(m, 100)});
    }
    Shell Report(const std::string& args)
    {
        const std::string out = dir_.File("out.txt");
        const int status = std::system(("'" + BinDir() + "/profiler' report '" + txt_ + "' " + args + " > '" + out +
                                        "' 2>&1")
                                           .c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
    }

    TempDir dir_;
    std::string txt_;
};

TEST_F(ReportFiles, OutputFilesAreNeverWrittenThroughALink)
{
    ASSERT_EQ(Report("").exitCode, 0);
    for (const auto& [option, extension] : {std::pair{"--csv", ".csv"}, std::pair{"--save-history", ".hst"}}) {
        const std::string link = dir_.File(std::string(option + 2) + "-link" + extension);
        const std::string target = dir_.File(std::string(option + 2) + "-target" + extension);
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        const Shell r = Report(std::string(option) + " '" + link + "'");
        EXPECT_EQ(r.exitCode, 1) << option << "\n" << r.out;
        EXPECT_NE(r.out.find("cannot write " + link), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(target)) << option;
    }
    const Shell r = Report("--csv '" + dir_.File("fresh.csv") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir_.File("fresh.csv")));
}

TEST_F(ReportFiles, AnUnusableLockDirectoryIsNamed)
{
    // Where the lock directory should be stands a file (or, for root, a directory of someone else).
    WriteFile(dir_.File("tempograf"), "not a directory");
    Shell r = Report("");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("the lock directory " + dir_.File("tempograf") + " is not usable"), std::string::npos) << r.out;
    if (::geteuid() == 0) {
        fs::remove(dir_.File("tempograf"));
        fs::create_directory(dir_.File("tempograf"));
        ASSERT_EQ(::chown(dir_.File("tempograf").c_str(), 65534, 65534), 0);
        r = Report("");
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.out.find("is not usable"), std::string::npos) << r.out;
    }
}

TEST_F(ReportFiles, AResultFileCutInsideALineIsRejectedWithItsLine)
{
    const std::string whole = ReadFile(txt_);
    WriteFile(txt_, whole + whole.substr(0, whole.size() / 2));
    const Shell r = Report("");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find(txt_ + ", line 2: the line is cut off"), std::string::npos) << r.out;
}

} // namespace
