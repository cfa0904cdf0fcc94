// Runs written by the runtime's writer, read back by the viewer's loader: every field of every
// result line arrives in the viewer's record as written, with and without min./max. runtimes and
// call graph, over several runs.
#include "runtime/runtime_fixture.h"

#include "formats/result_line.h"
#include "viewer/result_loader.h"
#include "viewer/run_navigation.h"
#include "viewer/viewer_session.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using namespace runtime_test;

namespace {

// One combination of runtime options. `name` becomes the suffix of the test's name, and `runs` is
// the number of result sets appended to the same .txt.
struct Case {
    const char* name;
    bool minMax;
    bool callGraph;
    int runs;
    const char* comment;
};

class ResultRoundTrip : public RuntimeTest, public ::testing::WithParamInterface<Case> {
protected:
    // Main calls TWork.Step `steps` times; Step calls Rec, which calls itself once; Unused is
    // never called.
    static void RunProgram(int steps)
    {
        // Enter and Leave have to pair up like brackets. With `steps` 2, Step is called twice and
        // Rec four times: twice from Step and twice from itself.
        Enter(2);
        for (int s = 0; s < steps; ++s) {
            Enter(3);
            Enter(4);
            Enter(4);
            Leave(4);
            Leave(4);
            Leave(3);
        }
        Leave(2);
    }
};

// A whole-number field without its start-point or recursion marker.
int64_t Whole(const std::string& field) { return std::stoll(field[0] == '+' ? field.substr(1) : field); }

// The lines of run `run` as plain ";"-separated fields.
std::vector<std::vector<std::string>> LinesOfRun(const std::string& txt, int run)
{
    // The run field of a start point carries a leading marker, so it is compared as a number: "+2"
    // belongs to run 2.
    std::vector<std::vector<std::string>> lines;
    for (const auto& f : Fields(txt))
        if (Whole(f[formats::kFieldRun]) == run)
            lines.push_back(f);
    return lines;
}

// The record's callers or callees against the count and groups at `at` in the line; `at` moves
// past them.
void ExpectGroups(const viewer::LoadedRun& m, const std::vector<std::string>& f, size_t& at, int32_t count,
                  const std::array<viewer::CallGraphEntry, viewer::kCallGraphEntries>& entries, const char* what)
{
    EXPECT_EQ(count, Whole(f.at(at))) << what;
    ++at;
    // Each group takes three fields: routine number, calls and time. With a count of 1, `at` ends
    // four fields further on; with 0, just past the count.
    for (int e = 0; e < count; ++e, at += 3) {
        const viewer::CallGraphEntry& entry = entries[size_t(e)];
        // The line names a routine by its number, the viewer by the 1-based position of its
        // record. The position is checked before Rec uses it. A failure here leaves only this
        // function, with `at` still inside the groups, so the caller's later checks may fail as a
        // consequence.
        ASSERT_GE(entry.Ref, 1) << what;
        ASSERT_LE(entry.Ref, m.MethodCount) << what;
        EXPECT_EQ(m.Rec(entry.Ref).ProcNumber, Whole(f.at(at))) << what << " " << e;
        EXPECT_EQ(entry.Calls, Whole(f.at(at + 1))) << what << " " << e;
        EXPECT_EQ(entry.Time, Whole(f.at(at + 2))) << what << " " << e;
    }
}

void ExpectRecordAsWritten(const viewer::LoadedRun& m, const std::vector<std::string>& f)
{
    using namespace formats;
    // Records count from 1, which leaves 0 free for "not found". Searching by method name alone
    // works because the routines in the list all have different ones.
    int found = 0;
    for (int i = 1; i <= m.MethodCount; ++i)
        if (m.Rec(i).Method == f[kFieldMethod])
            found = i;
    ASSERT_NE(found, 0) << f[kFieldMethod];
    const viewer::MethodRecord& r = m.Rec(found);
    SCOPED_TRACE(f[kFieldMethod]);
    EXPECT_EQ(r.Unit, f[kFieldUnit]);
    EXPECT_EQ(r.Class, f[kFieldClass]);
    EXPECT_EQ(bool(r.StartPoint), f[kFieldRun][0] == kStartPointMarker);
    EXPECT_DOUBLE_EQ(r.Percent, std::stod(f[kFieldPercent]));
    EXPECT_EQ(r.Calls, Whole(f[kFieldCalls]));
    const viewer::Runtimes own{double(Whole(f[kFieldOwnMin])), double(Whole(f[kFieldOwnAvg])),
                               double(Whole(f[kFieldOwnMax])), double(Whole(f[kFieldOwnSum]))};
    const viewer::Runtimes total{double(Whole(f[kFieldTotalMin])), double(Whole(f[kFieldTotalAvg])),
                                 double(Whole(f[kFieldTotalMax])), double(Whole(f[kFieldTotalSum]))};
    for (auto [got, want, what] : {std::tuple{&r.Own, &own, "own"}, std::tuple{&r.Child, &total, "with child"}}) {
        EXPECT_EQ(got->Min, want->Min) << what;
        EXPECT_EQ(got->Avg, want->Avg) << what;
        EXPECT_EQ(got->Max, want->Max) << what;
        EXPECT_EQ(got->Sum, want->Sum) << what;
    }
    // The sums are held a second time outside Own and Child, and both copies have to match the
    // same field.
    EXPECT_EQ(r.RTSum, Whole(f[kFieldOwnSum]));
    EXPECT_EQ(r.RTSumChild, Whole(f[kFieldTotalSum]));
    EXPECT_DOUBLE_EQ(r.PercentChild, std::stod(f[kFieldTotalPercent]));
    EXPECT_EQ(bool(r.Recursive), f[kFieldProcedure][0] == kRecursionMarker);
    EXPECT_EQ(r.ProcNumber, Whole(f[kFieldProcedure]));
    // What the fields mean, so that a writer and a loader that agree on a wrong order fail too.
    EXPECT_EQ(r.Own.Avg, std::floor(r.Own.Sum / double(r.Calls) + 0.5));
    // A recursive routine's average incl. child methods counts the nested invocations' time too.
    if (r.Method != "Rec") {
        // Averages are rounded half up to whole numbers: a sum of 7 over 2 calls gives 3.5 and is
        // stored as 4. The division is sound because routines without calls have no result line.
        EXPECT_EQ(r.Child.Avg, std::floor(r.Child.Sum / double(r.Calls) + 0.5));
    }
    EXPECT_LE(r.Own.Sum, r.Child.Sum);
    EXPECT_LE(r.Percent, r.PercentChild);
    if (m.MinMaxAvailable) {
        EXPECT_GT(r.Own.Min, 0);
        EXPECT_LE(r.Own.Min, r.Own.Avg);
        EXPECT_LE(r.Own.Avg, r.Own.Max);
        EXPECT_LE(r.Child.Min, r.Child.Avg);
        EXPECT_LE(r.Child.Avg, r.Child.Max);
        EXPECT_LE(r.Own.Max, r.Child.Max);
    } else {
        // Without min./max. the four fields still stand in the line as 0, so the fields after them
        // keep their positions.
        EXPECT_EQ(r.Own.Min + r.Own.Max + r.Child.Min + r.Child.Max, 0);
    }
    // Callers have to be read before callees, since the callee count has no fixed position: it
    // follows the last caller group. One caller and no callees end five fields after the start,
    // and that must be the end of the line.
    size_t at = kFieldCallerCount;
    ExpectGroups(m, f, at, r.CallerCount, r.Callers, "callers");
    ExpectGroups(m, f, at, r.CalleeCount, r.Callees, "callees");
    EXPECT_EQ(at, f.size()) << "fields after the callees";
}

TEST_P(ResultRoundTrip, EveryFieldReachesTheViewer)
{
    const Case& c = GetParam();
    WriteIni({std::string("MINIMAX=") + (c.minMax ? "1" : "0"), std::string("CALLGRAPH=") + (c.callGraph ? "1" : "0")});
    WriteList({"2,Demo-Main;/p/demo.pas;5", "3,Work-TWork.Step;/p/work.pas;12", "4,Work-TWork.Rec;/p/work.pas;30",
               "5,Work-Unused;/p/work.pas;44"});
    ProfSetComment(c.comment);
    Start();
    for (int run = 1; run <= c.runs; ++run) {
        // The number of steps grows with the run, 2 in run 1 and 3 in run 2, so figures taken from
        // the wrong run cannot match.
        RunProgram(run + 1);
        ProfAppendResults(run == c.runs);
    }
    const std::string txt = File(".txt");

    viewer::ViewerSession session;
    session.Options.SetFileNames(exe_ + ".txt");
    viewer::RunButtons buttons;
    ASSERT_EQ(viewer::StartViewing(session, true, 0, 0, 0, 0, buttons), viewer::kLoadOk) << session.Texts.Status;
    // A reference, not a copy: the LoadRun calls below refill session.Run, and the checks have to
    // see the run loaded last.
    const viewer::LoadedRun& m = session.Run;
    EXPECT_EQ(m.LastRun, c.runs);
    EXPECT_EQ(m.MinMaxAvailable, c.minMax);
    EXPECT_EQ(m.CallGraphPresent, c.callGraph);
    EXPECT_EQ(session.Run.Comment, *c.comment ? c.comment : "-");
    for (int run = 1; run <= c.runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // A copy of the loop counter goes to the loader and is compared afterwards, so a switch to
        // another run would show.
        int32_t loaded = run;
        ASSERT_EQ(viewer::LoadRun(session, loaded, true, false, false), viewer::kLoadOk) << session.Texts.Status;
        ASSERT_EQ(loaded, run);
        const auto lines = LinesOfRun(txt, run);
        // Three lines and three records, together with the search by name for each line, mean that
        // no record is left without a line.
        ASSERT_EQ(lines.size(), 3u); // Unused was never called
        ASSERT_EQ(m.MethodCount, 3);
        for (const auto& f : lines)
            ExpectRecordAsWritten(m, f);
        // Percentages refer to the sum of all own times in the run. The tolerance of 0.005 leaves
        // room for rounding to two decimals.
        double total = 0;
        for (int i = 1; i <= m.MethodCount; ++i)
            total += m.Rec(i).Own.Sum;
        for (int i = 1; i <= m.MethodCount; ++i)
            EXPECT_NEAR(m.Rec(i).Percent, m.Rec(i).Own.Sum * 100 / total, 0.005) << m.Rec(i).Method;
        // The figures are the run's own: Step was called once more in every run.
        int step = 0;
        // Looked up by name in each run, as nothing here fixes the order of the records.
        for (int i = 1; i <= m.MethodCount; ++i)
            if (m.Rec(i).Method == "Step")
                step = i;
        ASSERT_NE(step, 0);
        EXPECT_EQ(m.Rec(step).Calls, run + 1);
        EXPECT_EQ(m.Rec(step).Class, "TWork");
        // Fatal, because the entries at index 0 are read next and mean something only if the count
        // is 1.
        ASSERT_EQ(m.Rec(step).CallerCount, c.callGraph ? 1 : 0);
        ASSERT_EQ(m.Rec(step).CalleeCount, c.callGraph ? 1 : 0);
        if (c.callGraph) {
            EXPECT_EQ(m.Rec(m.Rec(step).Callers[0].Ref).Method, "Main");
            EXPECT_EQ(m.Rec(step).Callers[0].Calls, run + 1);
            EXPECT_EQ(m.Rec(m.Rec(step).Callees[0].Ref).Method, "Rec");
            EXPECT_EQ(m.Rec(step).Callees[0].Calls, run + 1);
            // Main is Step's only caller, so this one entry has to account for all of Step's time
            // including its child methods.
            EXPECT_EQ(m.Rec(step).Callers[0].Time, int64_t(m.Rec(step).Child.Sum));
        }
        // With no call graph there is no caller on record, and Step is marked as a start point.
        EXPECT_EQ(bool(m.Rec(step).StartPoint), !c.callGraph);
        EXPECT_EQ(m.Rec(step).Own.Max > 0, c.minMax);
        ASSERT_EQ(m.NeverCalledCount, 1);
        // Routines that were never called stand directly behind the called ones, here as record 4,
        // and MethodCount leaves them out.
        EXPECT_EQ(m.Rec(m.MethodCount + 1).Method, "Unused");
    }
}

// The rows cross min./max. with call graphs over a single run, then repeat both extremes over
// several runs. The comments vary too, as an empty one has to come back as "-".
INSTANTIATE_TEST_SUITE_P(Options, ResultRoundTrip,
                         ::testing::Values(Case{"Plain", false, false, 1, ""}, Case{"MinMax", true, false, 1, ""},
                                           Case{"CallGraph", false, true, 1, "with a comment"},
                                           Case{"MinMaxAndCallGraph", true, true, 1, ""},
                                           Case{"SeveralRuns", true, true, 3, "three runs"},
                                           Case{"SeveralRunsPlain", false, false, 2, ""}),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

} // namespace
