// The flame graph of a run's calling contexts, drawn as an icicle: the zoomed node on the top row
// over the whole width, each path below its caller as wide as its time including the paths below
// it, one colour per unit, names shortened to their frames, and the frames a search finds. The
// window paints and hit-tests what this class lays out; the printer and the screenshots use the
// same layout.
#pragma once

#include "viewer/context_file.h"
#include "viewer/text_fit.h"
#include "viewer/value_format.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace viewer {

struct FlameColour {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const FlameColour&) const = default;
};

struct FlameFrame {
    uint32_t Node = 0; // index in the merged tree; 0 is the whole run
    int Row = 0;       // 0: the zoomed node
    int Left = 0;      // pixels
    int Width = 0;
    FlameColour Fill;
    bool Match = false; // found by the search
    std::string Label;  // the name as far as it fits, "" when nothing fits
};

struct FlameGeometry {
    int Width = 800; // pixels of the top row
    int RowHeight = 18;
    double MinFrameWidth = 1.0; // narrower paths (and the paths below them) are left out
    int TextPadding = 3;        // on each side of a label
};

enum class FlameLoad { Loaded, NoFile, NoRun, Unreadable, Empty };

class FlameGraph {
public:
    // The run's threads merged by path.
    void SetRun(const ContextRun& run, RoutineNames names);
    void Clear();
    // Reads the calling contexts of `run` from the .cct beside `resultFile`; Loaded or why not
    // (`problem` says more for Unreadable). The graph is empty unless Loaded.
    FlameLoad Load(const std::string& resultFile, int32_t run, std::string& problem);

    // No path has any time.
    bool Empty() const { return nodes_.empty() || extent_[0] <= 0; }
    int32_t Run() const { return run_; }
    int64_t Overflow() const { return overflow_; }

    // Zoom: node 0 shows the whole run. A node that is not in the tree shows the whole run too.
    uint32_t Zoom() const { return zoom_; }
    void ZoomTo(uint32_t node);
    // The nodes from the whole run down to the zoomed node: the path bar.
    std::vector<uint32_t> PathToZoom() const;

    // Frames whose "Unit.Class.Method" holds the text, ignoring case; "" ends the search.
    void SetSearch(const std::string& text);
    const std::string& SearchText() const { return search_; }
    bool Matches(uint32_t node) const;
    // The share (0..1) of the zoomed node's time that lies in found frames, counted once where
    // found frames lie below found frames.
    double MatchedShare() const;

    std::vector<FlameFrame> Layout(const FlameGeometry& g, const TextWidth& width) const;
    // Rows from the zoomed node down to its deepest path.
    int Rows() const;
    // The frame at a pixel of the layout, or -1.
    static int FrameAt(const std::vector<FlameFrame>& frames, const FlameGeometry& g, int x, int y);

    // A node's figures. Extent: its own time plus that of every path below it, in cycles (a
    // negative own time after the corrections counts as 0); the frame's width. For a folded
    // recursion it counts each inner call once, where the gross figure counts it on every level.
    int64_t Extent(uint32_t node) const;
    const ContextNode& Node(uint32_t node) const { return nodes_[node]; }
    size_t NodeCount() const { return nodes_.size(); }
    // "Unit.Class.Method" ("Unit.Method" for a plain routine); the whole run's caption for node 0.
    std::string Name(uint32_t node) const;
    // Unit, class ("---" for none) and method of a node's routine; null for node 0, "(other
    // paths)" and routines the result file does not name.
    const RoutineNames::Parts* Parts(uint32_t node) const;
    // The colour of a unit's frames: units of the run in name order take evenly spread hues.
    FlameColour UnitColour(const std::string& unit) const;
    // The units of the run in name order with their colours: the legend.
    const std::map<std::string, FlameColour>& Units() const { return unitColours_; }
    // The tooltip of a frame: the name, calls, time including the paths below with its share of
    // the run, own time; times in the viewer's unit.
    std::vector<std::string> TooltipLines(uint32_t node, const ValueFormat& f) const;

private:
    std::string ShortName(uint32_t node) const;
    bool Contains(uint32_t node) const { return node < nodes_.size(); }

    int32_t run_ = 0;
    int64_t overflow_ = 0;
    std::vector<ContextNode> nodes_;
    std::vector<int64_t> extent_;
    std::vector<int> depth_; // rows below a node, itself included
    std::vector<uint8_t> match_;
    RoutineNames names_;
    std::map<std::string, FlameColour> unitColours_;
    std::unordered_map<uint32_t, std::string> routineNames_; // lower case, for the search
    std::unordered_map<uint32_t, uint32_t> routineRank_;     // by name, for equal widths
    uint32_t zoom_ = 0;
    std::string search_;
};

} // namespace viewer
