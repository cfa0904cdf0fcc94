/*
 * Tests how a run is shown as if it had been measured on another processor, either by another
 * clock or by the ratio of two speed indices. The fixture writes a result set with one method, and
 * each test opens it through StartViewing with different emulation arguments, then compares cell
 * texts, totals and stored records. StartViewing may be called again on the same session, and the
 * new arguments replace the old ones.
 */
#include "result_files.h"
#include "viewer/emulation.h"
#include "viewer/record_text.h"
#include "viewer/run_navigation.h"

#include <gtest/gtest.h>

using namespace viewer;
using namespace viewer_test;

namespace {

class EmulationFixture : public ::testing::Test {
protected:
    EmulationFixture()
    {
        Method a;
        a.unit = "U";
        a.cls = "TA";
        a.method = "Work";
        a.calls = 4;
        a.net = 1000000; // 1 ms at 1000 MHz
        // Together with the own runtime this makes 2,000,000 cycles incl. called methods.
        a.child = 1000000;
        a.proc = 2;
        model.Options.SetFileNames(
            WriteResultSet(dir.File("e"), {"1;1000;MINMAXOFF;CALLGRON;"}, {ResultLine(a, 1000000)}));
    }
    TempDir dir;
    ViewerSession model;
    RunButtons buttons;
};

// The factor is the first index divided by the second; 0.0 means that no scaling applies.
TEST(EmulationFactor, OnlyForTwoDifferentIndices)
{
    EXPECT_DOUBLE_EQ(EmulationFactor(200, 100), 2.0);
    EXPECT_DOUBLE_EQ(EmulationFactor(100, 100), 0.0);
    EXPECT_DOUBLE_EQ(EmulationFactor(0, 100), 0.0);
    EXPECT_DOUBLE_EQ(EmulationFactor(100, 0), 0.0);
}

TEST_F(EmulationFixture, ClockAloneChangesTimeTextsOnly)
{
    ASSERT_EQ(StartViewing(model, false, 0, 0, 500, 0, buttons), 0);
    // 1,000,000 cycles take 2 ms at 500 MHz; the cycle count itself does not change.
    EXPECT_EQ(RecordCellText(model.Run.Rec(1), kColRTSum, model.Format()), "2.000 ms");
    EXPECT_EQ(model.Run.TotalRuntime, 1000000);
    EXPECT_EQ(model.Run.CpuInfoText, "  CPU: 1000 MHz (emulating 500 MHz) /");
    ASSERT_EQ(StartViewing(model, true, 0, 0, 500, 0, buttons), 0);
    EXPECT_EQ(RecordCellText(model.Run.Rec(1), kColRTSum, model.Format()), "1,000,000");
    EXPECT_EQ(model.Run.TotalRuntime, 1000000);
}

TEST_F(EmulationFixture, FactorScalesTimesButNotCallsOrPercentages)
{
    // Other index 300, local 100: three times slower.
    ASSERT_EQ(StartViewing(model, true, 300, 100, 1000, 0, buttons), 0);
    const MethodRecord& r = model.Run.Rec(1);
    EXPECT_EQ(RecordCellText(r, kColRTSum, model.Format()), "3,000,000");
    EXPECT_EQ(RecordCellText(r, kColRTSumChild, model.Format()), "6,000,000");
    // 3,000,000 cycles over 4 calls.
    EXPECT_EQ(RecordCellText(r, kColAvgRT, model.Format()), "750,000");
    EXPECT_EQ(RecordCellText(r, kColCalls, model.Format()), "4");
    EXPECT_EQ(RecordCellText(r, kColPercent, model.Format()), "100.00");
    // The record keeps the measured cycles and only its texts are scaled, whereas TotalRuntime is
    // stored scaled. Scaling the record as well would apply the factor twice.
    EXPECT_EQ(r.RTSum, 1000000);
    EXPECT_EQ(model.Run.TotalRuntime, 3000000);
}

TEST_F(EmulationFixture, EqualIndicesBehaveLikeNoFactor)
{
    ASSERT_EQ(StartViewing(model, true, 100, 100, 1000, 0, buttons), 0);
    EXPECT_EQ(RecordCellText(model.Run.Rec(1), kColRTSum, model.Format()), "1,000,000");
    EXPECT_EQ(model.Run.TotalRuntime, 1000000);
}

TEST_F(EmulationFixture, ThresholdUsesTheEmulatedClock)
{
    // 250,000 cycles on average: 250 us at 1000 MHz, 2500 us at 100 MHz.
    ASSERT_EQ(StartViewing(model, false, 0, 0, 100, 1000, buttons), 0);
    EXPECT_EQ(model.Run.MethodCount, 1);
    // A clock of 0 means the run's own 1000 MHz, where 250 us lie below the 1000 us threshold.
    ASSERT_EQ(StartViewing(model, false, 0, 0, 0, 1000, buttons), 0);
    EXPECT_EQ(model.Run.MethodCount, 0);
}

TEST_F(EmulationFixture, NoHistoryComparisonUnderEmulation)
{
    WriteFile(dir.File("h.hst"), "U,TA,Work,4,1,1\r\n");
    model.Options.HistoryFileName = dir.File("h.hst");
    model.Options.CompareHistory = true;
    ASSERT_EQ(StartViewing(model, false, 0, 0, 500, 0, buttons), 0);
    EXPECT_FALSE(model.Run.HistoryLoaded);
    // The same options without emulation load the file, so the refusal above is not due to the
    // file.
    ASSERT_EQ(StartViewing(model, false, 0, 0, 0, 0, buttons), 0);
    EXPECT_TRUE(model.Run.HistoryLoaded);
}

} // namespace
