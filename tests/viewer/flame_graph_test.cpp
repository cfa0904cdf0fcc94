// The flame graph's layout without a window: frame widths from the paths' times (threads merged,
// a folded recursion inside its caller), zoom and the path back, the search and its share,
// colours per unit, labels that fit, hit tests, tooltips and every way the .cct can be missing.
#include "result_files.h"
#include "viewer/flame_graph.h"

#include <gtest/gtest.h>

#include <map>

using namespace viewer;
using namespace viewer_test;

namespace {

// Thread 1: Main(net 2000) calls Sort(4000), which calls Less(6000); Main calls Less(4000).
// Thread 2: Sort(1000) calls Less(2000); a path beyond the budget. Cycles at 2000 MHz.
// Whole run: 2000 + 4000 + 6000 + 4000 + 1000 + 2000 = 19000 (the other paths' own time is
// below zero and counts 0).
const char* const kRun = "#1;1000000;9;4\r\n"
                         "1;1;0;65535;0;0;0\r\n"
                         "1;2;1;2;1;2000;16000\r\n"
                         "1;3;2;3;2;4000;10000\r\n"
                         "1;4;3;5;6;6000;6000\r\n"
                         "1;5;2;5;3;4000;4000\r\n"
                         "1;6;0;65535;0;0;0\r\n"
                         "1;7;6;3;1;1000;3000\r\n"
                         "1;8;7;5;2;2000;2000\r\n"
                         "1;9;6;65534;4;-10;8\r\n";

std::string WriteSet(const TempDir& dir, const std::string& cct)
{
    const std::string txt = WriteResultSet(dir.Path() + "/Demo", {"1;2000;MINMAXOFF;CALLGRON;"},
                                           {ResultLine(MakeMethod("Demo", "---", "Main", 1, 2000, 2), 1),
                                            ResultLine(MakeMethod("Sorters", "TSorter", "Sort", 3, 5000, 3), 1),
                                            ResultLine(MakeMethod("Sorters", "---", "Less", 11, 12000, 5), 1),
                                            ResultLine(MakeMethod("Numbers", "---", "Fib", 1, 1, 7), 1)});
    if (!cct.empty())
        WriteFile(ContextFileOf(txt), cct);
    return txt;
}

FlameGraph Loaded(const TempDir& dir, const std::string& cct = kRun)
{
    FlameGraph g;
    std::string problem;
    EXPECT_EQ(g.Load(WriteSet(dir, cct), 1, problem), FlameLoad::Loaded) << problem;
    return g;
}

// Six pixels per character: labels are predictable.
int Narrow(std::string_view s) { return int(s.size()) * 6; }

struct Placed {
    int row, left, width;
    bool operator==(const Placed&) const = default;
};

// A frame's path by method names, "Main;Sort;Less" ("" for the whole run).
std::string PathOf(const FlameGraph& g, uint32_t node)
{
    std::string path;
    for (uint32_t n = node; n != 0; n = g.Node(n).Parent) {
        const RoutineNames::Parts* p = g.Parts(n);
        path = (p ? p->Method : g.Name(n)) + (path.empty() ? "" : ";" + path);
    }
    return path;
}

// Frames by their path.
std::map<std::string, Placed> ByPath(const FlameGraph& g, const std::vector<FlameFrame>& frames)
{
    std::map<std::string, Placed> out;
    for (const FlameFrame& f : frames) {
        const std::string path = PathOf(g, f.Node);
        EXPECT_EQ(out.count(path), 0u) << path;
        out[path] = Placed{f.Row, f.Left, f.Width};
    }
    return out;
}

uint32_t NodeOf(const FlameGraph& g, const std::string& path)
{
    FlameGeometry geo;
    geo.Width = 19000;
    for (const FlameFrame& f : g.Layout(geo, Narrow))
        if (PathOf(g, f.Node) == path)
            return f.Node;
    ADD_FAILURE() << "no frame " << path;
    return 0;
}

} // namespace

TEST(FlameGraphLayout, WidthsAreThePathsTimesIncludingThePathsBelow)
{
    const TempDir dir;
    const FlameGraph g = Loaded(dir);
    FlameGeometry geo;
    geo.Width = 1900; // 0.1 pixel per cycle
    const auto frames = g.Layout(geo, Narrow);
    // Wider paths left; the threads' paths merged (Main;Sort;Less only in thread 1, Sort;Less
    // only in thread 2); the other paths have no time and no frame.
    const std::map<std::string, Placed> expected = {
        {"", {0, 0, 1900}},
        {"Main", {1, 0, 1600}},
        {"Main;Sort", {2, 0, 1000}},
        {"Main;Sort;Less", {3, 0, 600}},
        {"Main;Less", {2, 1000, 400}},
        {"Sort", {1, 1600, 300}},
        {"Sort;Less", {2, 1600, 200}},
    };
    EXPECT_EQ(ByPath(g, frames), expected);
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.Extent(0), 19000);
    EXPECT_EQ(g.Overflow(), 4);
}

TEST(FlameGraphLayout, AFoldedRecursionStaysInsideItsCaller)
{
    // Fib folds its recursion into one node: its gross counts the inner calls on every level
    // (90000), its subtree's own times count each call once (800 + 100).
    const TempDir dir;
    const FlameGraph g = Loaded(dir, "#1;1000000;4;0\r\n"
                                     "1;1;0;65535;0;0;0\r\n"
                                     "1;2;1;2;1;100;1000\r\n"
                                     "1;3;2;7;40;800;90000\r\n"
                                     "1;4;3;5;5;100;100\r\n");
    FlameGeometry geo;
    geo.Width = 1000;
    const auto placed = ByPath(g, g.Layout(geo, Narrow));
    EXPECT_EQ(placed.at("Main"), (Placed{1, 0, 1000}));
    EXPECT_EQ(placed.at("Main;Fib"), (Placed{2, 0, 900}));
    EXPECT_EQ(placed.at("Main;Fib;Less"), (Placed{3, 0, 100}));
}

TEST(FlameGraphLayout, NarrowPathsAreLeftOutWithThePathsBelowThem)
{
    const TempDir dir;
    const FlameGraph g = Loaded(dir);
    FlameGeometry geo;
    geo.Width = 19;        // 1 pixel per 1000 cycles
    geo.MinFrameWidth = 3; // Sort (3) stays, Sort;Less (2) goes
    const auto placed = ByPath(g, g.Layout(geo, Narrow));
    EXPECT_EQ(placed.count("Sort"), 1u);
    EXPECT_EQ(placed.count("Sort;Less"), 0u);
    EXPECT_EQ(placed.count("Main;Less"), 1u);      // 4
    EXPECT_EQ(placed.count("Main;Sort;Less"), 1u); // 6
}

TEST(FlameGraphLayout, ZoomPutsANodeOnTopAndThePathLeadsBack)
{
    const TempDir dir;
    FlameGraph g = Loaded(dir);
    const uint32_t main = NodeOf(g, "Main"), sort = NodeOf(g, "Main;Sort");
    g.ZoomTo(sort);
    EXPECT_EQ(g.PathToZoom(), (std::vector<uint32_t>{0, main, sort}));
    FlameGeometry geo;
    geo.Width = 1000;
    const std::map<std::string, Placed> zoomed = {
        {"Main;Sort", {0, 0, 1000}},
        {"Main;Sort;Less", {1, 0, 600}},
    };
    EXPECT_EQ(ByPath(g, g.Layout(geo, Narrow)), zoomed);
    EXPECT_EQ(g.Rows(), 2);
    // Back along the path, and nodes that do not exist show the whole run.
    g.ZoomTo(g.PathToZoom()[1]);
    EXPECT_EQ(g.Zoom(), main);
    EXPECT_EQ(ByPath(g, g.Layout(geo, Narrow)).at("Main"), (Placed{0, 0, 1000}));
    g.ZoomTo(uint32_t(g.NodeCount()));
    EXPECT_EQ(g.Zoom(), 0u);
    EXPECT_EQ(g.PathToZoom(), (std::vector<uint32_t>{0}));
}

TEST(FlameGraphLayout, SearchFindsFramesByAnyPartOfTheirNameAndCountsNestedOnesOnce)
{
    const TempDir dir;
    FlameGraph g = Loaded(dir);
    FlameGeometry geo;
    geo.Width = 1900;
    const struct {
        const char* text;
        std::vector<std::string> found;
        double share;
    } cases[] = {
        {"less", {"Main;Sort;Less", "Main;Less", "Sort;Less"}, 12000.0 / 19000},
        // Sort and Less are both in unit Sorters: Less below Sort counts once.
        {"SORTERS.", {"Main;Sort", "Main;Sort;Less", "Main;Less", "Sort", "Sort;Less"}, 17000.0 / 19000},
        {"TSorter.Sort", {"Main;Sort", "Sort"}, 13000.0 / 19000},
        {"nothing", {}, 0},
        {"", {}, 0},
    };
    for (const auto& c : cases) {
        g.SetSearch(c.text);
        std::vector<std::string> found;
        for (const FlameFrame& f : g.Layout(geo, Narrow)) {
            EXPECT_EQ(f.Match, g.Matches(f.Node));
            if (f.Match) {
                found.push_back(PathOf(g, f.Node));
            }
        }
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_NEAR(g.MatchedShare(), c.share, 1e-9) << c.text;
    }
    // The share is of the zoomed node.
    g.SetSearch("less");
    g.ZoomTo(NodeOf(g, "Main;Sort"));
    EXPECT_NEAR(g.MatchedShare(), 0.6, 1e-9);
}

TEST(FlameGraphLayout, OneColourPerUnitAndFoundFramesStandOut)
{
    const TempDir dir;
    FlameGraph g = Loaded(dir);
    FlameGeometry geo;
    geo.Width = 1900;
    std::map<std::string, FlameColour> byPath;
    auto colours = [&] {
        byPath.clear();
        for (const FlameFrame& f : g.Layout(geo, Narrow))
            byPath[PathOf(g, f.Node)] = f.Fill;
    };
    colours();
    EXPECT_EQ(byPath.at("Main;Sort"), byPath.at("Sort;Less")); // both Sorters
    EXPECT_EQ(byPath.at("Main;Sort"), g.UnitColour("Sorters"));
    EXPECT_NE(byPath.at("Main"), byPath.at("Main;Sort")); // Demo against Sorters
    EXPECT_NE(byPath.at(""), byPath.at("Main"));
    // The units of the paths in colours of their own; a unit on no path in the grey of the
    // paths that have no name.
    EXPECT_EQ(g.UnitColour("Numbers"), g.UnitColour("Nowhere"));
    EXPECT_NE(g.UnitColour("Demo"), g.UnitColour("Sorters"));
    // The legend: every unit of the run's paths once, in name order (Numbers' Fib is on no path).
    std::vector<std::string> legend;
    for (const auto& [unit, colour] : g.Units()) {
        legend.push_back(unit);
        EXPECT_EQ(colour, g.UnitColour(unit));
    }
    EXPECT_EQ(legend, (std::vector<std::string>{"Demo", "Sorters"}));
    // Three units on the paths: three colours.
    const TempDir other;
    const FlameGraph three = Loaded(other, "#1;1000000;4;0\r\n"
                                           "1;1;0;65535;0;0;0\r\n"
                                           "1;2;1;2;1;100;1000\r\n"
                                           "1;3;2;7;40;800;900\r\n"
                                           "1;4;3;5;5;100;100\r\n");
    ASSERT_EQ(three.Units().size(), 3u);
    EXPECT_NE(three.UnitColour("Demo"), three.UnitColour("Numbers"));
    EXPECT_NE(three.UnitColour("Numbers"), three.UnitColour("Sorters"));
    EXPECT_NE(three.UnitColour("Demo"), three.UnitColour("Sorters"));

    const FlameColour sorters = byPath.at("Main;Sort");
    g.SetSearch("Less");
    colours();
    const FlameColour found = byPath.at("Main;Less");
    EXPECT_EQ(byPath.at("Sort;Less"), found);
    EXPECT_NE(found, sorters);
    // The frames not found turn a light grey: only the found ones keep a colour.
    for (const char* path : {"", "Main", "Main;Sort", "Sort"}) {
        const FlameColour faded = byPath.at(path);
        EXPECT_TRUE(faded.R == faded.G && faded.G == faded.B) << path;
        EXPECT_GT(faded.R, 200) << path;
    }
}

TEST(FlameGraphLayout, LabelsAreShortenedToTheirFramesOrLeftOut)
{
    const TempDir dir;
    const FlameGraph g = Loaded(dir);
    FlameGeometry geo;
    geo.TextPadding = 3;
    const struct {
        int width;             // of the whole run
        const char* sortLabel; // Main;Sort: "TSorter.Sort" is 72 pixels
        const char* lessLabel; // Sort;Less: "Less", 24 pixels
    } cases[] = {
        {19000, "TSorter.Sort", "Less"},
        {1900, "TSorter.Sort", "Less"}, // frames of 1000 and 200 pixels
        {228, "TSorter.Sort", ""},      // 120 and 24: "Le.." is the shortest and too wide
        {114, "TSorter..", ""},         // 60: 54 for the text
        {57, "TS..", ""},               // 30: 24
        {19, "", ""},                   // 10 and 2
    };
    for (const auto& c : cases) {
        geo.Width = c.width;
        std::map<std::string, std::string> labels;
        for (const FlameFrame& f : g.Layout(geo, Narrow)) {
            labels[PathOf(g, f.Node)] = f.Label;
            EXPECT_LE(Narrow(f.Label), std::max(0, f.Width - 2 * geo.TextPadding)) << PathOf(g, f.Node);
        }
        EXPECT_EQ(labels.at("Main;Sort"), c.sortLabel) << c.width;
        EXPECT_EQ(labels.count("Sort;Less") ? labels.at("Sort;Less") : "", c.lessLabel) << c.width;
        if (c.width == 19000) {
            EXPECT_EQ(labels.at(""), "All paths");
        }
    }
}

TEST(FlameGraphLayout, AClickFindsTheFrameUnderThePointer)
{
    const TempDir dir;
    const FlameGraph g = Loaded(dir);
    FlameGeometry geo;
    geo.Width = 1900;
    geo.RowHeight = 20;
    const auto frames = g.Layout(geo, Narrow);
    const struct {
        int x, y;
        const char* path; // nullptr: no frame
    } cases[] = {
        {0, 0, ""},
        {1899, 19, ""},
        {0, 20, "Main"},
        {1599, 39, "Main"},
        {1600, 20, "Sort"},
        {999, 40, "Main;Sort"},
        {1000, 40, "Main;Less"},
        {1400, 40, nullptr},
        {599, 60, "Main;Sort;Less"},
        {600, 60, nullptr},
        {10, 80, nullptr},
        {1900, 0, nullptr},
        {10, -1, nullptr},
    };
    for (const auto& c : cases) {
        const int i = FlameGraph::FrameAt(frames, geo, c.x, c.y);
        if (!c.path) {
            EXPECT_EQ(i, -1) << c.x << "," << c.y;
            continue;
        }
        ASSERT_GE(i, 0) << c.x << "," << c.y;
        EXPECT_EQ(frames[size_t(i)].Node, *c.path ? NodeOf(g, c.path) : 0u) << c.x << "," << c.y;
    }
}

TEST(FlameGraphLayout, TooltipsGiveCallsAndTimesInTheViewersUnit)
{
    const TempDir dir;
    const FlameGraph g = Loaded(dir);
    ValueFormat f;
    f.ClockMHz = 2000;
    f.TimeUnitMode = kUnitsUs;
    const std::vector<std::string> less = g.TooltipLines(NodeOf(g, "Main;Sort;Less"), f);
    ASSERT_EQ(less.size(), 4u);
    EXPECT_EQ(less[0], "Sorters.Less");
    EXPECT_EQ(less[1], "Calls: 6");
    EXPECT_EQ(less[2], "RT incl. child: " + FormatTime(6000, f) + " (31.58 %)");
    EXPECT_EQ(less[3], "RT: " + FormatTime(6000, f));
    EXPECT_NE(less[2].find("3.000"), std::string::npos) << less[2]; // 6000 cycles at 2000 MHz
    const std::vector<std::string> run = g.TooltipLines(0, f);
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(run[1], "Run 1: " + FormatTime(19000, f));
    EXPECT_EQ(run[2], "Calls beyond the node budget: 4");
    f.CyclesMode = true;
    EXPECT_EQ(g.TooltipLines(NodeOf(g, "Main"), f)[2], "RT incl. child: " + FormatTime(16000, f) + " (84.21 %)");
}

TEST(FlameGraphLoad, TellsWhyThereIsNothingToShow)
{
    const TempDir dir;
    const struct {
        const char* cct; // "" writes no .cct
        int32_t run;
        FlameLoad expected;
    } cases[] = {
        {"", 1, FlameLoad::NoFile},
        {kRun, 2, FlameLoad::NoRun},
        {"#1;1000000;1;0\r\n1;1;0;65535;0;0;0\r\n", 1, FlameLoad::Empty},
        {"#1;1000000;1;0\r\n1;2;0;65535;0;0;0\r\n", 1, FlameLoad::Unreadable},
        {kRun, 1, FlameLoad::Loaded},
    };
    for (const auto& c : cases) {
        const TempDir d;
        const std::string txt = WriteSet(d, c.cct);
        FlameGraph g;
        std::string problem;
        EXPECT_EQ(g.Load(txt, c.run, problem), c.expected) << c.cct << " run " << c.run;
        EXPECT_EQ(g.Empty(), c.expected != FlameLoad::Loaded);
        EXPECT_EQ(c.expected == FlameLoad::Unreadable, !problem.empty()) << problem;
        FlameGeometry geo;
        EXPECT_EQ(g.Layout(geo, Narrow).empty(), c.expected != FlameLoad::Loaded);
    }
    // A graph loaded before forgets its tree when the next load fails.
    FlameGraph g = Loaded(dir);
    std::string problem;
    EXPECT_EQ(g.Load(dir.Path() + "/none.txt", 1, problem), FlameLoad::NoFile);
    EXPECT_TRUE(g.Empty());
    EXPECT_EQ(g.NodeCount(), 0u);
}
