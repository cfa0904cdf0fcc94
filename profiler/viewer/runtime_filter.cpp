#include "viewer/runtime_filter.h"

#include <algorithm>
#include <vector>

namespace viewer {

void RuntimeFilter(ViewerSession& m)
{
    if (m.Options.ExcludeBelowUs == 0 || m.Run.MethodCount < 1)
        return;
    m.Texts.Status = " Filtering out small runtime routines";
    const double threshold = m.Options.ExcludeBelowUs * m.Run.ClockMHz;
    // Procedure numbers are 16-bit: one flag each (others, from a damaged file, in a list).
    std::vector<bool> removed(65536, false);
    std::vector<int32_t> removedOther;
    bool any = false;
    for (int i = 1; i <= m.Run.MethodCount; ++i)
        if (m.Run.Rec(i).Own.Avg < threshold) {
            const int32_t p = m.Run.Rec(i).ProcNumber;
            if (p >= 0 && p < 65536)
                removed[size_t(p)] = true;
            else
                removedOther.push_back(p);
            any = true;
        }
    if (!any)
        return;
    auto isRemoved = [&](int32_t ref) {
        if (ref >= 0 && ref < 65536)
            return bool(removed[size_t(ref)]);
        return std::find(removedOther.begin(), removedOther.end(), ref) != removedOther.end();
    };
    // The rest entries (index 15) stand for several methods and are left alone.
    for (int s = 1; s <= m.Run.MethodCount; ++s) {
        MethodRecord& r = m.Run.Rec(s);
        for (int e = 0; e < std::min(r.CallerCount, 15); ++e)
            if (isRemoved(r.Callers[size_t(e)].Ref))
                r.Callers[size_t(e)].Ref = kFilteredProcedure;
        for (int e = 0; e < std::min(r.CalleeCount, 15); ++e)
            if (isRemoved(r.Callees[size_t(e)].Ref))
                r.Callees[size_t(e)].Ref = kFilteredProcedure;
    }
    m.Texts.Status = " Deleting methods filtered out";
    // Keeps the order of the remaining records, as moving each tail down one place would.
    int kept = 0;
    for (int i = 1; i <= m.Run.MethodCount; ++i) {
        if (m.Run.Rec(i).Own.Avg < threshold)
            continue;
        ++kept;
        if (kept != i)
            m.Run.Rec(kept) = std::move(m.Run.Rec(i));
    }
    // The never-called records are not loaded yet; nothing follows the measured ones.
    m.Run.MethodCount = kept;
    m.ResetDisplayOrder();
}

} // namespace viewer
