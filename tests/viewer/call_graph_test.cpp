/*
 * Small result sets are written to a scratch directory, loaded into a viewer session and then read
 * back through the call graph and the critical path. The helpers build methods whose caller and
 * callee entries refer to each other by procedure number, and the fixture turns them into files
 * and starts the viewing. A navigator or a path is created only after loading, because both work
 * on the loaded run. Navigator tests check boxes, connectors, placeholders and the back and
 * forward history; path tests check length, position and size.
 */
#include "result_files.h"
#include "viewer/call_graph.h"
#include "viewer/run_navigation.h"

#include <gtest/gtest.h>

using namespace viewer;
using namespace viewer_test;

namespace {

// Unit and class are fixed, so a test finds a method by name alone; proc is the number other
// methods' entries use to refer to it.
Method M(const std::string& method, int proc, std::vector<Entry> callers, std::vector<Entry> callees, int64_t net = 100)
{
    Method m = MakeMethod("U", "TA", method, 1, net, proc);
    m.callers = std::move(callers);
    m.callees = std::move(callees);
    return m;
}

class GraphFixture : public ::testing::Test {
protected:
    // A failed ASSERT_EQ leaves only this function, not the test that called it. The cycles flag
    // chooses between cycles and time in the view.
    void Load(const std::vector<Method>& methods, bool cycles = true)
    {
        std::vector<std::string> lines;
        for (const Method& m : methods)
            lines.push_back(ResultLine(m, 1000));
        model.Options.SetFileNames(WriteResultSet(dir.File("g"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines));
        RunButtons b;
        ASSERT_EQ(StartViewing(model, cycles, 0, 0, 0, 0, b), 0);
    }
    // Record indices are not procedure numbers: procedure 2 can be record 1, so tests look the
    // record up by name.
    int Rec(const std::string& method) { return FindMethodRecord(model.Run, "U", "TA", method); }
    TempDir dir;
    ViewerSession model;
};

// Procedure numbers rise while times fall (100, 99, 98...), so the first entry is the most
// expensive one.
std::vector<Entry> Entries(int firstProc, int n)
{
    std::vector<Entry> v;
    for (int i = 0; i < n; ++i)
        v.push_back({firstProc + i, 1, 100 - i});
    return v;
}

// Both ends of an edge carry the same time: caller 10 + i is listed with 100 - i in the target and
// lists the target with 100 - i.
std::vector<Method> Callers(int n)
{
    std::vector<Method> ms = {M("target", 2, Entries(10, n), {})};
    for (int i = 0; i < n; ++i)
        ms.push_back(M("c" + std::to_string(10 + i), 10 + i, {}, {{2, 1, 100 - i}}));
    return ms;
}

TEST_F(GraphFixture, CallerSlotsStandAroundTheCentre)
{
    struct Case {
        int n;
        std::vector<int> slots;
    } cases[] = {{1, {0}}, {2, {1, 2}}, {3, {0, 1, 2}}, {4, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        // Each case starts from a new session, so nothing of the previous run remains.
        model = ViewerSession();
        Load(Callers(c.n));
        CallGraphNavigator nav(model.Run, model.Options);
        ASSERT_TRUE(nav.ShowMethod("U", "TA", "target"));
        const CallGraphView& v = nav.View();
        std::vector<int> shown;
        for (int s = 0; s < kCallGraphSlots; ++s)
            if (v.Callers[size_t(s)].Visible)
                shown.push_back(s);
        EXPECT_EQ(shown, c.slots) << c.n;
        // The most expensive caller stands out.
        EXPECT_EQ(v.Callers[size_t(c.slots[0])].Style, kBoxTopCaller);
        // c10 has time 100, the highest, and takes the lowest slot in use: slot 1 for two callers,
        // slot 0 for three.
        EXPECT_EQ(v.Callers[size_t(c.slots[0])].Method, "c10");
        if (c.n > 1) {
            EXPECT_EQ(v.Callers[size_t(c.slots[1])].Style, kBoxOtherCaller);
        }
        EXPECT_TRUE(v.CallerConnector);
        EXPECT_FALSE(v.CalleeConnector);
    }
}

TEST_F(GraphFixture, SixteenthCallerIsTheRestLine)
{
    Method target = M("target", 2, Entries(10, 15), {});
    // Procedure number 0 marks the sum of the remaining callers: 3 procedures with 250 cycles,
    // which at 1000 MHz are 0.250 µs.
    target.callers.push_back({0, 3, 250});
    std::vector<Method> ms = {target};
    for (int i = 0; i < 15; ++i)
        ms.push_back(M("c" + std::to_string(10 + i), 10 + i, {}, {}));
    Load(ms, false);
    CallGraphNavigator nav(model.Run, model.Options);
    ASSERT_TRUE(nav.ShowMethod("U", "TA", "target"));
    int visible = 0;
    for (const CallGraphBox& b : nav.View().Callers)
        visible += b.Visible;
    EXPECT_EQ(visible, 15);
    EXPECT_EQ(nav.View().OtherCallers, "+ 3 other procedures with 0.250 \xC2\xB5s");
    EXPECT_EQ(nav.View().TimeLabel, "Time:");
    EXPECT_EQ(model.Run.Rec(Rec("target")).Callers[15].Ref, 1);
}

TEST_F(GraphFixture, UnknownAndFilteredPlaceholders)
{
    // No result line has procedure number 99, so the caller resolves to the placeholder for
    // unknown records.
    Load({M("target", 2, {{99, 1, 5}}, {})});
    CallGraphNavigator nav(model.Run, model.Options);
    ASSERT_TRUE(nav.ShowMethod("U", "TA", "target"));
    const CallGraphBox& box = nav.View().Callers[0];
    EXPECT_EQ(box.RecordIndex, kUnknownRecord);
    EXPECT_EQ(box.Unit, "-procedure");
    EXPECT_FALSE(box.HasHint());
    nav.SelectBox(box);
    EXPECT_EQ(nav.View().MiddleRow[1], "-procedure");
    EXPECT_FALSE(nav.View().CallerConnector);
    EXPECT_FALSE(nav.ShowMethod("U", "TA", "nothere"));
}

TEST_F(GraphFixture, BackAndNext)
{
    // A calls B and B calls C. Two clicks lead to C, Back returns to B and leaves C on the forward
    // stack.
    Load({M("A", 2, {}, {{3, 1, 10}}), M("B", 3, {{2, 1, 10}}, {{4, 1, 5}}), M("C", 4, {{3, 1, 5}}, {})});
    CallGraphNavigator nav(model.Run, model.Options);
    ASSERT_TRUE(nav.ShowMethod("U", "TA", "A"));
    EXPECT_FALSE(nav.BackEnabled());
    nav.SelectBox(nav.View().Callees[0]);
    nav.SelectBox(nav.View().Callees[0]);
    EXPECT_EQ(nav.View().MiddleRow[3], "C");
    nav.Back();
    EXPECT_EQ(nav.View().MiddleRow[3], "B");
    EXPECT_TRUE(nav.NextEnabled());
    nav.Next();
    EXPECT_EQ(nav.View().MiddleRow[3], "C");
    EXPECT_FALSE(nav.NextEnabled());
    nav.Back();
    // A box clicked from B keeps the forward stack.
    nav.SelectBox(nav.View().Callers[0]);
    EXPECT_EQ(nav.View().MiddleRow[3], "A");
    // A does not call C; Next reaches it only because the click on A left C on the forward stack.
    nav.Next();
    EXPECT_EQ(nav.View().MiddleRow[3], "C");
}

TEST_F(GraphFixture, RecursiveMark)
{
    Method self = M("Self", 2, {{2, 3, 10}}, {{2, 3, 10}});
    self.recursive = true;
    Load({self});
    CallGraphNavigator nav(model.Run, model.Options);
    ASSERT_TRUE(nav.ShowMethod("U", "TA", "Self"));
    EXPECT_TRUE(nav.View().Recursive);
    EXPECT_TRUE(nav.View().Callers[0].Recursive);
}

TEST_F(GraphFixture, CriticalPathLengths)
{
    Method self = M("Self", 2, {{2, 3, 10}}, {{2, 3, 10}});
    // L1 to L6 are linked by callee entries alone, which is enough for the path to follow them.
    Load({M("Leafless", 5, {}, {}), M("Top", 6, {}, {{7, 1, 10}}), M("Leaf", 7, {{6, 1, 10}}, {}), self,
          M("L1", 10, {}, {{11, 1, 9}}), M("L2", 11, {}, {{12, 1, 9}}), M("L3", 12, {}, {{13, 1, 9}}),
          M("L4", 13, {}, {{14, 1, 9}}), M("L5", 14, {}, {{15, 1, 9}}), M("L6", 15, {}, {})});
    EXPECT_FALSE(CriticalPathOf(model.Run, Rec("Leafless"), 0, 0).Visible);
    EXPECT_FALSE(CriticalPathOf(model.Run, 0, 0, 0).Visible);

    CriticalPath two = CriticalPathOf(model.Run, Rec("Top"), 100, 100, 646, 154);
    EXPECT_TRUE(two.Visible);
    EXPECT_EQ(two.LastIndex, 1);
    EXPECT_EQ(two.Boxes.size(), 2u);
    // The expected heights fit 62 plus 56 per step: 118 for one step here, 622 for ten steps
    // below.
    EXPECT_EQ(two.ClientHeight, 118);
    EXPECT_FALSE(two.Etc);
    EXPECT_EQ(two.Left, 100 - 154); // short chain with few callees: beside the graph
    EXPECT_EQ(two.Top, 100 + 323 - 10 + 40);

    CriticalPath rec = CriticalPathOf(model.Run, Rec("Self"), 0, 0);
    // A method that calls itself would give an endless chain; it is cut after ten boxes, and index
    // 10 stands for the continuation mark.
    EXPECT_EQ(rec.LastIndex, 10);
    EXPECT_TRUE(rec.Etc);
    EXPECT_EQ(rec.Boxes.size(), 10u);
    EXPECT_EQ(rec.ClientHeight, 622);

    CriticalPath six = CriticalPathOf(model.Run, Rec("L1"), 0, 0, 646);
    EXPECT_EQ(six.LastIndex, 5);
    EXPECT_EQ(six.Boxes.size(), 6u);
    // Five steps of 56 make 280, which is 56 more than 224, so the window moves up by that much:
    // 323 - 56 - 20 = 247.
    EXPECT_EQ(six.Top, 323 - (5 * 56 - 224) - 20);
}

TEST_F(GraphFixture, CriticalPathEndsAtAFilteredCallee)
{
    Method top = M("Top", 2, {}, {{3, 10, 900000}}, 500000);
    Method tiny = M("Tiny", 3, {{2, 10, 900000}}, {});
    tiny.calls = 10;
    tiny.net = 500; // 0.05 us on average at 1000 MHz
    std::vector<std::string> lines = {ResultLine(top, 1000), ResultLine(tiny, 1000)};
    model.Options.SetFileNames(WriteResultSet(dir.File("f"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines));
    RunButtons b;
    // Load passes no limit, so this test starts the viewing itself with 1.0 µs: Top averages 500
    // µs and stays, Tiny is dropped.
    ASSERT_EQ(StartViewing(model, false, 0, 0, 0, 1.0, b), 0);
    ASSERT_EQ(model.Run.MethodCount, 1);
    CriticalPath p = CriticalPathOf(model.Run, 1, 0, 0);
    // The dropped callee still closes the path, as a placeholder box instead of a method record.
    ASSERT_EQ(p.Boxes.size(), 2u);
    EXPECT_EQ(p.Boxes[1], kFilteredRecord);
    EXPECT_EQ(model.Run.Rec(p.Boxes[1]).Class, "filtered");
}

} // namespace
