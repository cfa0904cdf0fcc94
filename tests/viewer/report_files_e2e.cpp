// "profiler report" on result sets that a careless or hostile environment leaves: output names
// that are taken already (files, links, FIFOs, the result file) or dangling symbolic links, a
// lock directory that is not the user's, a result file that a killed testee cut inside a line.
// Each ends with exit code 1 and a message naming the file.
#include "result_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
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
    Shell Report(const std::string& args, const std::string& prefix = "")
    {
        const std::string out = dir_.File("out.txt");
        const int status = std::system(
            (prefix + "'" + BinDir() + "/profiler' report '" + txt_ + "' " + args + " > '" + out + "' 2>&1").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
    }

    TempDir dir_;
    std::string txt_;
};

// Every file that "profiler report" writes, with the extension it gets.
const std::pair<const char*, const char*> kOutputs[] = {
    {"--csv", ".csv"}, {"--save-history", ".hst"}, {"--json", ".json"}, {"--callgrind", ".out"}, {"--pdf", ".pdf"}};

TEST_F(ReportFiles, OutputFilesAreNeverWrittenThroughALink)
{
    ASSERT_EQ(Report("").exitCode, 0);
    for (const auto& [option, extension] : kOutputs) {
        const std::string link = dir_.File(std::string(option + 2) + "-link" + extension);
        const std::string target = dir_.File(std::string(option + 2) + "-target" + extension);
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        const Shell r = Report(std::string(option) + " '" + link + "'");
        EXPECT_EQ(r.exitCode, 1) << option << "\n" << r.out;
        EXPECT_NE(r.out.find("cannot write " + link), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(target)) << option;
    }
    const Shell r = Report("--csv '" + dir_.File("fresh.csv") + "' --pdf '" + dir_.File("fresh.pdf") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir_.File("fresh.csv")));
    EXPECT_EQ(ReadFile(dir_.File("fresh.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(ReportFiles, NothingThereAlreadyIsReplacedOrOpened)
{
    const std::string keep = "the user's own file\n";
    WriteFile(dir_.File("own.txt"), keep);
    ASSERT_EQ(::mkfifo(dir_.File("pipe").c_str(), 0600), 0);
    const std::string result = ReadFile(txt_);
    for (const auto& [option, extension] : kOutputs) {
        const std::string file = dir_.File(std::string(option + 2) + extension);
        WriteFile(file, keep);
        const std::string link = dir_.File(std::string(option + 2) + "-link" + extension);
        ASSERT_EQ(::symlink(dir_.File("own.txt").c_str(), link.c_str()), 0);
        const std::string fifo = dir_.File(std::string(option + 2) + "-fifo" + extension);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::vector<std::string> targets = {file, link, fifo};
        // The result file itself, where the option takes the name as it is.
        if (std::string(option) != "--csv" && std::string(option) != "--save-history")
            targets.push_back(txt_);
        for (const std::string& target : targets) {
            // A FIFO that is opened blocks until a reader comes: the timeout ends the wait.
            const Shell r = Report("--table details " + std::string(option) + " '" + target + "'", "timeout 60 ");
            EXPECT_EQ(r.exitCode, 1) << option << " " << target << "\n" << r.out;
            EXPECT_NE(r.out.find(target + ": File exists already"), std::string::npos) << r.out;
        }
        EXPECT_EQ(ReadFile(file), keep) << option;
        EXPECT_TRUE(fs::is_symlink(link)) << option;
        EXPECT_TRUE(fs::is_fifo(fifo)) << option;
    }
    EXPECT_EQ(ReadFile(dir_.File("own.txt")), keep);
    EXPECT_EQ(ReadFile(txt_), result);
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
