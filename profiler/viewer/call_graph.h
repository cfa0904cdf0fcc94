// The data behind the call-graph window: record indices in the caller and callee lists, the boxes
// of one method's graph, the Back/Next navigation, and the critical path below a method.
#pragma once

#include "viewer/loaded_run.h"
#include "viewer/view_options.h"

#include <array>
#include <string>
#include <vector>

namespace viewer {

// Load-pipeline step: ProcIndex from the records' procedure numbers, and every caller and callee
// Ref turned from a procedure number into a record index (64002 when not in this run; 64003
// stays; the rest entry gets 1).
void PrepareCallGraphIndex(LoadedRun& run);

// A last-in-first-out list of integers.
class IntStack {
public:
    void Push(int value) { items_.push_back(value); }
    int Pop(); // -1 when empty
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }

private:
    std::vector<int> items_;
};

enum BoxStyle { kBoxOtherCaller, kBoxTopCaller, kBoxTopCallee, kBoxOtherCallee };

struct CallGraphBox {
    bool Visible = false;
    BoxStyle Style = kBoxOtherCaller;
    std::string Unit, Class, Method;
    bool Recursive = false;
    int RecordIndex = 0;
    std::string CallsText;
    std::string TimeText;
    bool HasHint() const { return !Unit.empty() && Unit[0] != '-'; }
};

inline constexpr int kCallGraphSlots = 15;

// One method's graph as the window shows it.
struct CallGraphView {
    int CurrentRecord = 0;
    std::array<std::string, 15> MiddleRow; // columns 0..14 of the middle grid's row 1
    bool Recursive = false;                // the "R" mark
    std::string TimeLabel;                 // "Time:" or "Cycles:"
    std::array<CallGraphBox, kCallGraphSlots> Callers;
    std::array<CallGraphBox, kCallGraphSlots> Callees;
    bool CallerConnector = false;
    bool CalleeConnector = false;
    std::string OtherCallers; // empty when hidden
    std::string OthersCalled;
};

// The slot of the i-th entry of a list of n entries (even counts stand symmetric around the
// centre slot).
int CallGraphSlot(int n, int i);

// The call-graph window's state: the graph shown and the Back/Next stacks.
class CallGraphNavigator {
public:
    CallGraphNavigator(const LoadedRun& run, const ViewOptions& options) : run_(run), options_(options) {}
    // A method chosen in a result grid (unit, class, method texts); false when none matches.
    bool ShowMethod(const std::string& unit, const std::string& cls, const std::string& method);
    // PrepareGraph + SetCallers for a record.
    void Show(int record);
    void SelectBox(const CallGraphBox& box) { Show(box.RecordIndex); }
    void Back();
    void Next();
    void ResetHistory();
    bool BackEnabled() const { return backEnabled_; }
    bool NextEnabled() const { return nextEnabled_; }
    const CallGraphView& View() const { return view_; }

private:
    void PrepareGraph(int record);
    void SetCallers(int record);

    const LoadedRun& run_;
    const ViewOptions& options_;
    CallGraphView view_;
    IntStack back_;
    IntStack forward_;
    bool backEnabled_ = false;
    bool nextEnabled_ = false;
};

// Where the call-graph window places its parts (pixels of its 787 x 569 client area): the boxes
// by slot, 81 x 49 each, and the middle row with the method itself.
struct BoxRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Contains(int x, int y) const { return x >= Left && x < Left + Width && y >= Top && y < Top + Height; }
};
inline constexpr int kCallGraphWidth = 787;
inline constexpr int kCallGraphHeight = 569;
inline constexpr BoxRect kCallGraphMiddleRow{16, 248, 753, 41};
BoxRect CallGraphBoxRect(bool caller, int slot);
// The visible box at (x, y): its slot, and whether it is a caller; -1 when none.
int CallGraphBoxAt(const CallGraphView& view, int x, int y, bool& caller);

// The critical-path window: ten boxes of 113 x 49 in a column.
inline constexpr int kCriticalPathBoxes = 10;
inline constexpr int kCriticalPathWidth = 146;
BoxRect CriticalPathBoxRect(int box);

// The critical path below record a: the chain of most expensive callees, up to ten boxes.
struct CriticalPath {
    bool Visible = false;
    std::vector<int> Boxes; // record indices of the boxes shown, box 0 first
    int LastIndex = 0;      // i of the chain walk (10 when the chain goes on)
    bool Etc = false;       // "etc., etc., etc."
    int ClientHeight = 0;
    int Left = 0, Top = 0;
};
// windowHeight: the window height recorded at creation; windowWidth: its width.
CriticalPath CriticalPathOf(const LoadedRun& run, int a, int left, int top, int windowHeight = 646,
                            int windowWidth = 154);

} // namespace viewer
