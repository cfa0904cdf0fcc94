// The rules the windows share: shortened texts, fitted columns, report pages, trees, source
// locations.
#include "result_files.h"
#include "viewer/method_tree.h"
#include "viewer/report_layout.h"
#include "viewer/run_navigation.h"
#include "viewer/source_location.h"
#include "viewer/text_fit.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace viewer;
using namespace viewer_test;

namespace {

// Every character 6 pixels wide.
int Mono(std::string_view s)
{
    int n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 6 * n;
}

} // namespace

TEST(TextFit, CellTextsLoseCharactersUntilTheyFit)
{
    struct Case {
        const char* text;
        int width;
        const char* shown;
    } cases[] = {
        {"Sorters", 42, "Sorters"}, // fits exactly
        {"Sorters", 41, "Sort.."},  // "Sorte.." is 42 pixels, "Sort.." 36
        {"Sorters", 36, "Sort.."},
        {"Sorters", 35, "Sor.."},
        {"Sorters", 5, "So.."}, // never fewer than two characters
        {"\xC3\x9C"
         "bersicht",
         36,
         "\xC3\x9C"
         "ber.."}, // a UTF-8 character is one character
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenCellText(c.text, c.width, Mono), c.shown) << c.text << " in " << c.width;
}

TEST(TextFit, BoxTextsAreShortenedBelowTheInnerWidth)
{
    EXPECT_EQ(ShortenBoxText("Less", 25, Mono), "Less");               // 24 < 25
    EXPECT_EQ(ShortenBoxText("Less", 24, Mono), "Les..");              // not below; no k fits, so k = 3
    EXPECT_EQ(ShortenBoxText("InsertionSort", 60, Mono), "Inserti.."); // 9 characters = 54 < 60
}

TEST(TextFit, ColumnsShrinkNamesFirstAndShareSparePixels)
{
    const std::vector<bool> all(6, true);
    // Too wide: the name columns 1..3 give up the excess in proportion.
    std::vector<int> fitted = FitColumnWidths({30, 200, 200, 200, 80, 60}, all, 700);
    const int sum = std::accumulate(fitted.begin(), fitted.end(), 0) + 5;
    EXPECT_LE(sum, 700 - 5);
    EXPECT_EQ(fitted[0], 30);
    EXPECT_EQ(fitted[4], 80);
    EXPECT_EQ(fitted[5], 60);
    EXPECT_LT(fitted[1], 200);
    // Too narrow: every visible column from 1 gets spare pixels, the whole width is used.
    std::vector<bool> someHidden = all;
    someHidden[4] = false;
    fitted = FitColumnWidths({30, 50, 50, 50, 80, 60}, someHidden, 600);
    EXPECT_EQ(fitted[4], 0);
    EXPECT_EQ(fitted[0], 30);
    EXPECT_EQ(std::accumulate(fitted.begin(), fitted.end(), 0) + 4, 600 - 5);
    // Only column 0 visible: nothing to hand out, no endless loop.
    std::vector<bool> onlyFirst(6, false);
    onlyFirst[0] = true;
    fitted = FitColumnWidths({30, 50, 50, 50, 80, 60}, onlyFirst, 600);
    EXPECT_EQ(fitted[0], 30);
}

TEST(ReportLayout, PagesFollowTheLinesPerPage)
{
    GridModel g(kFullColumns, 101);
    for (int r = 1; r <= 95; ++r)
        g.SetCell(kColUnit, r, "U" + std::to_string(r));
    // 41 lines: the header and 40 data rows per page; rows 96.. are blank.
    std::vector<ReportPage> pages = PaginateReport(g, 41);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].FirstRow, 1);
    EXPECT_EQ(pages[0].LastRow, 40);
    EXPECT_EQ(pages[2].FirstRow, 81);
    EXPECT_EQ(pages[2].LastRow, 95);
    // Printing pages 2..3 starts with data row 41.
    pages = PaginateReport(g, 41, 2, 3);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Number, 2);
    EXPECT_EQ(pages[0].FirstRow, 41);
    EXPECT_EQ(PaginateReport(g, 41, 2, 2).size(), 1u);
    // A table that ends exactly at a page end has no empty page after it.
    GridModel exact(kFullColumns, 41);
    for (int r = 1; r <= 40; ++r)
        exact.SetCell(kColUnit, r, "U");
    EXPECT_EQ(PaginateReport(exact, 41).size(), 1u);

    const ReportLayout l = ComputeReportLayout(3508, 2480, true, true, 40);
    EXPECT_EQ(l.LineHeight, 50);
    EXPECT_EQ(l.InnerMargin, 7);
    EXPECT_EQ(l.TopMargin, 2479 * 3 / 100);
    EXPECT_EQ(l.BarWidth + l.TableWidth, 3507 - 3507 * 3 / 100 - 10);
    EXPECT_EQ(l.LinesPerPage, (2479 - 2 * l.TopMargin - 4 * 50) / 50);
    EXPECT_EQ(ReportPageHead("D", 3, "Page"), "D         Page 3");
}

TEST(ReportLayout, DateTextNamesDayAndMonth)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 17;
    t.tm_min = 5;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    EXPECT_EQ(ReportDateText(when, false), "Monday, December 14, 2026,   05:05 PM");
    EXPECT_EQ(ReportDateText(when, true), "Montag, Dezember 14, 2026,   05:05 PM");
}

class TreeFixture : public ::testing::Test {
protected:
    void Load(const std::vector<Method>& methods, const std::vector<std::string>* nev = nullptr)
    {
        std::vector<std::string> lines;
        for (const Method& m : methods)
            lines.push_back(ResultLine(m, 1000));
        model.Options.SetFileNames(WriteResultSet(dir.File("t"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines, nev));
        RunButtons b;
        ASSERT_EQ(StartViewing(model, true, 0, 0, 0, 0, b), 0);
    }
    TempDir dir;
    ViewerSession model;
};

TEST_F(TreeFixture, UnitsOpenIntoClassesAndMethods)
{
    const std::vector<std::string> nev = {"Gone;TOld;Unused", "Gone;---;Helper"};
    Load({MakeMethod("Sorters", "TSorter", "Bubble", 1, 10, 2), MakeMethod("Sorters", "TSorter", "Swap", 1, 10, 3),
          MakeMethod("Sorters", "---", "Less", 1, 10, 4), MakeMethod("Main", "---", "Run", 1, 10, 5)},
         &nev);
    EXPECT_EQ(TreeUnits(model.Run, model.Tables, TreeSource::Measured), (std::vector<std::string>{"Main", "Sorters"}));
    // A unit without classes shows its methods directly.
    const std::vector<TreeNode> main = TreeChildren(model.Run, TreeSource::Measured, "main");
    ASSERT_EQ(main.size(), 1u);
    EXPECT_FALSE(main[0].IsClass);
    EXPECT_EQ(main[0].Text, "Run");
    const std::vector<TreeNode> sorters = TreeChildren(model.Run, TreeSource::Measured, "Sorters");
    ASSERT_EQ(sorters.size(), 2u); // "---" sorts first: Less, then the class
    EXPECT_EQ(sorters[0].Text, "Less");
    EXPECT_TRUE(sorters[1].IsClass);
    EXPECT_EQ(sorters[1].Methods, (std::vector<std::string>{"Bubble", "Swap"}));
    // Choosing nodes: the class gives its first row, a method its own row.
    EXPECT_EQ(TreeNodeRow(model.Run, model.Tables.Grids[kPageDetails], "SORTERS", "TSORTER", ""), 3);
    EXPECT_EQ(TreeNodeRow(model.Run, model.Tables.Grids[kPageDetails], "SORTERS", "TSORTER", "SWAP"), 4);
    EXPECT_EQ(TreeNodeRow(model.Run, model.Tables.Grids[kPageDetails], "MAIN", "", ""), 1);
    EXPECT_EQ(TreeNodeRow(model.Run, model.Tables.Grids[kPageDetails], "NOWHERE", "", ""), -1);
    // The never-called tree lists its own records.
    EXPECT_EQ(TreeUnits(model.Run, model.Tables, TreeSource::NeverCalled), (std::vector<std::string>{"Gone"}));
    EXPECT_EQ(TreeChildren(model.Run, TreeSource::NeverCalled, "Gone").size(), 2u);
    // Progress: 1000 items on a 102-pixel bar move it every 11th item.
    const TreeProgress p = MakeTreeProgress(1000, 102);
    EXPECT_EQ(p.Maximum, 100);
    EXPECT_EQ(p.Divisor, 11);
    EXPECT_EQ(p.PositionAfter(22), 2);
    EXPECT_EQ(p.PositionAfter(23), -1);
}

TEST_F(TreeFixture, NeverCalledTreeIsEmptyWhenTheRunMeasuredNothing)
{
    // As the report: without measured methods the never-called list is not shown.
    const std::vector<std::string> nev = {"Gone;TOld;Unused"};
    Load({}, &nev);
    EXPECT_EQ(model.Run.MethodCount, 0);
    EXPECT_TRUE(TreeUnits(model.Run, model.Tables, TreeSource::NeverCalled).empty());
    EXPECT_TRUE(TreeChildren(model.Run, TreeSource::NeverCalled, "Gone").empty());
}

TEST_F(TreeFixture, SourceLocationFromTheTx3File)
{
    Load({MakeMethod("Unit1", "TForm1", "Click", 1, 10, 2), MakeMethod("Unit1", "TForm1", "Paint", 1, 10, 3)});
    WriteFile(dir.File("t.tx3"), "2,/src/unit1.pas;10\r\n3,/src/unit 1.pas;42\r\n");
    const SourceLocation a = FindSourceLocation(model.Run, model.Options, "Unit1", "TForm1", "Paint");
    EXPECT_TRUE(a.Found);
    EXPECT_EQ(a.Request, "/src/unit 1.pas;42");
    EXPECT_FALSE(FindSourceLocation(model.Run, model.Options, "Unit1", "TForm1", "paint").Found); // exact names
    // A line without ";" is no request.
    WriteFile(dir.File("t.tx3"), "3,/src/unit1.pas\r\n");
    EXPECT_FALSE(FindSourceLocation(model.Run, model.Options, "Unit1", "TForm1", "Paint").Found);
}
