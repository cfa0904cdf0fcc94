/*
 * Combines a run's clock data with the view options, putting 1 for a clock not above zero.
 */
#include "viewer/viewer_session.h"

namespace viewer {

ValueFormat FormatOf(const LoadedRun& run, const ViewOptions& options)
{
    ValueFormat f;
    f.CyclesMode = run.CyclesMode;
    f.TimeUnitMode = options.TimeUnitMode;
    f.ClockMHz = run.ClockMHz > 0 ? run.ClockMHz : 1;
    f.German = options.German;
    return f;
}

} // namespace viewer
