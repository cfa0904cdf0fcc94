// End to end: a Free Pascal program with known call paths (one routine reached by four paths,
// a recursive sort, a recursive function, two worker threads) is instrumented by "profiler
// profile --calling-contexts", built with fpc -Mdelphi -dPROFILE and run. The .cct must give
// the exact calls per path and per routine the .txt's figures; the folded export must give the
// same paths and counts, and the exports must refuse to overwrite a file.
#include "viewer/context_file.h"
#include "support/json_schema_check.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace viewer;
using tempograf_test::BinDir;
using tempograf_test::ReadFile;

namespace {

int Shell(const fs::path& dir, const std::string& command, std::string& out)
{
    const fs::path file = dir / "command.out";
    const int status =
        std::system(("cd '" + dir.string() + "' && " + command + " > '" + file.string() + "' 2>&1").c_str());
    out = ReadFile(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, int64_t> Folded(const std::string& text)
{
    std::map<std::string, int64_t> stacks;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t blank = line.rfind(' ');
        stacks[line.substr(0, blank)] += std::stoll(line.substr(blank + 1));
    }
    return stacks;
}

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string f;
    while (std::getline(in, f, ';'))
        fields.push_back(f);
    return fields;
}

class ContextsEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char tmpl[] = "/tmp/contexts-e2e-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("TEMPOGRAF_REGISTRY", (dir_ / "registry.reg").c_str(), 1);
        fs::copy(fs::path(TEMPOGRAF_SOURCE_DIR) / "tests/viewer/fixtures/callpaths", dir_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ok_ = Shell(dir_, Profiler() + " profile Paths.dpr --threads --calling-contexts", log_) == 0 &&
              Shell(dir_, "fpc -Mdelphi -dPROFILE -Fu'" + BinDir() + "' Paths.dpr", log_) == 0 &&
              Shell(dir_, "./Paths", log_) == 0;
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string Profiler() { return "'" + BinDir() + "/profiler'"; }
    static std::string Txt() { return (dir_ / "Paths.txt").string(); }

    void SetUp() override { ASSERT_TRUE(ok_) << log_; }

    static inline fs::path dir_;
    static inline bool ok_ = false;
    static inline std::string log_;
};

const std::map<std::string, int64_t> kCallsPerPath = {
    {"Paths.Run", 1},
    {"Paths.Run;Paths.Sort", 2},
    {"Paths.Run;Paths.Sort;Paths.BubbleSort", 1},
    {"Paths.Run;Paths.Sort;Paths.BubbleSort;Paths.Less", 30},
    {"Paths.Run;Paths.Sort;Paths.QuickSort", 3}, // the recursion folds into one node
    {"Paths.Run;Paths.Sort;Paths.QuickSort;Paths.Less", 20},
    {"Paths.Run;Paths.Less", 7},
    {"Paths.Run;Paths.Fib", 177},
    {"Paths.TWorker.Execute", 2}, // two threads, merged by path
    {"Paths.TWorker.Execute;Paths.Less", 10},
};

TEST_F(ContextsEndToEnd, TreeGivesExactCallsPerPathAndTheResultFilesSums)
{
    std::vector<ContextRun> runs;
    std::string problem;
    ASSERT_TRUE(ReadContextFile(ContextFileOf(Txt()), runs, problem)) << problem;
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Overflow, 0);
    EXPECT_EQ(runs[0].Budget, 1000000);
    RoutineNames names;
    names.Read(Txt());

    // Calls per path, threads merged; each worker thread has a root of its own.
    std::map<std::string, int64_t> calls;
    const ContextRun merged = MergeThreads(runs[0]);
    for (size_t i = 1; i < merged.Nodes.size(); ++i) {
        std::string path;
        for (uint32_t k = uint32_t(i); k != 0; k = merged.Nodes[k].Parent)
            path = names.Name(merged.Nodes[k].Routine) + (path.empty() ? "" : ";" + path);
        calls[path] = merged.Nodes[i].Calls;
    }
    EXPECT_EQ(calls, kCallsPerPath);
    // The main thread's slot and the workers': one slot when the first worker ended before the
    // second began (a freed slot is taken again and goes on with its tree), else two.
    EXPECT_GE(runs[0].Nodes[0].Children.size(), 2u);
    EXPECT_LE(runs[0].Nodes[0].Children.size(), 3u);

    // Per routine, the tree's sums are the .txt's calls, net sum and average gross.
    struct Sums {
        int64_t calls = 0, net = 0, gross = 0;
    };
    std::map<uint32_t, Sums> perRoutine;
    for (const ContextNode& n : runs[0].Nodes) {
        perRoutine[n.Routine].calls += n.Calls;
        perRoutine[n.Routine].net += n.Net;
        perRoutine[n.Routine].gross += n.Gross;
    }
    int lines = 0;
    std::istringstream txt(ReadFile(Txt()));
    std::string line;
    while (std::getline(txt, line)) {
        const auto f = Split(line);
        ASSERT_GE(f.size(), 16u) << line;
        std::string number = f[15];
        if (number[0] == '+')
            number.erase(0, 1);
        const Sums& s = perRoutine[uint32_t(std::stoul(number))];
        EXPECT_EQ(std::to_string(s.calls), f[5]) << line;
        EXPECT_EQ(std::to_string(std::llabs(s.net)), f[9]) << line;
        EXPECT_EQ(std::to_string(std::llround(std::fabs(double(s.gross) / double(s.calls)))), f[11]) << line;
        ++lines;
    }
    EXPECT_EQ(lines, 7);
}

TEST_F(ContextsEndToEnd, FoldedExportGivesThePathsAndRefusesToOverwrite)
{
    std::string out;
    ASSERT_EQ(Shell(dir_, Profiler() + " report '" + Txt() + "' --folded calls.folded --folded-calls", out), 0) << out;
    EXPECT_EQ(Folded(ReadFile(dir_ / "calls.folded")), kCallsPerPath);
    ASSERT_EQ(Shell(dir_, Profiler() + " report '" + Txt() + "' --folded time.folded", out), 0) << out;
    // Every path with own time; a positive time in nanoseconds on each.
    const auto time = Folded(ReadFile(dir_ / "time.folded"));
    EXPECT_FALSE(time.empty());
    for (const auto& [path, ns] : time) {
        EXPECT_EQ(kCallsPerPath.count(path), 1u) << path;
        EXPECT_GT(ns, 0) << path;
    }
    ASSERT_EQ(Shell(dir_, Profiler() + " report '" + Txt() + "' --speedscope paths.speedscope.json", out), 0) << out;
    const tempograf_test::JsonSchemaCheck schema(
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(SPEEDSCOPE_SCHEMA))).object());
    QJsonParseError error;
    const QJsonDocument speedscope =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(dir_ / "paths.speedscope.json")), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(schema.Problems(speedscope.object()).join('\n').toStdString(), "");
    EXPECT_EQ(speedscope["profiles"][0]["type"].toString().toStdString(), "sampled");

    const std::string before = ReadFile(dir_ / "calls.folded");
    EXPECT_EQ(Shell(dir_, Profiler() + " report '" + Txt() + "' --folded calls.folded", out), 1);
    EXPECT_NE(out.find("calls.folded"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir_ / "calls.folded"), before);
    EXPECT_EQ(Shell(dir_, Profiler() + " report '" + Txt() + "' --folded-calls", out), 2) << out;
}

} // namespace
