// The "View results" tab's rules: the unit choice, the threshold, the emulation checks and the
// history controls with what they store, and the request "Load and View" makes of them.
#include "shell/state/view_tab_state.h"

#include "common/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace shell;
using namespace common;

namespace {

// Drives a ViewTabState through the calls that clicks and edits would make, then checks its
// getters, the stored settings or the ViewRequest that MakeRequest fills. The settings live in a
// file inside the fixture's own temporary directory, so each test begins with none and a value
// written in a test is seen by the state objects used after it. StartUp takes over the stored
// settings, so a test writes them first and then starts a new object. MakeRequest returns an empty
// text on success, otherwise the message saying what is wrong.
class ViewTabStateTest : public testing::Test {
protected:
    void SetUp() override { SetRegistryPath(dir_.File("registry.reg")); }
    void TearDown() override { SetRegistryPath(""); }
    // The fallback tells a removed value from a stored one, as when HISTPATH is forgotten.
    std::string Reg(const char* key) const { return ReadRegString(key, "<none>"); }

    tempograf_test::TempDir dir_;
};

TEST_F(ViewTabStateTest, StartUpFollowsTheStoredSettings)
{
    ViewTabState fresh;
    fresh.StartUp();
    EXPECT_EQ(fresh.Units(), UnitChoice::Time); // VIEWTIME defaults to 1
    EXPECT_FALSE(fresh.CompareEnabled());
    EXPECT_FALSE(fresh.FixedUnitsEnabled());

    // An empty file is enough: the comparison is offered because the path exists.
    dir_.Write("old.hst", "");
    WriteRegString("VIEWTIME", "0");
    WriteRegString("HISTPATH", dir_.File("old.hst"));
    WriteRegString("EVALHIST", "1");
    ViewTabState stored;
    stored.StartUp();
    EXPECT_EQ(stored.Units(), UnitChoice::Cycles);
    EXPECT_EQ(stored.HistoryText(), dir_.File("old.hst"));
    EXPECT_TRUE(stored.CompareEnabled());
    EXPECT_TRUE(stored.Compare());

    // A stored history that is gone is shown but not compared with.
    WriteRegString("HISTPATH", dir_.File("gone.hst"));
    // EVALHIST is still "1" here, so the missing file alone turns the comparison off.
    ViewTabState gone;
    gone.StartUp();
    EXPECT_FALSE(gone.CompareEnabled());
    EXPECT_FALSE(gone.Compare());

    stored.UnitChosen(UnitChoice::FixedTime);
    EXPECT_FALSE(stored.TimeUnits()); // only automatic time units are stored as "time"
    stored.UnitChosen(UnitChoice::Time);
    EXPECT_TRUE(stored.TimeUnits());
}

TEST_F(ViewTabStateTest, UnitsAndThresholdMakeTheRequest)
{
    struct Case {
        UnitChoice units;
        int fixed;
        bool exclude;
        int threshold;
        bool cycles;
        int unitMode;
        double belowUs;
    };
    const Case cases[] = {
        {UnitChoice::Time, 2, false, 3, false, 0, 0},        {UnitChoice::Cycles, 0, true, 0, true, 0, 1},
        {UnitChoice::FixedTime, 0, true, 1, false, 1, 10},   {UnitChoice::FixedTime, 1, true, 2, false, 2, 100},
        {UnitChoice::FixedTime, 2, true, 3, false, 3, 1000},
    };
    for (const Case& c : cases) {
        ViewTabState s;
        s.StartUp();
        s.UnitChosen(c.units);
        s.FixedUnitChosen(c.fixed);
        s.ExcludeToggled(c.exclude);
        s.ThresholdChosen(c.threshold);
        ViewRequest r;
        ASSERT_EQ(s.MakeRequest("/r/App.txt", r), "");
        EXPECT_EQ(r.resultFile, "/r/App.txt");
        EXPECT_EQ(r.cyclesMode, c.cycles);
        EXPECT_EQ(r.timeUnitMode, c.unitMode);
        EXPECT_EQ(r.excludeBelowUs, c.belowUs);
        EXPECT_EQ(r.otherIndex + r.localIndex + r.emulatedMHz, 0); // no emulation asked for
    }
    ViewTabState s;
    ViewRequest r;
    EXPECT_EQ(s.MakeRequest("", r), "No resultfile selected");
}

TEST_F(ViewTabStateTest, EmulationInputsAreChecked)
{
    // No StartUp follows in this test, so this value must reach localIndex without it.
    WriteRegString("LOCALINDEX", "250");
    struct Case {
        const char* index;
        const char* speed;
        const char* message;
        double other, mhz;
    };
    // The edges: speed 60 passes and 59 fails, index 0 passes and -1 fails. Blanks around a number
    // and a decimal comma are accepted, so " 2,5 " gives 2.5, but text after the number is
    // refused.
    const Case cases[] = {
        {"500", "60", "", 500, 60},
        {" 2,5 ", "2400.5", "", 2.5, 2400.5},
        {"0", "3000", "", 0, 3000},
        {"-1", "3000", "Wrong value for OTHER computers speed index", 0, 0},
        {"fast", "3000", "Wrong value for OTHER computers speed index", 0, 0},
        {"", "3000", "Wrong value for OTHER computers speed index", 0, 0},
        {"500", "59", "Wrong value for Speed", 0, 0},
        {"500", "60 MHz", "Wrong value for Speed", 0, 0},
    };
    for (const Case& c : cases) {
        ViewTabState s;
        s.EmulationToggled(true);
        s.OtherIndexEdited(c.index);
        s.SpeedEdited(c.speed);
        ViewRequest r;
        EXPECT_EQ(s.MakeRequest("/r/App.txt", r), c.message) << c.index << " " << c.speed;
        if (*c.message == 0) {
            EXPECT_EQ(r.otherIndex, c.other);
            EXPECT_EQ(r.emulatedMHz, c.mhz);
            EXPECT_EQ(r.localIndex, 250);
        }
    }
    // Unchecked, the inputs are not read at all.
    ViewTabState off;
    off.OtherIndexEdited("-1");
    ViewRequest r;
    EXPECT_EQ(off.MakeRequest("/r/App.txt", r), "");
}

TEST_F(ViewTabStateTest, HistoryAndEmulationExcludeEachOther)
{
    dir_.Write("run.hst", "");
    ViewTabState s;
    s.StartUp();
    // Switched on first, so that choosing a history has an emulation to turn off.
    s.EmulationToggled(true);
    s.HistoryChosen(dir_.File("run.hst"));
    EXPECT_TRUE(s.Compare());
    EXPECT_FALSE(s.Emulation());
    EXPECT_EQ(Reg("HISTPATH"), dir_.File("run.hst"));
    EXPECT_EQ(Reg("EVALHIST"), "1");
    ViewRequest r;
    ASSERT_EQ(s.MakeRequest("/r/App.txt", r), "");
    EXPECT_TRUE(r.compareHistory);
    EXPECT_EQ(r.historyFile, dir_.File("run.hst"));

    s.EmulationToggled(true);
    EXPECT_FALSE(s.Compare());
    s.CompareToggled(true);
    EXPECT_FALSE(s.Emulation());
    s.CompareToggled(false);
    EXPECT_EQ(Reg("EVALHIST"), "0");
    // r still holds compareHistory true from the request above, so MakeRequest has to reset it.
    ASSERT_EQ(s.MakeRequest("/r/App.txt", r), "");
    EXPECT_FALSE(r.compareHistory);

    // Typing a path that does not exist disables the comparison and forgets the stored path.
    s.HistoryEdited(dir_.File("other.hst"));
    EXPECT_FALSE(s.CompareEnabled());
    // Switching on while disabled has no effect, and EVALHIST stays "0".
    s.CompareToggled(true);
    EXPECT_FALSE(s.Compare());
    EXPECT_EQ(Reg("HISTPATH"), "<none>");
    EXPECT_EQ(Reg("EVALHIST"), "0");
    s.HistoryEdited(dir_.File("run.hst"));
    EXPECT_TRUE(s.CompareEnabled());
    EXPECT_EQ(Reg("HISTPATH"), dir_.File("run.hst"));
}

} // namespace

// A history file belongs to the project it was chosen for: another project starts without it
// (in the window and in the stored settings), the same project keeps it.
TEST_F(ViewTabStateTest, HistoryIsClearedWhenTheProjectChanges)
{
    dir_.Write("a.hst", "");
    ViewTabState s;
    s.StartUp();
    s.ProjectSelected("/p/a/A.lpr");
    s.HistoryChosen(dir_.File("a.hst"));
    EXPECT_EQ(Reg("HISTPROJECT"), "/p/a/A.lpr");
    s.ProjectSelected("/p/a/A.lpr"); // read again, same project
    EXPECT_TRUE(s.Compare());

    // A later start with the same project keeps it.
    ViewTabState again;
    again.StartUp();
    again.ProjectSelected("/p/a/A.lpr");
    EXPECT_EQ(again.HistoryText(), dir_.File("a.hst"));
    EXPECT_TRUE(again.Compare());

    s.ProjectSelected("/p/b/B.lpr");
    EXPECT_EQ(s.HistoryText(), "");
    EXPECT_FALSE(s.Compare());
    EXPECT_FALSE(s.CompareEnabled());
    EXPECT_EQ(Reg("HISTPATH"), "<none>");
    EXPECT_EQ(Reg("EVALHIST"), "0");
    ViewRequest request;
    ASSERT_EQ(s.MakeRequest("/p/b/B.txt", request), "");
    EXPECT_FALSE(request.compareHistory);
    // Back to the first project: the history stays cleared, it was not kept per project.
    s.ProjectSelected("/p/a/A.lpr");
    EXPECT_EQ(s.HistoryText(), "");

    // A history typed into the field belongs to the project shown.
    s.HistoryEdited(dir_.File("a.hst"));
    EXPECT_EQ(Reg("HISTPROJECT"), "/p/a/A.lpr");

    // Stored before projects were remembered with it: it stays with the first project selected.
    WriteRegString("HISTPROJECT", "");
    ViewTabState old;
    old.StartUp();
    old.ProjectSelected("/p/c/C.lpr");
    EXPECT_EQ(old.HistoryText(), dir_.File("a.hst"));
    EXPECT_EQ(Reg("HISTPROJECT"), "/p/c/C.lpr");
}
