#include "viewer/runtime_filter.h"

#include <algorithm>
#include <unordered_set>

namespace viewer {

void RuntimeFilter(ViewerModel& m)
{
    if (m.ExcludeBelowUs == 0 || m.MethodCount < 1)
        return;
    m.Status = " Filtering out small runtime routines";
    const double threshold = m.ExcludeBelowUs * m.ClockMHz;
    std::unordered_set<int32_t> removed;
    for (int i = 1; i <= m.MethodCount; ++i)
        if (m.Rec(i).Values[8] < threshold)
            removed.insert(m.Rec(i).ProcNumber);
    if (removed.empty())
        return;
    // The rest entries (index 15) stand for several methods and are left alone.
    for (int s = 1; s <= m.MethodCount; ++s) {
        TMessDaten& r = m.Rec(s);
        for (int e = 0; e < std::min(r.CallerCount, 15); ++e)
            if (removed.count(r.Callers[size_t(e)].Ref))
                r.Callers[size_t(e)].Ref = kFilteredProcedure;
        for (int e = 0; e < std::min(r.CalleeCount, 15); ++e)
            if (removed.count(r.Callees[size_t(e)].Ref))
                r.Callees[size_t(e)].Ref = kFilteredProcedure;
    }
    m.Status = " Deleting methods filtered out";
    // Keeps the order of the remaining records, as moving each tail down one place would.
    int kept = 0;
    for (int i = 1; i <= m.MethodCount; ++i) {
        if (m.Rec(i).Values[8] < threshold)
            continue;
        ++kept;
        if (kept != i)
            m.Rec(kept) = std::move(m.Rec(i));
    }
    // The never-called records are not loaded yet; nothing follows the measured ones.
    m.MethodCount = kept;
    m.ResetDisplayOrder();
}

} // namespace viewer
