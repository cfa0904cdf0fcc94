// The ".txq" figures of a run: read when they are there, optional when not (result sets of
// earlier versions), and what the Details page, the status line and the report make of them.
#include "result_files.h"
#include "viewer/result_loader.h"
#include "viewer/run_navigation.h"
#include "viewer/run_quality.h"

#include <gtest/gtest.h>

using namespace viewer;
using namespace viewer_test;

namespace {

TEST(RunQualityFile, LinesAreReadByRunAndBadOnesAreIgnored)
{
    TempDir dir;
    const std::string path = dir.File("t.txq");
    WriteFile(path, "1;CALLS=100;CORRECTION=40;SPREAD=2;WAIT=5000;WAITMAX=4000;WALL=100000;THREADS=2\r\n"
                    "2;CALLS=7;CORRECTION=30\r\n"
                    "3;CALLS=x;CORRECTION=30\r\n"
                    "4;CALLS=9;CORRECTION=30;LATER=1;WAIT=600;WALL=1000\r\n"
                    "5;SPREAD=3\r\n");
    // For a run with known set to false the remaining figures are placeholders and are not
    // compared.
    struct Case {
        int32_t run;
        bool known;
        int64_t calls, correction, spread;
        bool waitKnown;
        int64_t waitMax, wall;
    } cases[] = {
        {1, true, 100, 40, 2, true, 4000, 100000}, {2, true, 7, 30, 0, false, 0, 0}, // no wait figures: no warning
        {3, false, 0, 0, 0, false, 0, 0},                                            // not a number
        {4, true, 9, 30, 0, true, 600, 1000}, // unknown keys left for later versions; WAITMAX from WAIT
        {5, false, 0, 0, 0, false, 0, 0},     // without calls and correction
        {6, false, 0, 0, 0, false, 0, 0},     // no line
    };
    for (const Case& c : cases) {
        // The file is read afresh for each run number, so a bad line for run 3 must not keep run
        // 4, further down, from being found.
        const RunQuality q = ReadRunQuality(path, c.run);
        SCOPED_TRACE(c.run);
        EXPECT_EQ(q.Known, c.known);
        if (!c.known)
            continue;
        EXPECT_EQ(q.calls, c.calls);
        EXPECT_EQ(q.correctionPerCall, c.correction);
        EXPECT_EQ(q.spreadPerCall, c.spread);
        EXPECT_EQ(q.waitKnown, c.waitKnown);
        EXPECT_EQ(q.waitMaxNs, c.waitMax);
        EXPECT_EQ(q.wallNs, c.wall);
    }
    // A missing file is no error for the caller; it gives the same unknown result as a missing
    // line.
    EXPECT_FALSE(ReadRunQuality(dir.File("missing.txq"), 1).Known);
    EXPECT_EQ(RunQualityFileOf("/a/b/Demo.txt"), "/a/b/Demo.txq");
}

TEST(RunQualityFigures, ShareReliabilityUncertaintyAndWait)
{
    RunQuality q;
    q.Known = true;
    q.calls = 1000;
    q.correctionPerCall = 30; // 30,000 cycles taken off
    q.spreadPerCall = 4;
    // 30,000 of 90,000 + 30,000.
    EXPECT_DOUBLE_EQ(CorrectionPercent(q, 90000), 25.0);
    // Ten times the spread per call: 10 x 4 = 40 cycles.
    EXPECT_DOUBLE_EQ(ReliableFromCycles(q), 40.0);
    MethodRecord r;
    r.Measured = true;
    r.Calls = 10;
    // The limit is calls times spread, 10 x 4 = 40, and is inclusive: a sum of 40 is within it, 41
    // is not. A measured method with a sum of 0 counts as within.
    for (auto [sum, within] : {std::pair{40, true}, {41, false}, {0, true}}) {
        r.RTSum = sum;
        EXPECT_EQ(WithinUncertainty(r, q), within) << sum;
    }
    r.Measured = false;
    r.RTSum = 0;
    EXPECT_FALSE(WithinUncertainty(r, q)) << "never-called methods carry no figures";
    q.spreadPerCall = 0;
    r.Measured = true;
    // A sum of 0 would pass a plain comparison with 10 x 0, so a spread of 0 has to be ruled out
    // separately.
    EXPECT_FALSE(WithinUncertainty(r, q)) << "no spread given: nothing to mark";

    q.waitKnown = true;
    // Two conditions must hold together: the wait is more than 5 percent of the wall time, and it
    // lasts at least 10,000,000 ns. The first pair of cases probes the share, the second pair the
    // length.
    struct {
        int64_t waitMax, wall;
        bool due;
    } waits[] = {{50000000, 1000000000, false}, // 5 % is not more than 5 %
                 {51000000, 1000000000, true},
                 {9999999, 100000000, false}, // 10 % of a tenth of a second: too short to matter
                 {10000000, 100000000, true}};
    for (const auto& w : waits) {
        q.waitMaxNs = w.waitMax;
        q.wallNs = w.wall;
        EXPECT_EQ(formats::WaitWarningDue(q), w.due) << w.waitMax << " of " << w.wall;
    }
    // 51,000,000 of 1,000,000,000 ns is 5.10 percent.
    q.waitMaxNs = 51000000;
    q.wallNs = 1000000000;
    ValueFormat f;
    EXPECT_EQ(WaitText(q, f), "Waited for a processor: 5.10 % of the run (the times include it)");
}

// Writes a result set of two methods, with or without a quality file, and loads it on
// construction. The directory is declared before the session, so it is created first and removed
// last.
struct LoadedSet {
    TempDir dir;
    ViewerSession model;
    RunButtons buttons;
    int32_t result = 0;
    LoadedSet(const std::string* txq)
    {
        // The nets, 2000 and 98000, add up to the 100000 passed to ResultLine as total.
        const std::vector<Method> methods = {MakeMethod("U", "---", "Short", 1000, 2000, 2),
                                             MakeMethod("U", "---", "Long", 10, 98000, 3)};
        std::vector<std::string> lines;
        for (const Method& m : methods)
            lines.push_back(ResultLine(m, 100000));
        const std::string txt = WriteResultSet(dir.File("demo"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines);
        // The quality file has to be in place under the same base name before StartViewing runs; a
        // null pointer leaves it out.
        if (txq)
            WriteFile(dir.File("demo.txq"), *txq);
        model.Options.SetFileNames(txt);
        // Kept for the test to check, because the ASSERT macros of GoogleTest cannot be used in a
        // constructor.
        result = StartViewing(model, false, 0, 0, 0, 0, buttons);
    }
    // Looks a method up by name, since key order puts Long ahead of Short whatever the order in
    // the file. Row 0 is the header and is skipped; -1 means not found, and callers pass the
    // result on unchecked, so the method must be one of the two.
    int RowOf(const std::string& method) const
    {
        const GridModel& g = model.Tables.Grids[kPageDetails];
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.Cell(kColMethod, r) == method)
                return r;
        return -1;
    }
};

TEST(RunQualityLoad, MarksStatusLineAndWaitWarning)
{
    // Short: 2,000 cycles in 1,000 calls, within 1,000 x 3; Long: 98,000 in 10 calls is not.
    const std::string txq =
        "1;CALLS=1010;CORRECTION=99;SPREAD=3;WAIT=20000000;WAITMAX=20000000;WALL=100000000;THREADS=1\r\n";
    LoadedSet l(&txq);
    ASSERT_EQ(l.result, 0) << l.model.Texts.Status;
    const GridModel& g = l.model.Tables.Grids[kPageDetails];
    EXPECT_EQ(g.Mark(kColRTSum, l.RowOf("Short")), kMarkUncertain);
    EXPECT_EQ(g.Mark(kColRTSum, l.RowOf("Long")), kMarkNone);
    // 1,010 x 99 = 99,990 of 100,000 + 99,990 cycles; 10 x 3 cycles at 1000 MHz.
    EXPECT_NE(l.model.Texts.StatusLine.find("Correction: 50.00 % of the total, reliable from 0.030 µs per call "
                                            "(deactivate shorter routines)"),
              std::string::npos)
        << l.model.Texts.StatusLine;
    // 20,000,000 of 100,000,000 ns is 20 percent and also above the minimum length, so the warning
    // is due in the status line and in the label of the page.
    EXPECT_NE(l.model.Texts.StatusLine.find("Waited for a processor: 20.00 % of the run"), std::string::npos);
    EXPECT_TRUE(l.model.Texts.DetailsLabelWarning);
    EXPECT_EQ(l.model.Texts.DetailsLabel, "Waited for a processor: 20.00 % of the run (the times include it)");
}

TEST(RunQualityLoad, ResultSetsWithoutTheFileLoadAsBefore)
{
    LoadedSet without(nullptr);
    ASSERT_EQ(without.result, 0) << without.model.Texts.Status;
    EXPECT_FALSE(without.model.Run.Quality.Known);
    // Short has the same figures as in the test above, where it was marked; without a spread there
    // is nothing to judge it by.
    EXPECT_EQ(without.model.Tables.Grids[kPageDetails].Mark(kColRTSum, without.RowOf("Short")), kMarkNone);
    EXPECT_EQ(without.model.Texts.StatusLine.find("Correction"), std::string::npos) << without.model.Texts.StatusLine;
    EXPECT_FALSE(without.model.Texts.DetailsLabelWarning);
    // The loaded set holds run 1, so a line for run 2 must not be taken in its place.
    const std::string other = "2;CALLS=1010;CORRECTION=99;SPREAD=3\r\n"; // another run's line only
    LoadedSet otherRun(&other);
    ASSERT_EQ(otherRun.result, 0);
    EXPECT_FALSE(otherRun.model.Run.Quality.Known);
}

} // namespace
