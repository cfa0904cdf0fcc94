/*
 * Checks that the CSV export of a grid holds its visible columns and no others. Result sets
 * written to a temporary directory are loaded by StartViewing into a ViewerSession, whose page
 * grids go through WriteCsv and are read back as text. ShowMinMaxColumns changes the Visible flags
 * between exports, so the field counts must follow. The last test needs no run and fills a
 * GridModel by hand.
 */
#include "result_files.h"
#include "viewer/grid_model.h"
#include "viewer/result_tables.h"
#include "viewer/run_navigation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace viewer;
using namespace viewer_test;

namespace {

// Counts separators, so it holds only while no cell text contains a semicolon itself.
size_t Fields(const std::string& line) { return size_t(std::count(line.begin(), line.end(), ';')) + 1; }

TEST(WriteCsv, DetailsOfTenMethods)
{
    TempDir dir;
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) {
        Method m;
        m.unit = "U";
        m.cls = "TA";
        m.method = "m" + std::to_string(i);
        m.net = 12345;
        m.proc = 2 + i;
        lines.push_back(ResultLine(m, 123450));
    }
    ViewerSession model;
    model.Options.TimeUnitMode = kUnitsAuto;
    model.Options.SetFileNames(WriteResultSet(dir.File("c"), {"1;1000;MINMAXON;CALLGRON;"}, lines));
    RunButtons b;
    ASSERT_EQ(StartViewing(model, false, 0, 0, 0, 0, b), 0);

    ASSERT_EQ(WriteCsv(model.Tables.Grids[kPageDetails], dir.File("d.csv")), 0);
    const std::vector<std::string> out = SplitLines(ReadFile(dir.File("d.csv")));
    ASSERT_EQ(out.size(), 34u);
    // Min/max hidden: columns 0..5, 7, 9, 11, 13, 14.
    EXPECT_EQ(Fields(out[0]), 11u);
    // The first line is already a method, not the headings. 12345 cycles at 1000 MHz are 12.345
    // us, and 12345 of 123450 is 10.00 percent.
    EXPECT_EQ(out[0], "1;U;TA;m0;10.00;1;12.345 us;12.345 us;12.345 us;12.345 us;10.00");
    // Rows past the ten methods are exported too, as ten separators around eleven empty fields.
    EXPECT_EQ(out[10], ";;;;;;;;;;");
    EXPECT_EQ(out[33], ";;;;;;;;;;");

    // The min/max check boxes: own runtime adds its minimum and maximum columns, incl. child its own two.
    struct Case {
        bool own, child;
        size_t fields;
    } cases[] = {{true, false, 13}, {false, true, 13}, {true, true, 15}, {false, false, 11}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ShowMinMaxColumns(model.Run, model.Tables, c.own, c.child));
        // Two cases expect 13 fields; the "o" gives them separate files, e13o.csv and e13.csv.
        const std::string name = dir.File("e" + std::to_string(c.fields) + (c.own ? "o" : "") + ".csv");
        ASSERT_EQ(WriteCsv(model.Tables.Grids[kPageDetails], name), 0);
        EXPECT_EQ(Fields(SplitLines(ReadFile(name))[0]), c.fields);
        EXPECT_EQ(model.Tables.Grids[kPageMaxRT].Column(kColMinRT).Visible, c.own);
        EXPECT_EQ(model.Tables.Grids[kPageMaxRTG].Column(kColSmallPercent).Visible, true);
    }

    ASSERT_EQ(WriteCsv(model.Tables.Grids[kPageUnits], dir.File("u.csv")), 0);
    const std::vector<std::string> units = SplitLines(ReadFile(dir.File("u.csv")));
    ASSERT_EQ(units.size(), 12u);
    EXPECT_EQ(units[0], "1;U;TA;m9;123.450 us;100.00"); // the leader of equal sums: the last in key order
}

TEST(ShowMinMaxColumns, OnlyForRunsWithMinMaxValues)
{
    TempDir dir;
    ViewerSession model;
    model.Options.SetFileNames(WriteResultSet(dir.File("n"), {"1;1000;MINMAXOFF;CALLGRON;"},
                                              {ResultLine(MakeMethod("U", "TA", "m", 1, 10, 2), 10)}));
    RunButtons b;
    ASSERT_EQ(StartViewing(model, false, 0, 0, 0, 0, b), 0);
    // The run was recorded with MINMAXOFF, so the request is refused and the columns stay hidden.
    EXPECT_FALSE(ShowMinMaxColumns(model.Run, model.Tables, true, true));
    EXPECT_FALSE(model.Tables.Grids[kPageDetails].Column(kColMinRT).Visible);
    EXPECT_FALSE(model.Tables.Grids[kPageDetails].Column(kColMaxRTChild).Visible);
}

TEST(WriteCsv, LastColumnHiddenStillEndsWithSeparator)
{
    // Three columns and two rows; row 0 does not reach the file.
    GridModel g(3, 2);
    g.SetCell(0, 1, "a");
    g.SetCell(1, 1, "b");
    g.SetCell(2, 1, "c");
    g.Column(2).Visible = false;
    TempDir dir;
    ASSERT_EQ(WriteCsv(g, dir.File("x.csv")), 0);
    EXPECT_EQ(ReadFile(dir.File("x.csv")), "a;b;\r\n");
    EXPECT_EQ(WriteCsv(g, dir.File("no/such/dir/x.csv")), -1);
}

} // namespace
