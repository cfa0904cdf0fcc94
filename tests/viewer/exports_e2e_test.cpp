// End to end: a Free Pascal program with a routine of eighteen callers, one of eighteen callees,
// mutual and direct recursion is instrumented by "profiler profile", built with fpc -Mdelphi
// -dPROFILE and run; then "profiler report" exports its results. callgrind_annotate must show the
// Details page's own runtime, runtime incl. called methods and calls for every method, the JSON
// must carry them, and --fail-if-slower must decide either side of its limit.
#include "viewer/run_navigation.h"

#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace viewer;
using tempograf_test::BinDir;
using tempograf_test::ReadFile;
using tempograf_test::WriteFile;

namespace {

// Takes the thousands separators out, so "1,000,000" gives 1000000. Text without a leading number
// makes stoll throw, which fails the test.
int64_t Number(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return std::stoll(text);
}

// Runs a command line in `dir`; its exit code, and stdout and stderr in `out`.
int Shell(const fs::path& dir, const std::string& command, std::string& out)
{
    // Each call overwrites the same file, so the output is copied to `out` before the next command
    // runs.
    const fs::path file = dir / "command.out";
    const int status =
        std::system(("cd '" + dir.string() + "' && " + command + " > '" + file.string() + "' 2>&1").c_str());
    out = ReadFile(file);
    // A command ended by a signal gives -1, which equals none of the exit codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Instrumenting, building and running happen once for the suite, and the tests share the directory
// and its result file. Each test still gets its own model_, loaded afresh in SetUp. Files a test
// exports stay in the directory until the suite ends, so their names must not clash between tests.
class ExportsEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/exports-e2e-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("TEMPOGRAF_REGISTRY", (dir_ / "registry.reg").c_str(), 1);
        // The steps below work on a copy, which keeps their output out of the source tree.
        fs::copy(fs::path(TEMPOGRAF_SOURCE_DIR) / "tests/viewer/fixtures/callshapes", dir_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The order is fixed: the sources must be instrumented before they are compiled, and the
        // program must run before there is a result file. The chain stops at the first failure, so
        // log_ then holds the output of the step that failed.
        ok_ = Shell(dir_, Profiler() + " profile CallShapes.dpr --call-graph", log_) == 0 &&
              Shell(dir_, "fpc -Mdelphi -dPROFILE -Fu'" + BinDir() + "' CallShapes.dpr", log_) == 0 &&
              Shell(dir_, "./CallShapes", log_) == 0;
    }
    static void TearDownTestSuite()
    {
        // With an error code a failed removal is ignored instead of throwing.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string Profiler() { return "'" + BinDir() + "/profiler'"; }
    static std::string Result() { return "'" + (dir_ / "CallShapes.txt").string() + "'"; }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running on results that do not exist.
        ASSERT_TRUE(ok_) << log_;
        model_.Options.SetFileNames((dir_ / "CallShapes.txt").string());
        RunButtons b;
        // Opened in cycles, so that the cells hold whole numbers which Number can read and the
        // exports can be compared with exactly.
        ASSERT_EQ(StartViewing(model_, true, 0, 0, 0, 0, b), 0) << model_.Texts.Status;
        ASSERT_TRUE(model_.Run.CallGraphPresent);
        // The tests loop over the Details rows and would pass without comparing anything if the
        // page were empty.
        ASSERT_GE(model_.Run.MethodCount, 24);
    }

    // The Details page in cycles: calls, own runtime and runtime incl. called methods by name.
    struct Row {
        int64_t calls, own, incl;
    };
    // The key is unit and method without the class, so two classes with a method of the same name
    // would share one entry.
    std::map<std::string, Row> Details() const
    {
        std::map<std::string, Row> rows;
        const GridModel& g = model_.Tables.Grids[kPageDetails];
        for (int r = 1; r <= model_.Run.MethodCount; ++r)
            rows[g.Cell(kColUnit, r) + "." + g.Cell(kColMethod, r)] = {Number(g.Cell(kColCalls, r)),
                                                                       Number(g.Cell(kColRTSum, r)),
                                                                       Number(g.Cell(kColRTSumChild, r))};
        return rows;
    }

    QJsonObject Json(const std::string& args, int expectedExit)
    {
        // An export refuses to overwrite a file, so each call needs a new name. The counter is
        // static because the directory outlives the fixture object of a single test.
        const fs::path file = dir_ / ("page-" + std::to_string(++jsonFiles_) + ".json");
        std::string out;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. The exit code is a parameter because the JSON is also written when the limit is
        // exceeded.
        EXPECT_EQ(Shell(dir_, Profiler() + " report " + Result() + " " + args + " --json '" + file.string() + "'", out),
                  expectedExit)
            << out;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(file)), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return doc.object();
    }

    static inline fs::path dir_;
    static inline bool ok_ = false;
    static inline std::string log_;
    static inline int jsonFiles_ = 0;
    ViewerSession model_;
};

TEST_F(ExportsEndToEnd, CallgrindAnnotateShowsTheDetailsPage)
{
    std::string out;
    ASSERT_EQ(Shell(dir_, Profiler() + " report " + Result() + " --callgrind callgrind.out.shapes", out), 0) << out;
    // callgrind_annotate shortens the file names of functions under its working directory.
    const fs::path elsewhere = dir_ / "annotate";
    fs::create_directories(elsewhere);
    std::map<std::string, int64_t> self, incl, calls;
    // Matches the line of a routine of unit Shapes, with its cost in the first group and its name
    // in the fourth. The asterisk is optional because only the caller tree marks the routine with
    // it.
    const std::regex fnLine(R"(^\s*([\d,]+)\s+([\d,]+)\s+(\*\s+)?\S*:Shapes\.(\w+)\s*$)");
    // Matches a caller, marked by "<", whose number of calls stands in parentheses as "(17x)".
    const std::regex callerLine(R"(^\s*([\d,]+)\s+([\d,]+)\s+<\s+.* \(([\d,]+)x\).*$)");
    // The first pass gives the own cost. The second gives the cost incl. called methods and lists
    // the callers, from which the calls are added up.
    for (const char* options : {"--inclusive=no", "--inclusive=yes --tree=caller"}) {
        ASSERT_EQ(Shell(elsewhere,
                        std::string("callgrind_annotate --auto=no --threshold=100 --show-percs=no ") + options + " '" +
                            (dir_ / "callgrind.out.shapes").string() + "'",
                        out),
                  0)
            << out;
        const bool inclusive = std::string(options).find("yes") != std::string::npos;
        std::istringstream in(out);
        std::string line;
        std::smatch m;
        int64_t callers = 0;
        while (std::getline(in, line)) {
            if (std::regex_match(line, m, callerLine)) {
                // The callers of a routine are printed above its own line, so their calls are
                // collected until that line comes.
                callers += Number(m[3]);
            } else if (std::regex_match(line, m, fnLine)) {
                (inclusive ? incl : self)["Shapes." + m[4].str()] = Number(m[1]);
                // The first pass prints no callers and adds 0 here.
                calls["Shapes." + m[4].str()] += callers;
                callers = 0;
            } else if (line.find('*') != std::string::npos) {
                // The line of a routine outside Shapes: its callers are dropped, or they would
                // count for the next routine of Shapes.
                callers = 0;
            }
        }
    }
    const auto details = Details();
    for (const auto& [name, row] : details) {
        SCOPED_TRACE(name);
        // A routine that the annotation lacks reads as 0 here and so fails against any other
        // figure.
        EXPECT_EQ(self[name], row.own);
        EXPECT_EQ(incl[name], row.incl);
        EXPECT_EQ(calls[name], row.calls);
    }
    EXPECT_EQ(details.at("Shapes.Leaf").calls, 154); // 1 + 2 + ... + 17, and Fan's own call
}

TEST_F(ExportsEndToEnd, JsonCarriesTheDetailsPage)
{
    const QJsonObject o = Json("--cycles", 0);
    EXPECT_EQ(o["total"]["runtime_cycles"].toInteger(), model_.Run.TotalRuntime);
    EXPECT_TRUE(o["run"]["call_graph"].toBool());
    const QJsonArray rows = o["rows"].toArray();
    // With equal counts, and each name looked up below, the export can neither add nor lose a
    // method.
    ASSERT_EQ(rows.size(), model_.Run.MethodCount);
    const auto details = Details();
    for (const QJsonValue& v : rows) {
        const std::string name = (v["unit"].toString() + "." + v["method"].toString()).toStdString();
        SCOPED_TRACE(name);
        ASSERT_TRUE(details.count(name));
        EXPECT_EQ(v["calls"].toInteger(), details.at(name).calls);
        EXPECT_EQ(v["own"]["sum_cycles"].toInteger(), details.at(name).own);
        EXPECT_EQ(v["incl"]["sum_cycles"].toInteger(), details.at(name).incl);
        // Seconds are cycles divided by the clock in Hz: 3,000,000 cycles at 1000 MHz are 0.003 s.
        EXPECT_DOUBLE_EQ(v["own"]["sum_seconds"].toDouble(),
                         double(details.at(name).own) / (o["clock_mhz"].toDouble() * 1e6));
    }
}

TEST_F(ExportsEndToEnd, FailIfSlowerEitherSideOfTheLimit)
{
    std::string out;
    // The history comes from the same results that are compared later, so a difference can arise
    // only from the figure edited below.
    ASSERT_EQ(Shell(dir_, Profiler() + " report " + Result() + " --save-history base.hst", out), 0) << out;
    const std::string base = ReadFile(dir_ / "base.hst");
    // Busy takes nearly all the time. Its history figure lowered by g makes the history total
    // T - g; 5 % of that is at least g exactly while 21 g <= T.
    const int64_t total = model_.Run.TotalRuntime;
    // With T = 2100 this is 100: 5 % of 2000 is 100, just enough. For 101, 5 % of 1999 is 99.95
    // and the limit is exceeded.
    const int64_t under = total / 21;
    std::regex busy(R"(Shapes,---,Busy,(\d+),(\d+),(\d+))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(base, m, busy)) << base;
    const int64_t own = std::stoll(m[2]);
    // Keeps the lowered figure above zero for both values of g.
    ASSERT_GT(own, under + 1);
    for (int64_t g : {under, under + 1}) {
        // Only the own runtime changes; the other two figures are put back as they were read.
        const std::string line = "Shapes,---,Busy," + m[1].str() + "," + std::to_string(own - g) + "," + m[3].str();
        WriteFile((dir_ / ("h" + std::to_string(g) + ".hst")).string(), std::regex_replace(base, busy, line));
    }
    const std::string compare = " report " + Result() + " --fail-if-slower 5 --compare ";
    ASSERT_EQ(Shell(dir_, Profiler() + compare + "h" + std::to_string(under) + ".hst", out), 0) << out;
    EXPECT_NE(out.find("No regression"), std::string::npos) << out;
    // Exit code 3 stands for a regression, distinct from 1 for a file that exists already and 2
    // for unusable arguments.
    ASSERT_EQ(Shell(dir_, Profiler() + compare + "h" + std::to_string(under + 1) + ".hst", out), 3) << out;
    EXPECT_NE(out.find("slower: Shapes.---.Busy +"), std::string::npos) << out;
    EXPECT_NE(out.find("SLOWER"), std::string::npos) << out;

    const QJsonObject o = Json("--cycles --fail-if-slower 5 --compare h" + std::to_string(under + 1) + ".hst", 3);
    EXPECT_TRUE(o["regression"]["failed"].toBool());
    ASSERT_EQ(o["regression"]["slower"].toArray().size(), 1);
    EXPECT_EQ(o["regression"]["slower"][0]["method"].toString(), "Busy");
    // The growth is exactly the amount taken off the history figure.
    EXPECT_EQ(o["regression"]["slower"][0]["growth_cycles"].toInteger(), under + 1);
    for (const QJsonValue& v : o["rows"].toArray())
        EXPECT_EQ(v["change"]["own_cycles"].toInteger(), v["method"].toString() == "Busy" ? under + 1 : 0)
            << v["method"].toString().toStdString();

    // The limit needs a history to compare with, and in the next call it has to be a number; both
    // are refused with 2.
    EXPECT_EQ(Shell(dir_, Profiler() + " report " + Result() + " --fail-if-slower 5", out), 2) << out;
    EXPECT_EQ(Shell(dir_, Profiler() + " report " + Result() + " --fail-if-slower x --compare base.hst", out), 2);
    // base.hst was written at the start of this test, so the JSON export must refuse the name.
    EXPECT_EQ(Shell(dir_, Profiler() + " report " + Result() + " --json base.hst", out), 1) << out;
    EXPECT_NE(out.find("File exists already"), std::string::npos) << out;
}

} // namespace
