/*
 * Writes small result sets to a temporary directory, loads them into a viewer session and compares
 * the cell texts, marks and chart values that come out. Load turns a list of methods into result
 * lines, sets the file name and starts viewing; after a return of 0 the tests read the filled
 * grids by page. Row 0 of a grid holds the column headers, so data starts at row 1. A session can
 * be loaded a second time, and the new run must then leave nothing of the longer one behind.
 */
#include "result_files.h"
#include "viewer/result_tables.h"
#include "viewer/run_navigation.h"

#include <gtest/gtest.h>

using namespace viewer;
using namespace viewer_test;

namespace {

Method M(const std::string& unit, const std::string& cls, const std::string& method, int64_t calls, int64_t net,
         int proc, int64_t child = 0)
{
    return MakeMethod(unit, cls, method, calls, net, proc, child);
}

// Returns the result of StartViewing, 0 on success; the tests assert it before they read a table.
int32_t Load(TempDir& dir, ViewerSession& model, const std::vector<Method>& methods,
             const std::string& header = "1;1000;MINMAXOFF;CALLGRON;")
{
    // ResultLine needs the total of the run, so the sum takes a pass of its own: nets of 100, 700
    // and 200 give 1000, and the 700 then shows as 70.00 percent.
    int64_t total = 0;
    for (const Method& m : methods)
        total += m.net;
    std::vector<std::string> lines;
    for (const Method& m : methods)
        lines.push_back(ResultLine(m, total));
    // The files must be written and named before StartViewing reads them.
    model.Options.SetFileNames(WriteResultSet(dir.File("t"), {header}, lines));
    RunButtons b;
    return StartViewing(model, true, 0, 0, 0, 0, b);
}

TEST(ResultTables, ThreeMethodsFillThreeRowsOfEveryTopTable)
{
    TempDir dir;
    ViewerSession m;
    // The three methods rank differently by each figure: Big, Mid, Small by net time, Small, Mid,
    // Big by calls, and Small first again by time with children. A table sorted by the wrong
    // column therefore fails.
    ASSERT_EQ(Load(dir, m,
                   {M("U1", "TA", "Small", 9, 100, 2, 5000), M("U1", "TA", "Big", 1, 700, 3),
                    M("U2", "TB", "Mid", 5, 200, 4)}),
              0);
    struct Expect {
        Page page;
        const char* first;
        const char* third;
    } pages[] = {{kPageMaxRT, "Big", "Small"},     {kPageMaxRTG, "Big", "Small"},   {kPageMaxCalls, "Small", "Big"},
                 {kPageMaxCallsG, "Small", "Big"}, {kPageMaxChild, "Small", "Mid"}, {kPageMaxChildG, "Small", "Mid"}};
    for (const Expect& e : pages) {
        const GridModel& g = m.Tables.Grids[e.page];
        EXPECT_EQ(g.Cell(kColRank, 1), "1");
        EXPECT_EQ(g.Cell(kColMethod, 1), e.first) << e.page;
        EXPECT_EQ(g.Cell(kColMethod, 3), e.third) << e.page;
        // The row after the last method must be blank in the rank column too, so ranks may not be
        // numbered on to the end of the table.
        EXPECT_EQ(g.Cell(kColRank, 4), "") << e.page;
        EXPECT_EQ(g.Cell(kColMethod, 4), "") << e.page;
    }
    EXPECT_EQ(m.Tables.Grids[kPageMaxRTG].Cell(kColSmallValue, 1), "700");
    EXPECT_EQ(m.Tables.Grids[kPageMaxRTG].Cell(kColSmallPercent, 1), "70.00");
    EXPECT_EQ(m.Tables.Grids[kPageMaxCallsG].Cell(kColSmallValue, 1), "9");
    // Charts hold whole percents by row: 700 of 1000 is 70, Small's 100 is 10, and the slot after
    // the third method is 0.
    EXPECT_EQ(m.Tables.Charts[kChartRT][1], 70);
    EXPECT_EQ(m.Tables.Charts[kChartRT][3], 10);
    EXPECT_EQ(m.Tables.Charts[kChartRT][4], 0);
    // Units: U1 800 with leader Big, U2 200. Classes likewise.
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColUnit, 1), "U1");
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColMethod, 1), "Big");
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColSmallValue, 1), "800");
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColSmallPercent, 1), "80.00");
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColSmallPercent, 2), "20.00");
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColUnit, 3), "");
    EXPECT_EQ(m.Tables.Grids[kPageClasses].Cell(kColClass, 2), "TB");
    EXPECT_EQ(m.Tables.Charts[kChartUnits][1], 80);
    // Details in key order, at least 35 rows.
    EXPECT_EQ(m.Tables.Grids[kPageDetails].RowCount(), 35);
    // The file has Small ahead of Big; sorting by unit, class and method turns them round.
    EXPECT_EQ(m.Tables.Grids[kPageDetails].Cell(kColMethod, 1), "Big");
    EXPECT_EQ(m.Tables.Grids[kPageDetails].Cell(kColMethod, 2), "Small");
    EXPECT_EQ(m.Tables.Grids[kPageDetails].Cell(kColRun, 1), "1");
}

TEST(ResultTables, PercentMarkFromOnePercentOn)
{
    TempDir dir;
    ViewerSession m;
    Method at = M("U", "TA", "AtOne", 1, 100, 2);
    // The nets add up to 10000, so the percents set by hand agree with the 100 and 99 cycles. The
    // limit is inclusive: 1.00 gets the mark, 0.99 does not.
    at.percent = 1.00;
    Method below = M("U", "TA", "Below", 1, 99, 3);
    below.percent = 0.99;
    Method big = M("U", "TA", "Big", 1, 9801, 4);
    ASSERT_EQ(Load(dir, m, {at, below, big}), 0);
    const GridModel& g = m.Tables.Grids[kPageDetails];
    EXPECT_EQ(g.Cell(kColMethod, 1), "AtOne");
    EXPECT_EQ(g.Mark(kColMethod, 1), kMarkPurple);
    EXPECT_EQ(g.Cell(kColMethod, 2), "Below");
    EXPECT_EQ(g.Mark(kColMethod, 2), kMarkNone);
    EXPECT_EQ(g.Mark(kColMethod, 3), kMarkPurple);
}

TEST(ResultTables, EqualUnitSumsComeOutInShellSortOrder)
{
    TempDir dir;
    ViewerSession m;
    ASSERT_EQ(Load(dir, m,
                   {M("Alpha", "---", "A", 1, 100, 2), M("Beta", "---", "B", 1, 100, 3),
                    M("Gamma", "---", "C", 1, 50, 4)}),
              0);
    // Alpha and Beta tie at 100, and Beta is expected first although Alpha leads both in the file
    // and by name. A stable sort in the unit table would swap the two and fail here.
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColUnit, 1), "Beta");
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColUnit, 2), "Alpha");
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColUnit, 3), "Gamma");
    // No method has a class: the class table stays empty.
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(m.Tables.Grids[kPageClasses].Cell(c, 1), "");
}

TEST(ResultTables, ClassLeaderIsTheMostExpensiveMethod)
{
    TempDir dir;
    ViewerSession m;
    ASSERT_EQ(Load(dir, m,
                   {M("U", "TA", "a", 1, 10, 2), M("U", "TA", "b", 1, 30, 3), M("U", "TA", "c", 1, 20, 4),
                    M("U", "---", "free", 1, 500, 5), M("V", "TA", "d", 1, 45, 6)}),
              0);
    const GridModel& g = m.Tables.Grids[kPageClasses];
    EXPECT_EQ(g.Cell(kColUnit, 1), "U");
    EXPECT_EQ(g.Cell(kColMethod, 1), "b");
    // Only the methods of TA in unit U count: 10 + 30 + 20 = 60, with b as leader for its 30. The
    // 500 of free has no class, and d belongs to a TA of another unit, which gets its own row.
    EXPECT_EQ(g.Cell(kColSmallValue, 1), "60");
    EXPECT_EQ(g.Cell(kColUnit, 2), "V");
    EXPECT_EQ(g.Cell(kColUnit, 3), "");
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColMethod, 1), "free");
    // The unit sum does include the method without a class: 60 + 500 = 560.
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColSmallValue, 1), "560");
}

TEST(ResultTables, StartPointsByTimeInclChild)
{
    TempDir dir;
    ViewerSession m;
    Method a = M("U", "TA", "Main", 1, 10, 2, 500);
    Method b = M("U", "TA", "Called", 1, 100, 3);
    // The first number is the procedure number of the caller, here Main's 2. Having a caller keeps
    // Called off the start points.
    b.callers = {{2, 1, 100}};
    Method c = M("U", "TA", "Other", 1, 200, 4);
    ASSERT_EQ(Load(dir, m, {a, b, c}), 0);
    const GridModel& g = m.Tables.Grids[kPageStartPoints];
    // Main leads through its 500 with children, although its own 10 cycles are fewer than the 200
    // of Other.
    EXPECT_EQ(g.Cell(kColMethod, 1), "Main");
    EXPECT_EQ(g.Cell(kColMethod, 2), "Other");
    EXPECT_EQ(g.Cell(kColMethod, 3), "");
    EXPECT_EQ(g.Cell(kColRun, 1), "1");
    EXPECT_EQ(g.RowCount(), 35);
}

TEST(ResultTables, NoCallGraphDataNoticeOnStartPoints)
{
    TempDir dir;
    ViewerSession m;
    ASSERT_EQ(Load(dir, m, {M("U", "TA", "Main", 1, 10, 2)}, "1;1000;MINMAXOFF;CALLGROFF;"), 0);
    const GridModel& g = m.Tables.Grids[kPageStartPoints];
    // With CALLGROFF the page carries a notice in place of methods, its words spread over the unit
    // and method columns of rows 2 and 4.
    EXPECT_EQ(g.Cell(kColUnit, 1), "");
    EXPECT_EQ(g.Cell(kColUnit, 2), "Function");
    EXPECT_EQ(g.Cell(kColMethod, 2), "availlable !!!");
    EXPECT_EQ(g.Cell(kColUnit, 4), "CallGraph");
    EXPECT_EQ(g.Cell(kColMethod, 4), "necessary !!!");
}

TEST(ResultTables, ShorterRunClearsTheRowsOfTheLongerOne)
{
    TempDir dir;
    ViewerSession m;
    std::vector<Method> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(M("U", "TA", "m" + std::to_string(100 + i), 1, 10 + i, 2 + i));
    ASSERT_EQ(Load(dir, m, many), 0);
    EXPECT_EQ(m.Tables.Grids[kPageDetails].RowCount(), 41);
    // Nets run from 10 for m100 to 49 for m139, so row 1 is m139 and row 12 is eleven lower, m128.
    EXPECT_EQ(m.Tables.Grids[kPageMaxRT].Cell(kColMethod, 12), "m128");
    // The same session is loaded again, so rows 2 to 40 of the first run would show through if
    // they were not cleared.
    ASSERT_EQ(Load(dir, m, {M("U", "TA", "only", 1, 10, 2)}), 0);
    EXPECT_EQ(m.Tables.Grids[kPageDetails].RowCount(), 35);
    EXPECT_EQ(m.Tables.Grids[kPageDetails].Cell(kColMethod, 2), "");
    EXPECT_EQ(m.Tables.Grids[kPageMaxRT].Cell(kColMethod, 12), "");
    EXPECT_EQ(m.Tables.Grids[kPageMaxRT].Cell(kColRank, 2), "");
}

TEST(ResultTables, HeaderTexts)
{
    // Nothing is loaded here: headers and column settings must stand as soon as the session is
    // constructed.
    ViewerSession m;
    EXPECT_EQ(m.Tables.Grids[kPageDetails].Cell(kColRun, 0), "Run");
    EXPECT_EQ(m.Tables.Grids[kPageDetails].Cell(kColMaxRTChild, 0), "Max-RT *");
    EXPECT_EQ(m.Tables.Grids[kPageMaxRT].Cell(kColRank, 0), "No");
    EXPECT_EQ(m.Tables.Grids[kPageMaxRT].Cell(kColMaxRTChild, 0), "MaxRT *");
    EXPECT_EQ(m.Tables.Grids[kPageMaxChildG].Cell(kColSmallValue, 0), "RT-Sum *");
    EXPECT_EQ(m.Tables.Grids[kPageMaxChildG].Cell(kColSmallPercent, 0), "% *");
    EXPECT_EQ(m.Tables.Grids[kPageClasses].Cell(kColSmallValue, 0), "Class-Sum");
    EXPECT_EQ(m.Tables.Grids[kPageUnits].Cell(kColSmallValue, 0), "Unit-Sum");
    EXPECT_FALSE(m.Tables.Grids[kPageDetails].Column(kColMinRT).Visible);
    EXPECT_TRUE(m.Tables.Grids[kPageDetails].Column(kColAvgRT).Visible);
    EXPECT_TRUE(m.Tables.Grids[kPageMaxRT].Column(kColRTSum).Bold);
}

} // namespace
