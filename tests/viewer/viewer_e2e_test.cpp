// End to end: a Free Pascal testee with measuring statements is built with fpc -Mdelphi -dPROFILE,
// run with Chronolib beside it, and every table of the viewer is checked against the result file
// it wrote; then the same result set through "profiler report".
#include "platform/named_mutex.h"
#include "viewer/call_graph.h"
#include "viewer/details_sort.h"
#include "viewer/grid_model.h"
#include "viewer/run_navigation.h"

#include "result_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace viewer;

namespace {

using tempograf_test::BinDir;
using tempograf_test::ReadFile;

// An empty field between two separators is kept, but one after the last separator is dropped:
// "a;;b" gives three fields, "a;b;" only two. An empty line gives none, so callers must not index
// its result.
std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::string f;
    std::stringstream in(line);
    while (std::getline(in, f, sep))
        out.push_back(f);
    return out;
}

// Takes both CRLF and LF endings and leaves out empty lines, so the size of the result counts
// lines with content.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    for (std::string& l : Split(bytes, '\n')) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        if (!l.empty())
            lines.push_back(l);
    }
    return lines;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Expects digits only, without a sign. For "1234567" a comma goes in where six and where three
// digits remain, giving 1,234,567. FormatCount is not used, so an error there cannot slip into the
// expected text as well.
std::string Thousands(const std::string& digits)
{
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// One line of the result file. Num counts fields from 1 while f counts from 0, so Num(10) and f[9]
// are the same figure.
struct Line {
    std::vector<std::string> f; // fields 1.. at f[0]..
    std::string Unit() const { return f[1]; }
    // Sort key of unit, class and method without regard to case. Padding the unit to 40 and the
    // class to 80 characters keeps the parts apart: unpadded, unit U with class 1TA would equal
    // unit U1 with class TA. The max keeps longer names from being cut.
    std::string Key() const
    {
        std::string k = Upper(f[1]);
        k.resize(std::max<size_t>(k.size(), 40), ' ');
        k += Upper(f[2]);
        k.resize(std::max<size_t>(k.size(), 80), ' ');
        return k + Upper(f[3]);
    }
    double Num(int field) const { return std::stod(f[size_t(field - 1)]); }
};

// The testee is built and run once for the suite, its directory and outcome held in static
// members. GoogleTest makes a new fixture object for each test, so the lines and the session are
// loaded afresh, and sorting in one test does not reach the next. Files written to the directory
// do stay, so tests must use names of their own.
class ViewerEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp writes the chosen name into its argument, so this has to be an array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/viewer-e2e-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        // Compiler and testee both write beside the sources, so they work on a copy and leave the
        // source tree unchanged.
        fs::copy(fs::path(TEMPOGRAF_SOURCE_DIR) / "tests/runtime/fixtures/recursion", dir_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(dir_ / "units");
        for (const char* lib : {"libchronolib.so", "libeichlib.so", "libsteuerlib.so"})
            fs::copy_file(fs::path(BinDir()) / lib, dir_ / lib, fs::copy_options::overwrite_existing);
        // The single quotes keep paths with blanks together in the shell. All compiler output goes
        // to build.log, which SetUp prints on failure.
        const std::string build = "cd '" + dir_.string() + "' && fpc -Mdelphi -dPROFILE -Fu'" + BinDir() + "' -Fi'" +
                                  BinDir() + "' -FU'" + (dir_ / "units").string() + "' Recurse.dpr > build.log 2>&1";
        // Failures are only recorded here and asserted in SetUp. If the build fails, the testee is
        // not started.
        built_ = std::system(build.c_str()) == 0;
        if (built_)
            ran_ = std::system(("cd '" + dir_.string() + "' && ./Recurse > run.out 2>&1").c_str()) == 0;
    }
    static void TearDownTestSuite()
    {
        // With an error code the removal does not throw if a file cannot be deleted.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void SetUp() override
    {
        // The build is checked first, because ran_ is also false after a failed build and run.out
        // would not exist.
        ASSERT_TRUE(built_) << ReadFile(dir_ / "build.log");
        ASSERT_TRUE(ran_) << ReadFile(dir_ / "run.out");
        for (const std::string& l : Lines(ReadFile(dir_ / "Recurse.txt")))
            lines_.push_back({Split(l, ';')});
        ASSERT_FALSE(lines_.empty());
        model_.Options.SetFileNames((dir_ / "Recurse.txt").string());
        RunButtons b;
        ASSERT_EQ(StartViewing(model_, true, 0, 0, 0, 0, b), 0) << model_.Texts.Status;
    }

    // The result lines in the order a table shows them: largest first by the key.
    template <typename Key>
    std::vector<Line> Largest(Key key) const
    {
        std::vector<Line> sorted = lines_;
        // Stable, so lines with equal keys stay in file order. A key may be a pair, whose second
        // part then decides between equal first parts.
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Line& a, const Line& b) { return key(a) > key(b); });
        return sorted;
    }

    static inline fs::path dir_;
    static inline bool built_ = false;
    static inline bool ran_ = false;
    std::vector<Line> lines_;
    ViewerSession model_;
};

TEST_F(ViewerEndToEnd, DetailsRowsAreTheResultLinesInKeyOrder)
{
    std::vector<Line> sorted = lines_;
    std::sort(sorted.begin(), sorted.end(), [](const Line& a, const Line& b) { return a.Key() < b.Key(); });
    ASSERT_EQ(model_.Run.MethodCount, int(sorted.size()));
    const GridModel& g = model_.Tables.Grids[kPageDetails];
    // The header row plus one row per method, but at least 35.
    EXPECT_EQ(g.RowCount(), std::max(35, model_.Run.MethodCount + 1));
    int64_t total = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const Line& l = sorted[i];
        const int row = int(i) + 1;
        EXPECT_EQ(g.Cell(kColRun, row), "1");
        // Column numbers match the field indexes, with the run in f[0]. These four are copied as
        // text, while the counts and times below get thousands separators.
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(g.Cell(c, row), l.f[size_t(c)]) << row << "," << c;
        EXPECT_EQ(g.Cell(kColCalls, row), Thousands(l.f[5]));
        for (int c = 6; c <= 13; ++c)
            EXPECT_EQ(g.Cell(c, row), Thousands(l.f[size_t(c)])) << row << "," << c;
        EXPECT_EQ(g.Cell(kColPercentChild, row), l.f[14]);
        // Field 5 is the percent in f[4], compared with the same inclusive limit of 1 as the
        // purple mark.
        EXPECT_EQ(g.Mark(kColMethod, row), l.Num(5) >= 1.0 ? kMarkPurple : kMarkNone);
        // Adds up the net time of each line, which must give the total the loader worked out.
        total += std::stoll(l.f[9]);
    }
    EXPECT_EQ(model_.Run.TotalRuntime, total);
    // rfind from position 0 can only match at the start, so this tests the beginning of the text.
    EXPECT_EQ(model_.Texts.StatusLine.rfind("  CPU: ", 0), 0u);
}

TEST_F(ViewerEndToEnd, TopTablesFollowTheirColumns)
{
    // Each figure has a full page and a small one in the same order. Equal call counts are decided
    // by net time, which the pair as key expresses; smallField counts from 1.
    struct Table {
        Page full, small;
        std::vector<Line> order;
        int smallField;
    } tables[] = {
        {kPageMaxRT, kPageMaxRTG, Largest([](const Line& l) { return l.Num(10); }), 10},
        {kPageMaxCalls, kPageMaxCallsG, Largest([](const Line& l) { return std::make_pair(l.Num(6), l.Num(10)); }), 6},
        {kPageMaxChild, kPageMaxChildG, Largest([](const Line& l) { return l.Num(14); }), 14},
    };
    for (const Table& t : tables) {
        // At most twelve rows are compared. The row after them must be blank whether the table is
        // full or the run has fewer methods.
        const int rows = std::min<int>(12, int(t.order.size()));
        for (int row = 1; row <= rows; ++row) {
            const Line& l = t.order[size_t(row - 1)];
            EXPECT_EQ(model_.Tables.Grids[t.full].Cell(kColMethod, row), l.f[3]) << t.full << " row " << row;
            EXPECT_EQ(model_.Tables.Grids[t.full].Cell(kColRank, row), std::to_string(row));
            EXPECT_EQ(model_.Tables.Grids[t.small].Cell(kColMethod, row), l.f[3]);
            EXPECT_EQ(model_.Tables.Grids[t.small].Cell(kColSmallValue, row), Thousands(l.f[size_t(t.smallField - 1)]));
        }
        EXPECT_EQ(model_.Tables.Grids[t.full].Cell(kColMethod, rows + 1), "");
    }
}

TEST_F(ViewerEndToEnd, UnitsClassesStartPointsAndNeverCalled)
{
    // Sums worked out directly from the result lines. Classes are keyed with their unit, because
    // two units may have a class of the same name, and "---" stands for no class.
    std::map<std::string, int64_t> units, classes;
    for (const Line& l : lines_) {
        units[l.Unit()] += std::stoll(l.f[9]);
        if (l.f[2] != "---")
            classes[l.f[1] + "." + l.f[2]] += std::stoll(l.f[9]);
    }
    // The map supplies the number of rows and the sums, not the order, so rows are looked up by
    // the name they show.
    for (int row = 1; row <= int(units.size()); ++row) {
        const std::string unit = model_.Tables.Grids[kPageUnits].Cell(kColUnit, row);
        ASSERT_TRUE(units.count(unit)) << unit;
        EXPECT_EQ(model_.Tables.Grids[kPageUnits].Cell(kColSmallValue, row), Thousands(std::to_string(units[unit])));
    }
    for (int row = 1; row <= int(classes.size()); ++row) {
        const std::string key = model_.Tables.Grids[kPageClasses].Cell(kColUnit, row) + "." +
                                model_.Tables.Grids[kPageClasses].Cell(kColClass, row);
        ASSERT_TRUE(classes.count(key)) << key;
        EXPECT_EQ(model_.Tables.Grids[kPageClasses].Cell(kColSmallValue, row), Thousands(std::to_string(classes[key])));
    }
    EXPECT_EQ(model_.Tables.Grids[kPageClasses].Cell(kColUnit, int(classes.size()) + 1), "");

    std::vector<Line> starts;
    // A plus sign at the start of the first field marks a start point; the page lists these by
    // time with children, largest first.
    for (const Line& l : Largest([](const Line& l) { return l.Num(14); }))
        if (l.f[0][0] == '+')
            starts.push_back(l);
    ASSERT_FALSE(starts.empty());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(model_.Tables.Grids[kPageStartPoints].Cell(kColMethod, int(i) + 1), starts[i].f[3]);
    EXPECT_EQ(model_.Tables.Grids[kPageStartPoints].Cell(kColMethod, int(starts.size()) + 1), "");

    const std::vector<std::string> never = Lines(ReadFile(dir_ / "Recurse.nev"));
    ASSERT_EQ(model_.Run.NeverCalledCount, int(never.size()));
    // Never-called methods are stored after the measured ones, so the first has the number
    // MethodCount + 1. Its line has only unit, class and method, hence index 2.
    EXPECT_EQ(model_.Run.Rec(model_.Run.MethodCount + 1).Method, Split(never[0], ';')[2]);
}

TEST_F(ViewerEndToEnd, CallGraphOfTheRecursiveMethod)
{
    ASSERT_TRUE(model_.Run.CallGraphPresent);
    const int fib = FindMethodRecord(model_.Run, "Recurse", "TCounter", "Fib");
    // Records are numbered from 1, and 0 means not found.
    ASSERT_NE(fib, 0);
    EXPECT_TRUE(model_.Run.Rec(fib).Recursive);
    // Every caller and callee entry names the record of its procedure number.
    for (const Line& l : lines_) {
        const int r = FindMethodRecord(model_.Run, l.f[1], l.f[2], l.f[3]);
        ASSERT_NE(r, 0);
        // f[16] holds the number of callers, followed by three fields for each, the first being
        // the procedure number: f[17] for the first caller, f[20] for the second.
        const int callers = std::stoi(l.f[16]);
        ASSERT_EQ(model_.Run.Rec(r).CallerCount, callers);
        for (int e = 0; e < callers; ++e) {
            // Ref is the number of a record, not the procedure number in the file. Going through
            // the record it names must lead back to that number.
            const int ref = model_.Run.Rec(r).Callers[size_t(e)].Ref;
            ASSERT_TRUE(ref >= 1 && ref <= model_.Run.MethodCount) << l.f[3];
            EXPECT_EQ(std::to_string(model_.Run.Rec(ref).ProcNumber), l.f[size_t(17 + 3 * e)]);
        }
    }
    CallGraphNavigator nav(model_.Run, model_.Options);
    ASSERT_TRUE(nav.ShowMethod("Recurse", "TCounter", "Fib"));
    EXPECT_TRUE(nav.View().Recursive);
    // Fib calls Add: the callee box, and the critical path from Fib down to Add.
    const CallGraphBox& add = nav.View().Callees[size_t(CallGraphSlot(model_.Run.Rec(fib).CalleeCount, 0))];
    EXPECT_TRUE(add.Visible);
    EXPECT_EQ(add.Method, "Add");
    const CriticalPath path = CriticalPathOf(model_.Run, fib, 0, 0);
    ASSERT_TRUE(path.Visible);
    // The path starts with the method asked for and ends with the last one reached.
    EXPECT_EQ(path.Boxes.front(), fib);
    EXPECT_EQ(model_.Run.Rec(path.Boxes.back()).Method, "Add");
}

TEST_F(ViewerEndToEnd, CsvExportAndSorting)
{
    const fs::path csv = dir_ / "details.csv";
    ASSERT_EQ(WriteCsv(model_.Tables.Grids[kPageDetails], csv.string()), 0);
    const std::string text = ReadFile(csv);
    // The number of lines follows the rows of the grid, which has at least 35, and not the number
    // of methods.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), model_.Tables.Grids[kPageDetails].RowCount() - 1);
    HeaderClick(model_, kColCalls); // calls, most first
    const std::vector<Line> byCalls = Largest([](const Line& l) { return std::make_pair(l.Num(6), l.Num(10)); });
    EXPECT_EQ(model_.Tables.Grids[kPageDetails].Cell(kColMethod, 1), byCalls[0].f[3]);
}

// Runs the program through the shell and returns its exit code, or -1 if it did not end normally.
// Standard output and error both land in out, so messages can be searched there. The arguments go
// into the command line as they are, so callers must quote paths. The process number in the file
// name keeps test processes running side by side apart.
int Report(const std::string& args, std::string& out)
{
    const fs::path file = fs::temp_directory_path() / ("viewer-e2e-report-" + std::to_string(::getpid()) + ".out");
    const std::string cmd = "'" + BinDir() + "/profiler' report " + args + " > '" + file.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    out = ReadFile(file);
    fs::remove(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ViewerEndToEnd, ReportCommand)
{
    const std::string txt = "'" + (dir_ / "Recurse.txt").string() + "'";
    std::string out;
    ASSERT_EQ(Report(txt + " --cycles", out), 0) << out;
    for (const Line& l : lines_)
        EXPECT_NE(out.find(l.f[3]), std::string::npos) << l.f[3];
    EXPECT_NE(out.find("Total RT: "), std::string::npos);
    // The MinRT columns appear only on request, so the same file is tried without and with
    // --minmax.
    EXPECT_EQ(out.find("MinRT"), std::string::npos);
    ASSERT_EQ(Report(txt + " --cycles --minmax --table rt", out), 0) << out; // the fixture measures min/max
    EXPECT_NE(out.find("MinRT *"), std::string::npos) << out;
    ASSERT_EQ(Report(txt + " --table never", out), 0) << out;
    EXPECT_NE(out.find("Never"), std::string::npos);
    ASSERT_EQ(Report(txt + " --callgraph Recurse.TCounter.Fib", out), 0) << out;
    EXPECT_NE(out.find("Critical path:"), std::string::npos);
    EXPECT_NE(out.find("(R)"), std::string::npos);

    // Given without an extension; the program adds .csv, so the file does not clash with the
    // directory units used by the build.
    const fs::path csv = dir_ / "units";
    ASSERT_EQ(Report(txt + " --cycles --table units --csv '" + csv.string() + "'", out), 0) << out;
    const std::vector<std::string> rows = Lines(ReadFile(csv.string() + ".csv"));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(Split(rows[0], ';').size(), 6u);
    // An existing file is not overwritten.
    EXPECT_EQ(Report(txt + " --table units --csv '" + csv.string() + ".csv'", out), 1);

    const fs::path hst = dir_ / "run1.hst";
    ASSERT_EQ(Report(txt + " --save-history '" + hst.string() + "'", out), 0) << out;
    // The history file has one line for each result line.
    EXPECT_EQ(Lines(ReadFile(hst)).size(), lines_.size());
    ASSERT_EQ(Report(txt + " --compare '" + hst.string() + "' --sort change", out), 0) << out;
    // Sorting by change needs a history to compare with and is refused without one.
    EXPECT_EQ(Report(txt + " --sort change", out), 1);

    // Exit code 1 stands here for a request that could not be carried out, such as a missing file
    // or a refused speed, and 2 for an option value that is not known.
    EXPECT_EQ(Report("'" + (dir_ / "missing.txt").string() + "'", out), 1);
    EXPECT_NE(out.find("Error at file access"), std::string::npos);
    EXPECT_EQ(Report(txt + " --table nosuch", out), 2);
    EXPECT_EQ(Report(txt + " --emulate 2", out), 2);
    EXPECT_EQ(Report(txt + " --emulate 1 --mhz 59", out), 1);
    EXPECT_NE(out.find("Wrong value for Speed"), std::string::npos);
    EXPECT_EQ(Report(txt + " --emulate 0 --mhz 60", out), 0) << out;
    EXPECT_NE(out.find("(emulating 60 MHz)"), std::string::npos);
}

// "profiler report --sort": rows with equal values stand in key order (unit, class, method), for
// the sorts whose tie-break is the row position and for those with a second figure, and the
// other way round with --reverse.
TEST(ReportCommandRuns, SortTiesStandInKeyOrder)
{
    using namespace viewer_test;
    TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1); // the result-file interlock
    // Loaded in another order than their keys; b, c, d equal in every figure, a larger.
    std::vector<std::string> lines;
    // The net times add up to the 700 passed as total. Procedure numbers come from the lines
    // already added: 2 for d, 3 for b, 4 for a and 5 for c.
    for (const auto& [method, net] :
         std::vector<std::pair<std::string, int64_t>>{{"d", 100}, {"b", 100}, {"a", 400}, {"c", 100}})
        lines.push_back(ResultLine(MakeMethod("U", "TA", method, 2, net, 2 + int(lines.size())), 700));
    const std::string txt = WriteResultSet(dir.File("ties"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines);
    // All four have 2 calls, so the calls sort rests entirely on its further criteria. By average,
    // a has 200 and the others 50 each.
    for (const char* sort : {"percent", "rt-sum", "calls", "av-rt", "percent-child"}) {
        for (bool reverse : {false, true}) {
            // One file for each combination, because an existing file is not overwritten.
            const std::string csv = dir.File(std::string(sort) + (reverse ? "-r" : "") + ".csv");
            std::string out;
            ASSERT_EQ(Report("'" + txt + "' --sort " + sort + (reverse ? " --reverse" : "") + " --csv '" + csv + "'", out), 0)
                << out;
            std::string methods;
            for (const std::string& line : Lines(ReadFile(csv)))
                if (!line.empty() && line[0] != ';')
                    methods += Split(line, ';')[3];
            // Reversing mirrors the whole list, ties included, and does not leave b, c and d in
            // forward order.
            EXPECT_EQ(methods, reverse ? "dcba" : "abcd") << sort;
        }
    }
}

TEST_F(ViewerEndToEnd, ReportWaitsForATesteeStillWriting)
{
    // A testee holds the interlock while it writes its result files.
    platform::NamedMutex testee;
    // The test itself takes the mutex, and the report, running as another process, finds it held.
    ASSERT_TRUE(testee.TryAcquire("StopTempograf"));
    std::string out;
    EXPECT_EQ(Report("'" + (dir_ / "Recurse.txt").string() + "'", out), 1);
    EXPECT_NE(out.find("Testee still storing results,\ntry later !"), std::string::npos) << out;
    testee.Release();
    // The same command succeeds once the mutex is released, which shows that the lock alone caused
    // the refusal.
    EXPECT_EQ(Report("'" + (dir_ / "Recurse.txt").string() + "'", out), 0) << out;
}

// Hand-written result sets through "profiler report": the warnings belong to the run shown, an
// empty run lists no never-called methods, a missing history file only means no comparison.
TEST(ReportCommandRuns, WarningsNeverCalledAndMissingHistory)
{
    using namespace viewer_test;
    TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1); // the result-file interlock
    Method one = MakeMethod("U", "TA", "One", 1, 100, 2);
    // The same method in runs 1 to 3. Run 4 gets a header line but no result line and so is the
    // empty run.
    Method two = one;
    two.run = 2;
    Method three = one;
    three.run = 3;
    const std::vector<std::string> nev = {"Zeta;---;Last"};
    // A minus sign before the run number in the header brings the thread warning; the run is still
    // chosen by its plain number, so -2 answers to --run 2.
    const std::string txt = WriteResultSet(dir.File("demo"),
                                           {"-1;1000;MINMAXOFF;CALLGRON;", "-2;1000;MINMAXOFF;CALLGRON;",
                                            "3;1000;MINMAXOFF;CALLGRON;", "4;1000;MINMAXOFF;CALLGRON;"},
                                           {ResultLine(one, 100), ResultLine(two, 100), ResultLine(three, 100)}, &nev);
    const std::string threads = "Your application seems to contain threads !";
    struct Case {
        std::string args;
        bool warned;
    } cases[] = {{" --run 1", true}, {" --run 2", true}, {" --run 3", false}};
    std::string out;
    // Runs 1 and 2 are both warned, run 3 is not, so the warning must come from the header of the
    // run shown and not from another run in the file.
    for (const Case& c : cases) {
        ASSERT_EQ(Report("'" + txt + "'" + c.args, out), 0) << out;
        EXPECT_EQ(out.find(threads) != std::string::npos, c.warned) << c.args << "\n" << out;
    }

    // The file of never-called methods exists for the set, yet run 4 must not list its entry; run
    // 3 does.
    ASSERT_EQ(Report("'" + txt + "' --run 4 --table never", out), 0) << out;
    EXPECT_EQ(out.find("Last"), std::string::npos) << out;
    ASSERT_EQ(Report("'" + txt + "' --run 3 --table never", out), 0) << out;
    EXPECT_NE(out.find("Last"), std::string::npos) << out;
    // The JSON of the never-called list names each method as the printed list does.
    const std::string json = dir.File("never.json");
    ASSERT_EQ(Report("'" + txt + "' --run 3 --table never --json '" + json + "'", out), 0) << out;
    const std::string page = ReadFile(json);
    // The class "---" of the file becomes null in the JSON, not a string of dashes.
    EXPECT_NE(page.find("\"unit\": \"Zeta\",\n      \"class\": null,\n      \"method\": \"Last\""), std::string::npos)
        << page;

    const std::string missing = dir.File("missing.hst");
    ASSERT_EQ(Report("'" + txt + "' --compare '" + missing + "'", out), 0) << out;
    EXPECT_NE(out.find("history file " + missing + " not found, no comparison\n"), std::string::npos) << out;
    // Besides the notice, the table itself is still printed.
    EXPECT_NE(out.find("One"), std::string::npos) << out;
}

} // namespace
