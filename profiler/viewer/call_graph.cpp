/*
 * Turns the caller and callee lists of a loaded run into what the call-graph and critical-path
 * windows draw. PrepareCallGraphIndex has to run first, since the rest reads each Ref as a record
 * index. CallGraphNavigator then builds a fresh view for each method shown, and its two stacks
 * drive Back and Next. The remaining functions are plain geometry: they place boxes by slot and
 * find the box under a point.
 */
#include "viewer/call_graph.h"

#include "viewer/record_text.h"
#include "viewer/value_format.h"
#include "viewer/viewer_texts.h"

#include <algorithm>

namespace viewer {

// Must run once per loaded run: a second pass would take the record indices it wrote for procedure
// numbers.
void PrepareCallGraphIndex(LoadedRun& run)
{
    std::fill(run.ProcIndex.begin(), run.ProcIndex.end(), -1);
    for (int i = 1; i <= run.MethodCount; ++i) {
        const int32_t p = run.Rec(i).ProcNumber;
        // With record 3 holding procedure 7, ProcIndex[7] becomes 3 and a Ref of 7 is later
        // rewritten to 3. If two records share a number, the later one wins.
        if (p >= 0 && size_t(p) < run.ProcIndex.size())
            run.ProcIndex[size_t(p)] = i;
    }
    auto map = [&](std::array<CallGraphEntry, kCallGraphEntries>& entries, int count) {
        for (int e = 0; e < count; ++e) {
            CallGraphEntry& entry = entries[size_t(e)];
            if (entry.Ref == kFilteredRecord)
                continue;
            if (e == kRestEntry) {
                entry.Ref = 1; // several procedures: no record of their own, the first stands in
                continue;
            }
            const int32_t idx =
                entry.Ref >= 0 && size_t(entry.Ref) < run.ProcIndex.size() ? run.ProcIndex[size_t(entry.Ref)] : -1;
            entry.Ref = idx == -1 ? kUnknownRecord : idx;
        }
    };
    // A separate loop, because a list may refer to a record further down; the index has to be
    // complete first.
    for (int i = 1; i <= run.MethodCount; ++i) {
        MethodRecord& r = run.Rec(i);
        map(r.Callers, r.CallerCount);
        map(r.Callees, r.CalleeCount);
    }
}

int IntStack::Pop()
{
    if (items_.empty())
        return -1;
    const int v = items_.back();
    items_.pop_back();
    return v;
}

int CallGraphSlot(int n, int i)
{
    // Slot 0 is the centre. Four entries take slots 1 to 4, two on each side, while three take 0
    // to 2. Sixteen is even but starts at 0, as an offset would push entry 14 to slot 15, beyond
    // the 15 slots.
    const int offset = (n % 2 == 1 || n == 16) ? 0 : 1;
    return i + offset;
}

bool CallGraphNavigator::ShowMethod(const std::string& unit, const std::string& cls, const std::string& method)
{
    const int r = FindMethodRecord(run_, unit, cls, method);
    if (r == kNoRecord)
        return false;
    Show(r);
    return true;
}

void CallGraphNavigator::Show(int record)
{
    if (!run_.IsCallGraphRecord(record))
        record = kUnknownRecord;
    PrepareGraph(record);
    SetCallers(record);
}

void CallGraphNavigator::PrepareGraph(int record)
{
    // Starting from an empty view drops the previous method's boxes, so this has to come before
    // SetCallers fills them.
    view_ = CallGraphView();
    for (auto& b : view_.Callers)
        b.Style = kBoxOtherCaller;
    for (auto& b : view_.Callees)
        b.Style = kBoxOtherCallee;
    const MethodRecord& r = run_.Rec(record);
    view_.MiddleRow[0] = run_.RunField;
    const ValueFormat f = FormatOf(run_, options_);
    for (int c = kColUnit; c < kFullColumns; ++c)
        view_.MiddleRow[size_t(c)] = RecordCellText(r, GridCol(c), f);
    view_.Recursive = r.Recursive != 0;
    view_.TimeLabel = run_.CyclesMode ? CallText("Cycles", "Cycles") + ":" : CallText("Time", "Time") + ":";
}

void CallGraphNavigator::SetCallers(int record)
{
    view_.CurrentRecord = record;
    back_.Push(record);
    // The top of back_ is the method on show, so going back needs a second entry beneath it.
    backEnabled_ = back_.Count() >= 2;
    const MethodRecord& r = run_.Rec(record);
    const ValueFormat f = FormatOf(run_, options_);
    auto fill = [&](const std::array<CallGraphEntry, kCallGraphEntries>& entries, int n,
                    std::array<CallGraphBox, kCallGraphSlots>& boxes, bool& connector, std::string& others,
                    BoxStyle first) {
        if (n > 0)
            connector = true;
        // The list's first entry gets the highlighted style. An empty list styles slot 1, whose
        // box stays invisible.
        boxes[size_t(CallGraphSlot(n, 0))].Style = first;
        for (int i = 0; i < n; ++i) {
            const CallGraphEntry& e = entries[size_t(i)];
            if (i < kRestEntry) {
                CallGraphBox& box = boxes[size_t(CallGraphSlot(n, i))];
                // An entry without a usable record still gets a box, drawn from the kUnknownRecord
                // entry, and selecting it leads there.
                const int ref = run_.IsCallGraphRecord(e.Ref) ? e.Ref : kUnknownRecord;
                const MethodRecord& d = run_.Rec(ref);
                box.Visible = true;
                box.Unit = d.Unit;
                box.Class = d.Class;
                box.Method = d.Method;
                box.Recursive = d.Recursive != 0;
                box.RecordIndex = ref;
                box.CallsText = std::to_string(e.Calls);
                box.TimeText = FormatTime(double(e.Time), f);
            } else {
                // The rest entry has no box but a line of text: 12 calls give "+ 12 other
                // procedures with" and the time, followed by "Cycles" in cycles mode.
                others = "+ ";
                others += std::to_string(e.Calls);
                others += ' ';
                others += CallText("OtherProcs", "other procedures with");
                others += ' ';
                others += FormatTime(double(e.Time), f);
                if (run_.CyclesMode) {
                    others += ' ';
                    others += CallText("Cycles", "Cycles");
                }
            }
        }
    };
    fill(r.Callers, r.CallerCount, view_.Callers, view_.CallerConnector, view_.OtherCallers, kBoxTopCaller);
    fill(r.Callees, r.CalleeCount, view_.Callees, view_.CalleeConnector, view_.OthersCalled, kBoxTopCallee);
}

void CallGraphNavigator::Back()
{
    if (back_.Count() < 2)
        return;
    // With A, B, C in back_ and C on show, C moves to forward_. B is popped as well because Show
    // pushes it again, leaving A, B.
    forward_.Push(back_.Pop());
    nextEnabled_ = true;
    Show(back_.Pop());
}

void CallGraphNavigator::Next()
{
    const int r = forward_.Pop();
    nextEnabled_ = forward_.Count() > 0;
    if (r != -1)
        Show(r);
}

void CallGraphNavigator::ResetHistory()
{
    back_.Clear();
    forward_.Clear();
    backEnabled_ = false;
    nextEnabled_ = false;
}

CriticalPath CriticalPathOf(const LoadedRun& run, int a, int left, int top, int windowHeight, int windowWidth)
{
    CriticalPath p;
    if (a == kNoRecord || !run.IsCallGraphRecord(a))
        return p;
    const int n = run.Rec(a).CalleeCount;
    if (n == 0)
        return p;
    p.Visible = true;
    p.Boxes.push_back(a);
    int i = 1;
    int d = n;
    // The limit of 10 also ends the walk when methods call each other in a circle.
    while (d > 0 && i < 10) {
        // Relies on the callee list having its most expensive entry first; nothing is sorted here.
        a = run.Rec(a).Callees[0].Ref;
        if (!run.IsCallGraphRecord(a))
            a = kUnknownRecord;
        p.Boxes.push_back(a);
        d = run.Rec(a).CalleeCount;
        // A box without callees does not count. A, B, C with C a leaf gives three boxes but i = 2,
        // and a height of 2 * 56 + 62 = 174. A chain ending at the tenth box stops at 9, so 10
        // means that it goes on.
        if (d > 0)
            ++i;
    }
    p.LastIndex = i;
    p.Etc = i == 10;
    p.ClientHeight = i * 56 + 62;
    // From five on, the window moves up by 56 per step: with the default height of 646, i = 5 adds
    // 323 - 56 - 20 = 247 to top. Short paths with few direct callees go one window width to the
    // left instead.
    if (i >= 5) {
        top = top + windowHeight / 2 - (i * 56 - 224) - 20;
    } else {
        top = top + windowHeight / 2 - 10;
        if (i < 4 && n <= 5) {
            left -= windowWidth;
            top += 40;
        }
    }
    p.Left = left;
    p.Top = top;
    return p;
}

BoxRect CallGraphBoxRect(bool caller, int slot)
{
    // Slots alternate left and right of the centre at 352, so low slots stay near the middle.
    // Slots 0 to 6 form the row next to the method, 7 to 14 the outer row, shifted by half a step
    // of 96.
    static constexpr int kLeft[kCallGraphSlots] = {352, 256, 448, 160, 544, 64, 640, 304,
                                                   400, 208, 496, 112, 592, 16, 688};
    const bool inner = slot <= 6;
    const int top = caller ? (inner ? 136 : 48) : (inner ? 352 : 440);
    return BoxRect{kLeft[slot], top, 81, 49};
}

// The boxes do not overlap, so the first hit is the only one. On -1, caller keeps its old value.
int CallGraphBoxAt(const CallGraphView& view, int x, int y, bool& caller)
{
    for (int side = 0; side < 2; ++side) {
        const auto& boxes = side == 0 ? view.Callers : view.Callees;
        for (int s = 0; s < kCallGraphSlots; ++s) {
            if (boxes[size_t(s)].Visible && CallGraphBoxRect(side == 0, s).Contains(x, y)) {
                caller = side == 0;
                return s;
            }
        }
    }
    return -1;
}

// A step of 56 leaves 7 pixels between boxes 49 high; CriticalPathOf uses the same step for the
// window height.
BoxRect CriticalPathBoxRect(int box) { return BoxRect{16, 8 + 56 * box, 113, 49}; }

} // namespace viewer
