#include "viewer/emulation.h"

#include <cmath>

namespace viewer {

double EmulationFactor(double otherIndex, double localIndex)
{
    if (otherIndex != 0 && localIndex != 0 && otherIndex != localIndex)
        return otherIndex / localIndex;
    return 0;
}

void ApplyEmulation(ViewerModel& m)
{
    if (m.EmulatedMHz != 0)
        m.ClockMHz = m.EmulatedMHz;
    if (m.EmulationFactor != 0) {
        m.TotalRuntime = 0;
        const auto scale = [&](Runtimes& t) {
            for (double* v : {&t.Sum, &t.Avg, &t.Min, &t.Max})
                *v = std::nearbyint(*v * m.EmulationFactor);
        };
        for (int i = 1; i <= m.MethodCount; ++i) {
            MethodRecord& r = m.Rec(i);
            scale(r.Own);
            scale(r.Child);
            m.TotalRuntime += int64_t(r.Own.Sum);
        }
    }
}

} // namespace viewer
