/*
 * Turns a run's context tree into coloured, labelled rectangles. SetRun merges the threads and
 * derives, for each node, the subtree time and depth on which all later calls rely; Load reads the
 * files and ends in SetRun. Zoom and search then change only the zoomed node and the match flags,
 * which Layout and MatchedShare read. The per-node vectors run parallel to the nodes, so one index
 * check covers them all. A new run drops zoom and search, so a caller that wants them kept must
 * set them again.
 */
#include "viewer/flame_graph.h"

#include "platform/file_system.h"
#include "viewer/viewer_texts.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace viewer {
namespace {

std::string FlameText(const char* key, const char* english) { return SectionText("FlameForm", key, english); }

// Only A to Z change; other bytes, such as those of UTF-8 letters, stay as they are, so the search
// ignores case for ASCII letters only.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The hue counts in full turns and only its fraction matters. Hue 0.07 with saturation 0.45 and
// value 0.97 gives h = 0.42, sector 0, and the colour 247, 183, 136.
FlameColour FromHsv(double hue, double saturation, double value)
{
    const double h = std::fmod(hue, 1.0) * 6.0;
    const int sector = int(h) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    default: r = value, g = p, b = q; break;
    }
    auto byte = [](double x) { return uint8_t(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
    return FlameColour{byte(r), byte(g), byte(b)};
}

// Frames of a search's other paths lose their colour and lighten, so that only the found ones
// have a colour of their own.
FlameColour Faded(FlameColour c)
{
    // The weights add up to 100, so grey stays within 0..255; the next step goes two thirds of the
    // way to white. Grey 100 becomes 203, and even black becomes 170.
    const int grey = (c.R * 30 + c.G * 59 + c.B * 11) / 100;
    const auto light = uint8_t(grey + (255 - grey) * 2 / 3);
    return FlameColour{light, light, light};
}

const FlameColour kRunColour{208, 208, 208};
const FlameColour kOtherPathsColour{168, 168, 168};
const FlameColour kMatchColour{224, 64, 224};

} // namespace

void FlameGraph::Clear()
{
    run_ = 0;
    overflow_ = 0;
    nodes_.clear();
    extent_.clear();
    depth_.clear();
    match_.clear();
    names_ = RoutineNames();
    unitColours_.clear();
    routineNames_.clear();
    routineRank_.clear();
    zoom_ = 0;
    search_.clear();
}

void FlameGraph::SetRun(const ContextRun& run, RoutineNames names)
{
    Clear();
    ContextRun merged = MergeThreads(run);
    run_ = merged.Run;
    overflow_ = merged.Overflow;
    nodes_ = std::move(merged.Nodes);
    names_ = std::move(names);
    // A child comes after its parent in the merged tree: one backward pass sums the subtrees.
    extent_.assign(nodes_.size(), 0);
    depth_.assign(nodes_.size(), 1);
    // Stops before node 0, which is its own parent and would add its extent to itself. A node with
    // net 10 and children of 5 and -2 gets 15, as the negative time counts as 0.
    for (size_t i = nodes_.size(); i-- > 1;) {
        extent_[i] += std::max<int64_t>(nodes_[i].Net, 0);
        const uint32_t parent = nodes_[i].Parent;
        extent_[parent] += extent_[i];
        depth_[parent] = std::max(depth_[parent], depth_[i] + 1);
    }
    // Every routine's name once (a tree of a million nodes names far fewer routines), ranked.
    std::vector<std::pair<std::string, uint32_t>> byName;
    // The empty string only marks a routine as seen; its lower-case name is filled in after
    // ranking. Name reads names_, which must therefore be set by now.
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (routineNames_.try_emplace(nodes_[i].Routine, std::string()).second)
            byName.emplace_back(Name(uint32_t(i)), nodes_[i].Routine);
    std::sort(byName.begin(), byName.end());
    for (size_t k = 0; k < byName.size(); ++k) {
        routineRank_[byName[k].second] = uint32_t(k);
        routineNames_[byName[k].second] = Lower(byName[k].first);
    }
    // Wider paths first, equal ones by name: the heaviest path runs down the left edge.
    for (ContextNode& n : nodes_)
        std::stable_sort(n.Children.begin(), n.Children.end(), [&](uint32_t a, uint32_t b) {
            // Comparing ranks avoids comparing strings for every pair of siblings. Each routine
            // below the root was ranked above, so the lookups add no entries.
            if (extent_[a] != extent_[b])
                return extent_[a] > extent_[b];
            return routineRank_[nodes_[a].Routine] < routineRank_[nodes_[b].Routine];
        });
    std::set<std::string> units;
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (const RoutineNames::Parts* p = Parts(uint32_t(i)))
            units.insert(p->Unit);
    // Hues a golden section apart: neighbours in name order never look alike, however many.
    int k = 0;
    // The first hues are 0.07, 0.452 and 0.834; later ones pass 1 and wrap in FromHsv. A unit's
    // colour depends on its place among this run's units, so it can differ between runs.
    for (const std::string& unit : units)
        unitColours_[unit] = FromHsv(0.07 + 0.381966 * k++, 0.45, 0.97);
    match_.assign(nodes_.size(), 0);
}

FlameLoad FlameGraph::Load(const std::string& resultFile, int32_t run, std::string& problem)
{
    // Cleared before the first check, so that no failure leaves the previous run's graph on show.
    Clear();
    const std::string file = ContextFileOf(resultFile);
    if (!platform::FileExists(file))
        return FlameLoad::NoFile;
    std::vector<ContextRun> runs;
    if (!ReadContextFile(file, runs, problem))
        return FlameLoad::Unreadable;
    const ContextRun* found = FindContextRun(runs, run);
    if (!found)
        return FlameLoad::NoRun;
    RoutineNames names;
    names.Read(resultFile);
    SetRun(*found, std::move(names));
    return Empty() ? FlameLoad::Empty : FlameLoad::Loaded;
}

void FlameGraph::ZoomTo(uint32_t node) { zoom_ = Contains(node) ? node : 0; }

std::vector<uint32_t> FlameGraph::PathToZoom() const
{
    std::vector<uint32_t> path;
    if (nodes_.empty())
        return path;
    // The root is its own parent, so the walk must end at 0, which is then added once by hand.
    for (uint32_t n = zoom_; n != 0; n = nodes_[n].Parent)
        path.push_back(n);
    path.push_back(0);
    std::reverse(path.begin(), path.end());
    return path;
}

void FlameGraph::SetSearch(const std::string& text)
{
    search_ = text;
    const std::string needle = Lower(text);
    std::unordered_map<uint32_t, uint8_t> found;
    // The text is tested once per routine and the answer copied to its nodes, since many nodes
    // share a routine. An empty text matches nothing.
    for (const auto& [routine, name] : routineNames_)
        found[routine] = !needle.empty() && name.find(needle) != std::string::npos;
    for (size_t i = 0; i < nodes_.size(); ++i)
        match_[i] = i > 0 && found[nodes_[i].Routine];
}

bool FlameGraph::Matches(uint32_t node) const { return Contains(node) && match_[node] != 0; }

double FlameGraph::MatchedShare() const
{
    if (Empty() || search_.empty() || extent_[zoom_] <= 0)
        return 0;
    int64_t found = 0;
    std::vector<uint32_t> work{zoom_};
    while (!work.empty()) {
        const uint32_t n = work.back();
        work.pop_back();
        // A found node brings its whole subtree, so its children are not visited. With 100 cycles
        // in the zoomed node and a found 40 that holds another found 10, the share is 0.4, not
        // 0.5.
        if (match_[n]) {
            found += extent_[n];
            continue;
        }
        for (uint32_t c : nodes_[n].Children)
            work.push_back(c);
    }
    return double(found) / double(extent_[zoom_]);
}

int FlameGraph::Rows() const { return Empty() ? 0 : depth_[zoom_]; }

std::vector<FlameFrame> FlameGraph::Layout(const FlameGeometry& g, const TextWidth& width) const
{
    std::vector<FlameFrame> frames;
    if (Empty() || extent_[zoom_] <= 0 || g.Width <= 0)
        return frames;
    const double scale = double(g.Width) / double(extent_[zoom_]);
    const bool searching = !search_.empty();
    struct Item {
        uint32_t node;
        int row;
        double left;
    };
    std::vector<Item> work{{zoom_, 0, 0.0}};
    while (!work.empty()) {
        const Item it = work.back();
        work.pop_back();
        // No path below can be wider than its caller, so the whole subtree is skipped. At 1000
        // pixels for 1,000,000 cycles, paths under 1000 cycles go; their space stays blank because
        // the siblings' positions already include it.
        const double w = double(extent_[it.node]) * scale;
        if (w < g.MinFrameWidth)
            continue;
        FlameFrame f;
        f.Node = it.node;
        f.Row = it.row;
        f.Left = int(std::lround(it.left));
        // Both edges are rounded, not the width, so neighbours meet without gaps: left 10.4 and
        // width 5.2 give pixels 10 to 16, and the next frame starts at 16.
        f.Width = std::max(1, int(std::lround(it.left + w)) - f.Left);
        f.Match = match_[it.node] != 0;
        const RoutineNames::Parts* p = Parts(it.node);
        // The root is tested first because it has no Parts and would otherwise take the colour of
        // the other paths.
        if (it.node == 0)
            f.Fill = kRunColour;
        else if (nodes_[it.node].Routine == kContextOtherPaths || !p)
            f.Fill = kOtherPathsColour;
        else
            f.Fill = UnitColour(p->Unit);
        if (f.Match)
            f.Fill = kMatchColour;
        else if (searching)
            f.Fill = Faded(f.Fill);
        const int room = f.Width - 2 * g.TextPadding;
        if (room > 0) {
            const std::string label = ShortenCellText(ShortName(it.node), room, width);
            // Measured again after shortening: a label that is still too wide is left out.
            if (width(label) <= room)
                f.Label = label;
        }
        frames.push_back(std::move(f));
        // Children from the right, so that the stack hands them out left to right.
        double left = it.left;
        // Children start at their caller's left edge; what they leave free on the right is the
        // caller's own time. With extents 60 and 30 under 100, the last tenth is its own.
        std::vector<Item> children;
        for (uint32_t c : nodes_[it.node].Children) {
            children.push_back({c, it.row + 1, left});
            left += double(extent_[c]) * scale;
        }
        work.insert(work.end(), children.rbegin(), children.rend());
    }
    return frames;
}

int FlameGraph::FrameAt(const std::vector<FlameFrame>& frames, const FlameGeometry& g, int x, int y)
{
    // Division rounds towards zero, so without this check a y of -5 would hit row 0. The geometry
    // must have the row height used for painting; where frames overlap, the first in the list
    // wins.
    if (y < 0 || g.RowHeight <= 0)
        return -1;
    const int row = y / g.RowHeight;
    for (size_t i = 0; i < frames.size(); ++i) {
        const FlameFrame& f = frames[i];
        if (f.Row == row && x >= f.Left && x < f.Left + f.Width)
            return int(i);
    }
    return -1;
}

int64_t FlameGraph::Extent(uint32_t node) const { return Contains(node) ? extent_[node] : 0; }

const RoutineNames::Parts* FlameGraph::Parts(uint32_t node) const
{
    if (!Contains(node) || node == 0 || nodes_[node].Routine == kContextOtherPaths)
        return nullptr;
    return names_.Find(nodes_[node].Routine);
}

std::string FlameGraph::Name(uint32_t node) const
{
    // Tested before Contains, so the caption is there even when no run is loaded.
    if (node == 0)
        return FlameText("AllPaths", "All paths");
    if (!Contains(node))
        return std::string();
    if (nodes_[node].Routine == kContextOtherPaths)
        return FlameText("OtherPaths", "(other paths)");
    return names_.Name(nodes_[node].Routine);
}

std::string FlameGraph::ShortName(uint32_t node) const
{
    // The unit is the colour and stands in the tooltip; the frame keeps class and method.
    const RoutineNames::Parts* p = Parts(node);
    if (!p)
        return Name(node);
    return p->Class == "---" ? p->Method : p->Class + "." + p->Method;
}

FlameColour FlameGraph::UnitColour(const std::string& unit) const
{
    const auto it = unitColours_.find(unit);
    return it == unitColours_.end() ? kOtherPathsColour : it->second;
}

std::vector<std::string> FlameGraph::TooltipLines(uint32_t node, const ValueFormat& f) const
{
    std::vector<std::string> lines;
    if (!Contains(node))
        return lines;
    const ContextNode& n = nodes_[node];
    lines.push_back(Name(node));
    if (node == 0) {
        lines.push_back(FlameText("TipRun", "Run") + " " + std::to_string(run_) + ": " +
                        FormatTime(double(extent_[0]), f));
        if (overflow_ > 0)
            lines.push_back(FlameText("TipOverflow", "Calls beyond the node budget:") + " " +
                            FormatCount(double(overflow_), f));
        return lines;
    }
    // The share is of the whole run, not of the zoomed node, so zooming does not change it: 250 of
    // 1000 cycles is 25 %.
    const double share = extent_[0] > 0 ? 100.0 * double(extent_[node]) / double(extent_[0]) : 0;
    lines.push_back(FlameText("TipCalls", "Calls:") + " " + FormatCount(double(n.Calls), f));
    lines.push_back(FlameText("TipChild", "RT incl. child:") + " " + FormatTime(double(extent_[node]), f) + " (" +
                    FormatTwoDecimals(share, f) + " %)");
    // The net time is shown as recorded and can be negative, while the extent above counts it as
    // 0.
    lines.push_back(FlameText("TipOwn", "RT:") + " " + FormatTime(double(n.Net), f));
    return lines;
}

} // namespace viewer
