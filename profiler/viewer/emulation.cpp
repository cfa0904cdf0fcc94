/*
 * Changes a loaded run in place: a non-zero MHz replaces its clock rate and a non-zero factor
 * multiplies every method's times, so applying it twice scales twice.
 */
#include "viewer/emulation.h"

#include <cmath>

namespace viewer {

double EmulationFactor(double otherIndex, double localIndex)
{
    if (otherIndex != 0 && localIndex != 0 && otherIndex != localIndex)
        return otherIndex / localIndex;
    return 0;
}

void ApplyEmulation(LoadedRun& run, const ViewOptions& options)
{
    if (options.EmulatedMHz != 0)
        run.ClockMHz = options.EmulatedMHz;
    if (options.EmulationFactor != 0) {
        // Summed again from the rounded own times, so that the total agrees with the scaled rows.
        run.TotalRuntime = 0;
        const auto scale = [&](Runtimes& t) {
            for (double* v : {&t.Sum, &t.Avg, &t.Min, &t.Max})
                *v = std::nearbyint(*v * options.EmulationFactor);
        };
        for (int i = 1; i <= run.MethodCount; ++i) {
            MethodRecord& r = run.Rec(i);
            scale(r.Own);
            scale(r.Child);
            run.TotalRuntime += int64_t(r.Own.Sum);
        }
    }
}

} // namespace viewer
