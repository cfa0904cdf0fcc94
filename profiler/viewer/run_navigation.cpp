#include "viewer/run_navigation.h"

#include "viewer/details_sort.h"
#include "viewer/emulation.h"
#include "viewer/result_loader.h"

namespace viewer {

namespace {

LoadCode LoadAndReapply(ViewerModel& m, int32_t run, bool goingBack, RunButtons& buttons)
{
    const DetailsSort previousSort = m.SortCode;
    const LoadCode result = LoadRun(m, run, m.CyclesMode, false, goingBack);
    if (result < 0)
        return result;
    m.CurrentRun = run;
    buttons.Previous = m.FirstRun < m.CurrentRun;
    buttons.Next = m.CurrentRun < m.LastRun;
    m.SortCode = kSortUnit;
    if (IsColumnSort(previousSort))
        SortDetails(m, previousSort);
    return result;
}

} // namespace

LoadCode StartViewing(ViewerModel& m, bool cyclesMode, double otherIndex, double localIndex, double emulatedMHz,
                     double excludeBelowUs, RunButtons& buttons)
{
    m.EmulatedIndex = otherIndex;
    m.EmulatedMHz = emulatedMHz;
    m.EmulationFactor = (otherIndex != 0 || emulatedMHz != 0) ? EmulationFactor(otherIndex, localIndex) : 0;
    m.FirstRun = 0;
    m.LastRun = 0;
    m.CurrentRun = 1;
    m.ExcludeBelowUs = excludeBelowUs;
    m.CyclesMode = cyclesMode;
    m.CyclesSuffix = cyclesMode ? "CPU-cycles " : "";
    m.SortCode = kSortUnit;
    m.Reversed = false;
    buttons.Previous = false;
    int32_t run = m.CurrentRun;
    const LoadCode result = LoadRun(m, run, cyclesMode, true, false);
    m.CurrentRun = run;
    buttons.Next = m.CurrentRun < m.LastRun;
    return result;
}

LoadCode DoPrevious(ViewerModel& m, RunButtons& buttons)
{
    return LoadAndReapply(m, m.CurrentRun - 1, true, buttons);
}

LoadCode DoNext(ViewerModel& m, RunButtons& buttons)
{
    return LoadAndReapply(m, m.CurrentRun + 1, false, buttons);
}

LoadCode RunNr(ViewerModel& m, int32_t typed, RunButtons& buttons)
{
    if (typed < m.FirstRun) {
        typed = m.FirstRun;
        m.RunEditText = std::to_string(typed);
    }
    if (typed > m.LastRun)
        typed = m.LastRun;
    return LoadAndReapply(m, typed, false, buttons);
}

} // namespace viewer
