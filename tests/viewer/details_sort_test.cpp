/*
 * Tests the order of the Details page and what works on that order: header clicks, row marks,
 * search and the runtime filter. Load writes a result set from a list of methods and opens it,
 * after which the tests sort or search and read the grid back through Methods. Sort code and
 * direction live in the session's Options, so one click influences the next. The search likewise
 * carries its position in a GridViewport from call to call.
 */
#include "result_files.h"
#include "viewer/details_search.h"
#include "viewer/details_sort.h"
#include "viewer/run_navigation.h"
#include "viewer/runtime_filter.h"

#include <gtest/gtest.h>

using namespace viewer;
using namespace viewer_test;

namespace {

// The unit is fixed, so key order is decided by class and then by method. The last argument is the
// routine's number, which callers and callees refer to, and must differ within one Load.
Method M(const std::string& cls, const std::string& method, int64_t calls, int64_t net, int proc)
{
    return MakeMethod("U", cls, method, calls, net, proc);
}

class SortFixture : public ::testing::Test {
protected:
    void Load(const std::vector<Method>& methods, double excludeBelowUs = 0)
    {
        // Each result line is written against the sum of the own runtimes, so the percentages
        // follow from the methods passed in.
        int64_t total = 0;
        for (const Method& m : methods)
            total += m.net;
        std::vector<std::string> lines;
        for (const Method& m : methods)
            lines.push_back(ResultLine(m, total));
        model.Options.SetFileNames(WriteResultSet(dir.File("s"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines));
        RunButtons b;
        ASSERT_EQ(StartViewing(model, false, 0, 0, 0, excludeBelowUs, b), 0);
    }
    // Reads the names from the grid cells rather than from the records, so it sees the order
    // shown. The methods start at row 1.
    std::vector<std::string> Methods() const
    {
        std::vector<std::string> names;
        for (int r = 1; r <= model.Run.MethodCount; ++r)
            names.push_back(model.Tables.Grids[kPageDetails].Cell(kColMethod, r));
        return names;
    }
    TempDir dir;
    ViewerSession model;
};

using V = std::vector<std::string>;

TEST_F(SortFixture, CallsTiesByRuntimeThenKeyOrder)
{
    // e and b: equal calls and sums; c: equal calls, larger sum.
    Load({M("TA", "e", 5, 100, 2), M("TA", "b", 5, 100, 3), M("TA", "c", 5, 300, 4), M("TA", "d", 9, 10, 5)});
    HeaderClick(model, kColCalls);
    // d leads with 9 calls. Of the three with 5, c has the larger sum (300 against 100), and b
    // precedes e by key.
    EXPECT_EQ(Methods(), (V{"d", "c", "b", "e"}));
    EXPECT_EQ(model.Options.SortCode, kSortCalls);
    HeaderClick(model, kColCalls); // same header again: fewest first
    EXPECT_EQ(Methods(), (V{"e", "b", "c", "d"}));
    // Another header keeps the reversal. RT-Sum breaks ties by the row position: key order
    // largest first, so reversed the equal sums stand in reverse key order.
    HeaderClick(model, kColRTSum);
    EXPECT_EQ(Methods(), (V{"d", "e", "b", "c"}));
}

// Equal values show in key order for every numeric sort, whether its secondary key is another
// figure or the row position itself.
TEST_F(SortFixture, TiesOfEveryNumericSortInKeyOrder)
{
    // Four methods equal in every figure; their key order is a, b, c, d whatever the load order.
    Load({M("TA", "c", 4, 200, 2), M("TA", "a", 4, 200, 3), M("TA", "d", 4, 200, 4), M("TA", "b", 4, 200, 5)});
    for (DetailsSort code : {kSortPercent, kSortCalls, kSortMinRT, kSortAvgRT, kSortMaxRT, kSortRTSum, kSortMinRTChild,
                             kSortAvgRTChild, kSortMaxRTChild, kSortRTSumChild, kSortPercentChild}) {
        // SortDetails takes the direction from Options and does not toggle it as a repeated
        // HeaderClick does, so the flag is set before each call.
        model.Options.Reversed = false;
        SortDetails(model, code);
        EXPECT_EQ(Methods(), (V{"a", "b", "c", "d"})) << "sort code " << code;
        model.Options.Reversed = true;
        SortDetails(model, code);
        EXPECT_EQ(Methods(), (V{"d", "c", "b", "a"})) << "reversed sort code " << code;
    }
}

TEST_F(SortFixture, AlphabeticalSortsAndReversal)
{
    Load({M("TB", "x", 1, 10, 2), M("TA", "y", 1, 10, 3), M("TC", "a", 1, 10, 4)});
    // Before any sort the page stands in key order: TA, TB, TC.
    EXPECT_EQ(Methods(), (V{"y", "x", "a"}));
    SortDetails(model, kSortMethod);
    EXPECT_EQ(Methods(), (V{"a", "x", "y"}));
    SortDetails(model, kSortClass);
    EXPECT_EQ(Methods(), (V{"y", "x", "a"}));
    HeaderClick(model, kColClass); // the class sort again: reversed
    EXPECT_EQ(Methods(), (V{"a", "x", "y"}));
    EXPECT_EQ(model.Tables.Grids[kPageDetails].Cell(kColClass, 1), "TC");
}

TEST_F(SortFixture, SortKeepsMarksWithTheirRows)
{
    Method big = M("TA", "big", 1, 9900, 2);
    Method small = M("TA", "small", 1, 50, 3);
    Method mid = M("TA", "mid", 1, 50, 4);
    Load({small, big, mid});
    SortDetails(model, kSortRTSum);
    EXPECT_EQ(Methods(), (V{"big", "mid", "small"})); // equal sums in key order
    // big has 9900 of 10000 cycles, 99 percent, and is marked; mid has 0.5 percent and is not.
    EXPECT_EQ(model.Tables.Grids[kPageDetails].Mark(kColMethod, 1), kMarkPurple);
    EXPECT_EQ(model.Tables.Grids[kPageDetails].Mark(kColMethod, 2), kMarkNone);
}

TEST_F(SortFixture, SortCodesOfColumnNames)
{
    EXPECT_EQ(SortCodeOfName("unit"), 2);
    EXPECT_EQ(SortCodeOfName("calls"), 6);
    EXPECT_EQ(SortCodeOfName("av-rt-child"), 12);
    EXPECT_EQ(SortCodeOfName("percent-child"), 15);
    EXPECT_EQ(SortCodeOfName("change"), 17);
    EXPECT_EQ(SortCodeOfName("change-child"), 18);
    // Names are matched with their case, and an unknown name gives 0.
    EXPECT_EQ(SortCodeOfName("Calls"), 0);
}

TEST_F(SortFixture, SearchFromSelectionAndF3)
{
    Load({M("TFoo", "a", 1, 10, 2), M("TBar", "b", 1, 10, 3), M("TFix", "c", 1, 10, 4), M("Tfz", "d", 1, 10, 5)});
    // Key order: TBar, TFix, TFoo, Tfz.
    GridViewport view;
    // The text matches regardless of case, and the result is the row found, or 0 for none.
    EXPECT_EQ(SearchDetails(model.Tables.Grids[kPageDetails], model.Run.MethodCount, view, kColClass, "tf",
                            SearchKey::Other),
              2);
    EXPECT_EQ(SearchDetails(model.Tables.Grids[kPageDetails], model.Run.MethodCount, view, kColClass, "tf", SearchKey::F3),
              3);
    EXPECT_EQ(SearchDetails(model.Tables.Grids[kPageDetails], model.Run.MethodCount, view, kColClass, "tf", SearchKey::F3),
              4);
    // Row 4 is the last match; F3 does not start again from the top.
    EXPECT_EQ(SearchDetails(model.Tables.Grids[kPageDetails], model.Run.MethodCount, view, kColClass, "tf", SearchKey::F3),
              0);
    EXPECT_EQ(view.Selected, 4); // F3 keeps the selection
    EXPECT_EQ(SearchDetails(model.Tables.Grids[kPageDetails], model.Run.MethodCount, view, kColClass, "tx",
                            SearchKey::Other),
              0);
    // Unlike F3, a failed search by another key clears the selection.
    EXPECT_EQ(view.Selected, -1);
    EXPECT_EQ(SearchDetails(model.Tables.Grids[kPageDetails], model.Run.MethodCount, view, kColMethod, "C",
                            SearchKey::Other),
              2);
}

TEST_F(SortFixture, SearchScrollsFoundRowIntoView)
{
    std::vector<Method> many;
    // Gives the classes T100 to T159, one per row, so T150 stands in row 51.
    for (int i = 0; i < 60; ++i)
        many.push_back(M("T" + std::to_string(100 + i), "m", 1, 10, 2 + i));
    Load(many);
    GridViewport view;
    view.Visible = 20;
    EXPECT_EQ(SearchDetails(model.Tables.Grids[kPageDetails], model.Run.MethodCount, view, kColClass, "T150",
                            SearchKey::Other),
              51);
    EXPECT_EQ(view.Top, 51);
    // The page keys scroll without searching: 61 rows, 20 visible.
    struct Step {
        SearchKey key;
        int top;
    } steps[] = {{SearchKey::CtrlPageDown, 41}, {SearchKey::PageUp, 22}, {SearchKey::PageDown, 41},
                 {SearchKey::CtrlPageUp, 1},    {SearchKey::PageUp, 1},  {SearchKey::PageDown, 21}};
    for (const Step& s : steps) {
        // "T1" would match every method, so the result 0 shows that the key did not search.
        EXPECT_EQ(SearchDetails(model.Tables.Grids[kPageDetails], model.Run.MethodCount, view, kColClass, "T1", s.key),
                  0);
        EXPECT_EQ(view.Top, s.top);
        EXPECT_EQ(view.Selected, 51);
    }
}

TEST_F(SortFixture, RuntimeFilterRemovesMethodsFromDetailsOnly)
{
    // 1000 MHz: 100 us are 100000 cycles.
    Method slow = M("TA", "slow", 1, 200000, 2);
    Method fast = M("TA", "fast", 10, 999000, 3); // 99.9 us on average
    // The numbers 2 and 3 are those given to slow and fast above, which links the two records in
    // both directions.
    fast.callers = {{2, 10, 999000}};
    slow.callees = {{3, 10, 999000}};
    Load({slow, fast}, 100);
    EXPECT_EQ(model.Run.MethodCount, 1);
    EXPECT_EQ(Methods(), (V{"slow"}));
    // The other page still lists fast, and first, since its sum of 999000 cycles exceeds the
    // 200000 of slow.
    EXPECT_EQ(model.Tables.Grids[kPageMaxRTG].Cell(kColMethod, 1), "fast");
    // The callee entry stays in slow's list, but its reference is a marker because fast no longer
    // has a record to point to.
    EXPECT_EQ(model.Run.Rec(1).Callees[0].Ref, kFilteredRecord);
}

} // namespace
