/*
 * Checks how a run is compared with a saved history file, and how such a file is written. A test
 * describes its run as a few methods; the fixture turns them into a result set in a temporary
 * directory, optionally puts a history beside it, and starts a viewing in cycles mode. The tests
 * then read the marks, messages and table cells from the session that the fixture holds. History
 * lines carry sums, so the expected changes are worked out from sum divided by calls.
 */
#include "result_files.h"
#include "viewer/details_sort.h"
#include "viewer/history.h"
#include "viewer/load_failure.h"
#include "viewer/result_loader.h"
#include "viewer/run_navigation.h"

#include <gtest/gtest.h>

using namespace viewer;
using namespace viewer_test;

namespace {

// The procedure number 2 is a placeholder, because Load numbers the methods itself.
Method M(const std::string& cls, const std::string& method, int64_t calls, int64_t net, int64_t child = 0)
{
    return MakeMethod("Unit1", cls, method, calls, net, 2, child);
}

class HistoryFixture : public ::testing::Test {
protected:
    // Writes the methods as run 1 and views them, returning the code of StartViewing, where 0 is
    // success. Procedure numbers count up from 2 in argument order, and the total for the
    // percentages is the sum of the net times. An empty history string means that no history is
    // written and no comparison is asked for.
    int32_t Load(const std::vector<Method>& methods, const std::string& history = "")
    {
        int64_t total = 0;
        std::vector<std::string> lines;
        for (const Method& m : methods)
            total += m.net;
        int proc = 2;
        for (Method m : methods) {
            m.proc = proc++;
            lines.push_back(ResultLine(m, total));
        }
        // A fresh session drops the history options and messages of an earlier Load in the same
        // test. Without it a second Load with no history would still compare with the old one.
        model = ViewerSession();
        model.Options.SetFileNames(WriteResultSet(dir.File("h"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines));
        if (!history.empty()) {
            WriteFile(dir.File("old.hst"), history);
            model.Options.HistoryFileName = dir.File("old.hst");
            model.Options.CompareHistory = true;
        }
        RunButtons b;
        return StartViewing(model, true, 0, 0, 0, 0, b);
    }
    // Records are counted from 1. A missing name is a non-fatal failure, so the caller goes on and
    // needs a valid reference: the static blank record outlives the call.
    const MethodRecord& Find(const std::string& method)
    {
        for (int i = 1; i <= model.Run.MethodCount; ++i)
            if (model.Run.Rec(i).Method == method)
                return model.Run.Rec(i);
        static MethodRecord none;
        ADD_FAILURE() << method;
        return none;
    }
    TempDir dir;
    ViewerSession model;
};

TEST_F(HistoryFixture, SavedLinesInKeyOrder)
{
    // Add is passed last but saved first. The last field of a line is net plus child time: 520 +
    // 360 = 880 for Button1Click.
    ASSERT_EQ(Load({M("TForm1", "Button1Click", 10, 520, 360), M("TForm1", "Add", 2, 40)}), 0);
    ASSERT_EQ(SaveHistory(model.Run, dir.File("x.hst")), 0);
    EXPECT_EQ(ReadFile(dir.File("x.hst")), "Unit1,TForm1,Add,2,40,40\r\nUnit1,TForm1,Button1Click,10,520,880\r\n");
}

TEST(HistoryNames, ExtensionRule)
{
    // The last extension alone decides, and its case does not matter; a matching one further left
    // does not count.
    EXPECT_EQ(WithDefaultExtension("x.hst.bak", ".hst"), "x.hst.bak.hst");
    EXPECT_EQ(WithDefaultExtension("x.HST", ".hst"), "x.HST");
    EXPECT_EQ(WithDefaultExtension("x", ".hst"), "x.hst");
    EXPECT_EQ(WithDefaultExtension("report.CSV", ".csv"), "report.CSV");
    EXPECT_EQ(WithDefaultExtension("report.csv.txt", ".csv"), "report.csv.txt.csv");
}

TEST_F(HistoryFixture, ChangeLimitIsOnePercentOfTheTotal)
{
    // Total 200000 cycles: the limit is 2000.
    const std::string history = "Unit1,TA,same,5,500,500\r\n"
                                "Unit1,TA,up1999,1,10000,10000\r\n"
                                "Unit1,TA,up2001,1,10000,10000\r\n"
                                "Unit1,TA,down,1,20000,20000\r\n"
                                "Unit1,TB,renamed,1,1,1\r\n";
    // The net times add up to 200000, which fixes the limit at 2000. Changing one of them moves
    // the limit and with it the meaning of up1999 and up2001.
    ASSERT_EQ(Load({M("TA", "same", 10, 1000), M("TA", "up1999", 1, 11999), M("TA", "up2001", 1, 12001),
                    M("TA", "down", 1, 15000), M("TA", "renamed", 1, 100000), M("TA", "new", 1, 60000, 5000)},
                   history),
              0);
    EXPECT_TRUE(model.Run.HistoryLoaded);
    EXPECT_EQ(model.Run.TotalRuntime, 200000);
    // Mark 2 stands for no notable change. The sums doubled from 500 to 1000, but so did the
    // calls, and the average stays at 100.
    EXPECT_EQ(Find("same").ChangeMark, 2);
    // The average rose from 10000 to 11999, one cycle below the limit; up2001 is one cycle above
    // it and gets mark 1.
    EXPECT_EQ(Find("up1999").ChangeMark, 2);
    EXPECT_EQ(Find("up2001").ChangeMark, 1);
    EXPECT_EQ(Find("down").ChangeMark, 0);
    EXPECT_EQ(Find("down").ChangeMarkChild, 0);
    // The average fell from 20000 to 15000, yet the change is stored as a positive number.
    EXPECT_DOUBLE_EQ(Find("down").AvgChange, 5000);
    // The history knows "renamed" under class TB while the run has it under TA, so the class is
    // part of the match.
    for (const char* unmatched : {"renamed", "new"}) {
        EXPECT_EQ(Find(unmatched).InHistory, 0) << unmatched;
        EXPECT_EQ(Find(unmatched).ChangeMark, 2) << unmatched;
        EXPECT_EQ(Find(unmatched).ChangeMarkChild, 2) << unmatched;
        EXPECT_EQ(Find(unmatched).AvgChange, 0) << unmatched;
    }
    // Marks on the average columns of the Details table (key order: down, new, renamed, same, up1999, up2001).
    const GridModel& g = model.Tables.Grids[kPageDetails];
    EXPECT_EQ(g.Cell(kColMethod, 1), "down");
    EXPECT_EQ(g.Mark(kColAvgRT, 1), kMarkGreen);
    EXPECT_EQ(g.Mark(kColAvgRTChild, 1), kMarkGreen);
    EXPECT_EQ(g.Mark(kColAvgRT, 6), kMarkRed);
    EXPECT_EQ(g.Mark(kColAvgRT, 5), kMarkNone);
    // The largest change sorts first.
    SortDetails(model, kSortChange);
    EXPECT_EQ(g.Cell(kColMethod, 1), "down");
    EXPECT_EQ(g.Cell(kColMethod, 2), "up2001");
}

TEST_F(HistoryFixture, MalformedHistoryFailsTheLoad)
{
    // The first history line stops after the calls; the one further down has a letter where the
    // calls belong.
    EXPECT_EQ(Load({M("TA", "a", 1, 10)}, "Unit1,TA,a,1\r\n"), kLoadHistory);
    EXPECT_EQ(model.Texts.Status, " Error at file access");
    EXPECT_EQ(Load({M("TA", "a", 1, 10)}, "Unit1,TA,a,x,1,1\r\n"), kLoadHistory);
}

// A history without one method of this run is another program's: it is said once per viewing,
// and the run is shown without comparison; one common method is
// enough to compare.
TEST_F(HistoryFixture, HistoryOfAnotherProgramIsNotCompared)
{
    const std::vector<Method> run = {M("TA", "a", 2, 700), M("TB", "b", 1, 300)};
    ASSERT_EQ(Load(run, "Other,TX,x,5,9000,9000\r\nOther,TY,y,1,10,10\r\n"), 0);
    EXPECT_FALSE(model.Run.HistoryLoaded);
    ASSERT_EQ(model.Texts.Messages.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(model.Texts.Messages[0].rfind("The history file holds no method of this run,\r" + dir.File("old.hst"), 0), 0u)
        << model.Texts.Messages[0];
    // Paging through the runs does not say it again.
    int32_t run1 = 1;
    // The list still held the message of the first load, so finding it empty shows both that it
    // was cleared and that nothing was added.
    ASSERT_EQ(LoadRun(model, run1, true, false, false), 0);
    EXPECT_TRUE(model.Texts.Messages.empty());

    ASSERT_EQ(Load(run, "Other,TX,x,5,9000,9000\r\nUnit1,TB,b,1,100,100\r\n"), 0);
    EXPECT_TRUE(model.Run.HistoryLoaded);
    EXPECT_TRUE(model.Texts.Messages.empty());
}

TEST_F(HistoryFixture, PopupTexts)
{
    // The old averages are 100 / 2 = 50 and 300 / 2 = 150. In key order "fresh" takes row 1, which
    // has no history and gives dashes, and "known" takes row 2. Row 20 lies beyond the two
    // methods.
    ASSERT_EQ(Load({M("TA", "known", 4, 400, 400), M("TA", "fresh", 1, 10)}, "Unit1,TA,known,2,100,300\r\n"), 0);
    const GridModel& g = model.Tables.Grids[kPageDetails];
    ASSERT_EQ(g.Cell(kColMethod, 2), "known");
    HistoryPopup p = HistoryPopupTexts(model.Run, model.Options, g, 2);
    EXPECT_TRUE(p.Visible);
    EXPECT_EQ(p.Own, "50");
    EXPECT_EQ(p.Child, "150");
    p = HistoryPopupTexts(model.Run, model.Options, g, 1);
    EXPECT_EQ(p.Own, "---");
    EXPECT_EQ(p.Child, "---");
    EXPECT_FALSE(HistoryPopupTexts(model.Run, model.Options, g, 20).Visible);
}

TEST_F(HistoryFixture, RoundTripShowsNoChange)
{
    // 700 cycles over 3 calls give an average that is not a whole number, so the comparison has to
    // survive the trip through the saved text.
    ASSERT_EQ(Load({M("TA", "a", 3, 700, 50), M("TB", "b", 1, 300)}), 0);
    ASSERT_EQ(SaveHistory(model.Run, dir.File("r.hst")), 0);
    // The options are set on the existing session and viewing is started directly, since Load
    // would replace the session and write the result set again.
    model.Options.HistoryFileName = dir.File("r.hst");
    model.Options.CompareHistory = true;
    RunButtons b;
    ASSERT_EQ(StartViewing(model, true, 0, 0, 0, 0, b), 0);
    EXPECT_TRUE(model.Run.HistoryLoaded);
    for (int i = 1; i <= model.Run.MethodCount; ++i) {
        EXPECT_EQ(model.Run.Rec(i).InHistory, 1);
        EXPECT_EQ(model.Run.Rec(i).ChangeMark, 2);
    }
}

} // namespace
