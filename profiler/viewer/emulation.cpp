#include "viewer/emulation.h"

#include <cmath>

namespace viewer {

double EmulationFactor(double otherIndex, double localIndex)
{
    if (otherIndex != 0 && localIndex != 0 && otherIndex != localIndex)
        return otherIndex / localIndex;
    return 0;
}

void ApplyEmulation(ViewerSession& m)
{
    if (m.Options.EmulatedMHz != 0)
        m.Run.ClockMHz = m.Options.EmulatedMHz;
    if (m.Options.EmulationFactor != 0) {
        m.Run.TotalRuntime = 0;
        const auto scale = [&](Runtimes& t) {
            for (double* v : {&t.Sum, &t.Avg, &t.Min, &t.Max})
                *v = std::nearbyint(*v * m.Options.EmulationFactor);
        };
        for (int i = 1; i <= m.Run.MethodCount; ++i) {
            MethodRecord& r = m.Run.Rec(i);
            scale(r.Own);
            scale(r.Child);
            m.Run.TotalRuntime += int64_t(r.Own.Sum);
        }
    }
}

} // namespace viewer
