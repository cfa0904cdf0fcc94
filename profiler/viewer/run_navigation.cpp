/*
 * Loads the first run of a result set and steps to others, keeping the current run number and the
 * Previous and Next states in line with what was loaded. StartViewing must come first: it resets
 * the options and the run range, against which the stepping calls then work. Those all go through
 * LoadAndReapply.
 */
#include "viewer/run_navigation.h"

#include "viewer/details_sort.h"
#include "viewer/emulation.h"
#include "viewer/result_loader.h"

namespace viewer {

namespace {

LoadCode LoadAndReapply(ViewerSession& m, int32_t run, bool goingBack, RunButtons& buttons)
{
    const DetailsSort previousSort = m.Options.SortCode;
    const LoadCode result = LoadRun(m, run, m.Run.CyclesMode, false, goingBack);
    // Leaves before CurrentRun and the buttons change, so after a failed load they still describe
    // the run before it.
    if (result < 0)
        return result;
    m.Run.CurrentRun = run;
    buttons.Previous = m.Run.FirstRun < m.Run.CurrentRun;
    buttons.Next = m.Run.CurrentRun < m.Run.LastRun;
    // Back to the starting sort code, as in StartViewing; only a column sort is then applied anew.
    m.Options.SortCode = kSortUnit;
    if (IsColumnSort(previousSort))
        SortDetails(m, previousSort);
    return result;
}

} // namespace

LoadCode StartViewing(ViewerSession& m, bool cyclesMode, double otherIndex, double localIndex, double emulatedMHz,
                      double excludeBelowUs, RunButtons& buttons)
{
    m.Options.EmulatedIndex = otherIndex;
    m.Options.EmulatedMHz = emulatedMHz;
    // A factor of 0 stands for no emulation, when neither an index nor a clock rate was given.
    m.Options.EmulationFactor = (otherIndex != 0 || emulatedMHz != 0) ? EmulationFactor(otherIndex, localIndex) : 0;
    m.Run.FirstRun = 0;
    m.Run.LastRun = 0;
    m.Run.CurrentRun = 1;
    m.Options.ExcludeBelowUs = excludeBelowUs;
    m.Options.CyclesMode = cyclesMode;
    m.Run.CyclesMode = cyclesMode;
    m.Run.CyclesSuffix = cyclesMode ? "CPU-cycles " : "";
    m.Options.SortCode = kSortUnit;
    m.Options.Reversed = false;
    buttons.Previous = false;
    int32_t run = m.Run.CurrentRun;
    const LoadCode result = LoadRun(m, run, m.Options.CyclesMode, true, false);
    m.Run.CurrentRun = run;
    buttons.Next = m.Run.CurrentRun < m.Run.LastRun;
    return result;
}

LoadCode DoPrevious(ViewerSession& m, RunButtons& buttons)
{
    return LoadAndReapply(m, m.Run.CurrentRun - 1, true, buttons);
}

LoadCode DoNext(ViewerSession& m, RunButtons& buttons)
{
    return LoadAndReapply(m, m.Run.CurrentRun + 1, false, buttons);
}

LoadCode RunNr(ViewerSession& m, int32_t typed, RunButtons& buttons)
{
    // Numbers outside the range are pulled to its ends: with runs 1 to 5, typing 0 loads run 1 and
    // typing 9 loads run 5.
    if (typed < m.Run.FirstRun) {
        typed = m.Run.FirstRun;
        m.Texts.RunEditText = std::to_string(typed);
    }
    if (typed > m.Run.LastRun)
        typed = m.Run.LastRun;
    return LoadAndReapply(m, typed, false, buttons);
}

} // namespace viewer
