#include "viewer/runtime_filter.h"

#include <algorithm>
#include <vector>

namespace viewer {

void RuntimeFilter(LoadedRun& run, const ViewOptions& options, StatusTexts& texts)
{
    if (options.ExcludeBelowUs == 0 || run.MethodCount < 1)
        return;
    texts.Status = " Filtering out small runtime routines";
    const double threshold = options.ExcludeBelowUs * run.ClockMHz;
    // Procedure numbers are 16-bit: one flag each (others, from a damaged file, in a list).
    std::vector<bool> removed(65536, false);
    std::vector<int32_t> removedOther;
    bool any = false;
    for (int i = 1; i <= run.MethodCount; ++i)
        if (run.Rec(i).Own.Avg < threshold) {
            const int32_t p = run.Rec(i).ProcNumber;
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
    // The rest entries stand for several methods and are left alone.
    for (int s = 1; s <= run.MethodCount; ++s) {
        MethodRecord& r = run.Rec(s);
        for (int e = 0; e < std::min(r.CallerCount, kRestEntry); ++e)
            if (isRemoved(r.Callers[size_t(e)].Ref))
                r.Callers[size_t(e)].Ref = kFilteredRecord;
        for (int e = 0; e < std::min(r.CalleeCount, kRestEntry); ++e)
            if (isRemoved(r.Callees[size_t(e)].Ref))
                r.Callees[size_t(e)].Ref = kFilteredRecord;
    }
    texts.Status = " Deleting methods filtered out";
    // Keeps the order of the remaining records, as moving each tail down one place would.
    int kept = 0;
    for (int i = 1; i <= run.MethodCount; ++i) {
        if (run.Rec(i).Own.Avg < threshold)
            continue;
        ++kept;
        if (kept != i)
            run.Rec(kept) = std::move(run.Rec(i));
    }
    // The never-called records are not loaded yet; nothing follows the measured ones.
    run.MethodCount = kept;
}

} // namespace viewer
