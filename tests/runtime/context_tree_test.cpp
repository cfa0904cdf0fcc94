// Calling contexts: the .cct file's paths and figures under the stepping counter (10 cycles per
// read: a leaf's call costs exactly 10 net), recursion folding, the node budget, runs, threads,
// resets; and in every case the per-routine sums of the tree equal the .txt's figures.
#include "runtime_fixture.h"

#include "chronolib/context_tree.h"
#include "chronolib/context_writer.h"

#include <cmath>
#include <map>
#include <thread>

using namespace runtime_test;

namespace {

struct PathFigures {
    int64_t calls = 0;
    int64_t net = 0;
    int64_t gross = 0;
};

struct ContextRun {
    std::vector<std::string> header;               // run, budget, nodes, overflow
    std::map<std::string, PathFigures> paths;      // "A;B;C" (threads merged), "(other paths)"
    std::map<std::string, PathFigures> perRoutine; // by routine number
    int roots = 0;
};

class ContextTreeTest : public ContextRuntimeTest {
protected:
    // Names of routine numbers as the list gives them ("2,U-A;..." gives 2 -> A).
    void List(const std::vector<std::string>& lines)
    {
        WriteList(lines);
        for (const auto& l : lines) {
            const auto comma = l.find(','), dash = l.find('-'), semi = l.find(';');
            names_[l.substr(0, comma)] = l.substr(dash + 1, semi - dash - 1);
        }
    }

    ContextRun Run(int run) const
    {
        ContextRun out;
        std::map<std::string, std::string> pathOf; // node -> path
        for (const auto& f : Fields(File(".cct"))) {
            if (!f.empty() && f[0] == "#" + std::to_string(run)) {
                out.header = f;
                continue;
            }
            if (f.size() != 7 || f[0] != std::to_string(run))
                continue;
            std::string name = f[3] == "65535" ? "" : f[3] == "65534" ? "(other paths)" : names_.at(f[3]);
            if (f[2] == "0")
                ++out.roots;
            const std::string parent = f[2] == "0" ? "" : pathOf.at(f[2]);
            const std::string path = parent.empty() ? name : name.empty() ? parent : parent + ";" + name;
            pathOf[f[1]] = path;
            if (name.empty())
                continue;
            for (auto* figures : {&out.paths[path], &out.perRoutine[f[3]]}) {
                figures->calls += std::stoll(f[4]);
                figures->net += std::stoll(f[5]);
                figures->gross += std::stoll(f[6]);
            }
        }
        return out;
    }

    // The tree's sums per routine are the .txt's calls, net sum and average gross.
    void ExpectSumsEqualResultLines(const ContextRun& r, int run) const
    {
        int lines = 0;
        for (const auto& f : Fields(File(".txt"))) {
            std::string number = f[kRun];
            if (!number.empty() && number[0] == '+')
                number.erase(0, 1);
            if (number != std::to_string(run))
                continue;
            ++lines;
            std::string routine = f[kNumber];
            if (routine[0] == '+')
                routine.erase(0, 1);
            const auto found = r.perRoutine.find(routine);
            ASSERT_NE(found, r.perRoutine.end()) << f[kMethod];
            EXPECT_EQ(std::to_string(found->second.calls), f[kCalls]) << f[kMethod];
            EXPECT_EQ(std::to_string(std::llabs(found->second.net)), f[kNet]) << f[kMethod];
            const double avgGross = double(found->second.gross) / double(found->second.calls);
            EXPECT_EQ(std::to_string(std::llround(std::fabs(avgGross))), f[kAvgGross]) << f[kMethod];
        }
        EXPECT_GT(lines, 0);
        for (const auto& [routine, figures] : r.perRoutine)
            EXPECT_TRUE(figures.calls == 0 || !Line(names_.at(routine), run).empty()) << routine;
    }

    std::map<std::string, std::string> names_;
};

TEST_F(ContextTreeTest, OneRoutineByThreePathsGetsItsCountsPerPath)
{
    WriteIni({"THREADS=0", "CALLCONTEXTS=1"});
    List({"2,U-Main;/p/u.pas;1", "3,U-A;/p/u.pas;2", "4,U-B;/p/u.pas;3", "5,U-Leaf;/p/u.pas;4"});
    Start();
    Enter(2);
    for (int i = 0; i < 3; ++i) {
        Enter(3);
        Enter(5);
        Leave(5);
        Leave(3);
    }
    for (int i = 0; i < 2; ++i) {
        Enter(4);
        Enter(5); // B calls Leaf twice per call: the cache of the last child
        Leave(5);
        Enter(3); // and A below B: a second path to A
        Leave(3);
        Enter(5);
        Leave(5);
        Leave(4);
    }
    Enter(5);
    Leave(5);
    Leave(2);
    ProfAppendResults(false);

    const ContextRun r = Run(1);
    ASSERT_EQ(r.header.size(), 4u);
    EXPECT_EQ(r.header[1], std::to_string(chrono::kContextBudget));
    EXPECT_EQ(r.header[3], "0"); // no overflow
    EXPECT_EQ(r.roots, 1);
    EXPECT_EQ(r.paths.at("Main").calls, 1);
    EXPECT_EQ(r.paths.at("Main;A").calls, 3);
    EXPECT_EQ(r.paths.at("Main;A;Leaf").calls, 3);
    EXPECT_EQ(r.paths.at("Main;B").calls, 2);
    EXPECT_EQ(r.paths.at("Main;B;Leaf").calls, 4);
    EXPECT_EQ(r.paths.at("Main;B;A").calls, 2);
    EXPECT_EQ(r.paths.at("Main;Leaf").calls, 1);
    EXPECT_EQ(r.paths.size(), 7u);
    // A leaf costs exactly one counter step per call.
    EXPECT_EQ(r.paths.at("Main;A;Leaf").net, 30);
    EXPECT_EQ(r.paths.at("Main;B;Leaf").net, 40);
    EXPECT_EQ(r.paths.at("Main;B;Leaf").gross, 40);
    EXPECT_EQ(r.header[2], "8"); // the thread's root and seven paths
    ExpectSumsEqualResultLines(r, 1);
}

TEST_F(ContextTreeTest, RecursionFoldsIntoTheRoutinesNodeOnThePath)
{
    WriteIni({"THREADS=0", "CALLCONTEXTS=1"});
    List({"2,U-Main;/p/u.pas;1", "3,U-Rec;/p/u.pas;2", "4,U-A;/p/u.pas;3", "5,U-B;/p/u.pas;4", "6,U-Leaf;/p/u.pas;5"});
    Start();
    Enter(2);
    Enter(3); // Rec -> Rec -> Rec -> Leaf
    Enter(3);
    Enter(3);
    Enter(6);
    Leave(6);
    Leave(3);
    Leave(3);
    Leave(3);
    Enter(4); // A -> B -> A -> B -> Leaf: mutual recursion
    Enter(5);
    Enter(4);
    Enter(5);
    Enter(6);
    Leave(6);
    Leave(5);
    Leave(4);
    Enter(6); // Leaf below B, below the inner A
    Leave(6);
    Leave(5);
    Leave(4);
    Leave(2);
    ProfAppendResults(false);

    const ContextRun r = Run(1);
    EXPECT_EQ(r.paths.at("Main;Rec").calls, 3);
    EXPECT_EQ(r.paths.at("Main;Rec;Leaf").calls, 1);
    EXPECT_EQ(r.paths.at("Main;A").calls, 2);
    EXPECT_EQ(r.paths.at("Main;A;B").calls, 2);
    EXPECT_EQ(r.paths.at("Main;A;B;Leaf").calls, 2);
    EXPECT_EQ(r.paths.size(), 6u);
    ExpectSumsEqualResultLines(r, 1);
}

TEST_F(ContextTreeTest, PathsBeyondTheBudgetAreCountedAsOtherPathsAndReported)
{
    chrono::SetContextBudgetForTesting(3);
    WriteIni({"THREADS=0", "CALLCONTEXTS=1"});
    List({"2,U-Main;/p/u.pas;1", "3,U-A;/p/u.pas;2", "4,U-B;/p/u.pas;3", "5,U-Leaf;/p/u.pas;4"});
    Start();
    Enter(2);
    Enter(3);
    Enter(5); // the third node: the budget is used up
    Leave(5);
    Leave(3);
    Enter(4); // a new path: counted in (other paths), and so is everything below it
    Enter(5);
    Leave(5);
    Enter(5);
    Leave(5);
    Leave(4);
    Enter(3); // known paths keep their nodes
    Leave(3);
    Leave(2);
    ProfAppendResults(false);

    const ContextRun r = Run(1);
    EXPECT_EQ(r.header[1], "3");
    EXPECT_EQ(r.header[3], "3");
    EXPECT_EQ(r.paths.at("(other paths)").calls, 3);
    EXPECT_EQ(r.paths.at("Main;A").calls, 2);
    EXPECT_EQ(r.paths.at("Main;A;Leaf").calls, 1);
    EXPECT_EQ(r.paths.count("Main;B"), 0u);

    // The next run starts with the whole budget again.
    Enter(2);
    Enter(4);
    Leave(4);
    Leave(2);
    ProfAppendResults(false);
    const ContextRun second = Run(2);
    EXPECT_EQ(second.header[3], "0");
    EXPECT_EQ(second.paths.at("Main;B").calls, 1);
    EXPECT_EQ(second.paths.count("Main;A"), 0u);
    ExpectSumsEqualResultLines(second, 2);
}

TEST_F(ContextTreeTest, RunsAreAppendedAndOpenInvocationsAreClosedByTheWrite)
{
    WriteIni({"THREADS=0", "CALLCONTEXTS=1"});
    List({"2,U-Main;/p/u.pas;1", "3,U-A;/p/u.pas;2"});
    WriteFile(exe_ + ".cct", "stale\r\n");
    Start();
    EXPECT_EQ(File(".cct"), ""); // emptied at start, like the .txt
    Enter(2);
    Enter(3);
    ProfAppendResults(false); // both still open: closed for the write
    Enter(2);
    Leave(2);
    ProfAppendResults(true);
    const ContextRun first = Run(1), second = Run(2);
    EXPECT_EQ(first.paths.at("Main;A").calls, 1);
    EXPECT_EQ(first.paths.at("Main;A").net, 10);
    EXPECT_EQ(second.paths.at("Main").calls, 1);
    EXPECT_EQ(second.paths.count("Main;A"), 0u);
    ExpectSumsEqualResultLines(first, 1);
    ExpectSumsEqualResultLines(second, 2);
}

TEST_F(ContextTreeTest, ClearingKeepsThePathsOfOpenInvocations)
{
    WriteIni({"THREADS=0", "CALLCONTEXTS=1"});
    List({"2,U-Main;/p/u.pas;1", "3,U-A;/p/u.pas;2", "4,U-B;/p/u.pas;3"});
    Start();
    Enter(2);
    Enter(3);
    Leave(3);
    ProfResultatLoeschen(); // Main stays open
    Enter(4);
    Leave(4);
    Enter(3);
    Leave(3);
    ProfResetSingleRuntime(3); // A's figures so far are gone, in the tree too
    Leave(2);
    ProfAppendResults(false);
    const ContextRun r = Run(1);
    EXPECT_EQ(r.paths.at("Main;B").calls, 1);
    EXPECT_EQ(r.paths.count("Main;A"), 0u);   // nothing left in it: not written
    EXPECT_EQ(r.perRoutine.at("2").calls, 0); // its call was counted before the clearing
    ExpectSumsEqualResultLines(r, 1);
}

TEST_F(ContextTreeTest, EachThreadHasATreeOfItsOwn)
{
    WriteIni({"THREADS=1", "CALLCONTEXTS=1"});
    List({"2,U-Main;/p/u.pas;1", "3,U-Work;/p/u.pas;2", "4,U-Leaf;/p/u.pas;3"});
    Start();
    Enter(2);
    std::thread worker([] {
        for (int i = 0; i < 2; ++i) {
            Enter(3);
            Enter(4);
            Leave(4);
            Leave(3);
        }
    });
    worker.join();
    Enter(3);
    Leave(3);
    Leave(2);
    ProfAppendResults(false);
    const ContextRun r = Run(1);
    EXPECT_EQ(r.roots, 2);
    EXPECT_EQ(r.paths.at("Main").calls, 1);
    EXPECT_EQ(r.paths.at("Main;Work").calls, 1);
    EXPECT_EQ(r.paths.at("Work").calls, 2); // the worker's own root
    EXPECT_EQ(r.paths.at("Work;Leaf").calls, 2);
    ExpectSumsEqualResultLines(r, 1);
}

TEST_F(ContextTreeTest, OffByDefaultAndAnEarlierFileIsRemoved)
{
    List({"2,U-Main;/p/u.pas;1"});
    WriteFile(exe_ + ".cct", "#1;3;1;0\r\n");
    Start();
    Enter(2);
    Leave(2);
    ProfAppendResults(false);
    EXPECT_FALSE(Line("Main").empty());
    EXPECT_FALSE(std::filesystem::exists(exe_ + ".cct"));
}

} // namespace
