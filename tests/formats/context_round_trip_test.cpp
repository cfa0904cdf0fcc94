// Calling contexts written by the runtime, read back by the viewer: every run and node line of the
// .cct arrives as written, and with the whole node budget the tree's figures per routine are the
// ones the viewer loads from the .txt of the same run.
#include "runtime/runtime_fixture.h"

#include "chronolib/context_tree.h"
#include "chronolib/context_writer.h"
#include "formats/context_file.h"
#include "viewer/context_file.h"
#include "viewer/result_loader.h"
#include "viewer/run_navigation.h"
#include "viewer/viewer_session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace runtime_test;

namespace {

struct Case {
    const char* name;
    uint32_t budget;
    int runs;
};

class ContextRoundTrip : public ContextRuntimeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ContextRoundTrip, EveryNodeReachesTheViewer)
{
    using namespace formats;
    const Case& c = GetParam();
    chrono::SetContextBudgetForTesting(c.budget);
    WriteIni({"THREADS=0", "CALLCONTEXTS=1"});
    WriteList({"2,Demo-Main;/p/demo.pas;5", "3,Work-TWork.Step;/p/work.pas;12", "4,Work-TWork.Rec;/p/work.pas;30",
               "5,Work-Leaf;/p/work.pas;44"});
    Start();
    for (int run = 1; run <= c.runs; ++run) {
        Enter(2);
        for (int s = 0; s <= run; ++s) {
            Enter(3);
            Enter(4);
            Enter(4); // recursion folds into the node above
            Leave(4);
            Leave(4);
            Leave(3);
            Enter(5); // a second path beside Step
            Leave(5);
        }
        Leave(2);
        ProfAppendResults(run == c.runs);
    }
    std::vector<viewer::ContextRun> runs;
    std::string problem;
    ASSERT_TRUE(viewer::ReadContextFile(exe_ + ".cct", runs, problem)) << problem;
    ASSERT_EQ(runs.size(), size_t(c.runs));

    // The file's lines by run: the run line's fields and the node lines.
    std::map<int, std::vector<std::string>> runLine;
    std::map<int, std::vector<std::vector<std::string>>> nodeLines;
    for (const auto& f : Fields(File(".cct"))) {
        if (f[0][0] == kContextRunMarker)
            runLine[std::stoi(f[kContextRunNumber].substr(1))] = f;
        else
            nodeLines[std::stoi(f[kNodeRun])].push_back(f);
    }
    viewer::ViewerSession session;
    session.Options.SetFileNames(exe_ + ".txt");
    viewer::RunButtons buttons;
    ASSERT_EQ(viewer::StartViewing(session, true, 0, 0, 0, 0, buttons), viewer::kLoadOk) << session.Texts.Status;
    for (const viewer::ContextRun& r : runs) {
        SCOPED_TRACE("run " + std::to_string(r.Run));
        const auto& head = runLine.at(r.Run);
        EXPECT_EQ(r.Budget, c.budget);
        EXPECT_EQ(r.Budget, std::stoll(head[kContextBudget]));
        EXPECT_EQ(r.Overflow, std::stoll(head[kContextOverflow]));
        EXPECT_EQ(c.budget<10, r.Overflow> 0); // a small budget leaves paths over
        const auto& lines = nodeLines[r.Run];
        ASSERT_EQ(r.Nodes.size(), lines.size() + 1); // node 0 stands above the threads' roots
        ASSERT_EQ(lines.size(), size_t(std::stoll(head[kContextNodeCount])));
        for (size_t k = 1; k < r.Nodes.size(); ++k) {
            const viewer::ContextNode& n = r.Nodes[k];
            const auto& f = lines[k - 1];
            EXPECT_EQ(std::to_string(k), f[kNodeNumber]);
            EXPECT_EQ(f[kNodeParent] == "0" ? k : std::stoul(f[kNodeParent]), n.Parent) << k;
            EXPECT_EQ(n.Routine, std::stoul(f[kNodeRoutine])) << k;
            EXPECT_EQ(n.Calls, std::stoll(f[kNodeCalls])) << k;
            EXPECT_EQ(n.Net, std::stoll(f[kNodeNet])) << k;
            EXPECT_EQ(n.Gross, std::stoll(f[kNodeGross])) << k;
        }
        if (r.Overflow > 0)
            continue;
        // Every invocation stands in the tree once: its sums per routine are the .txt's.
        int32_t loaded = r.Run;
        ASSERT_EQ(viewer::LoadRun(session, loaded, true, false, false), viewer::kLoadOk);
        std::map<uint32_t, std::pair<int64_t, int64_t>> perRoutine; // calls, net
        for (const viewer::ContextNode& n : r.Nodes)
            if (n.Routine != viewer::kContextThreadRoot) {
                perRoutine[n.Routine].first += n.Calls;
                perRoutine[n.Routine].second += n.Net;
            }
        const viewer::LoadedRun& m = session.Run;
        ASSERT_EQ(perRoutine.size(), size_t(m.MethodCount));
        for (int i = 1; i <= m.MethodCount; ++i) {
            const viewer::MethodRecord& rec = m.Rec(i);
            EXPECT_EQ(perRoutine[uint32_t(rec.ProcNumber)].first, rec.Calls) << rec.Method;
            EXPECT_EQ(perRoutine[uint32_t(rec.ProcNumber)].second, rec.RTSum) << rec.Method;
        }
        EXPECT_EQ(perRoutine[3].first, r.Run + 1);
        EXPECT_EQ(perRoutine[4].first, 2 * (r.Run + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Budgets, ContextRoundTrip,
                         ::testing::Values(Case{"WholeBudget", chrono::kContextBudget, 2}, Case{"BudgetOfThree", 3, 2}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

} // namespace
