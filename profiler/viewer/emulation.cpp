/*
 * Recomputes a loaded run for another computer: the records' times and their total are scaled
 * first, then the time cells are written again from them. A second run would scale the already
 * scaled values.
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

void ApplyEmulation(ViewerModel& m)
{
    if (m.EmulatedMHz != 0)
        m.ClockMHz = m.EmulatedMHz;
    if (m.EmulationFactor != 0) {
        m.TotalRuntime = 0;
        static const int kOrder[] = {10, 8, 7, 9, 14, 12, 11, 13};
        for (int i = 1; i <= m.MethodCount; ++i) {
            MethodRecord& r = m.Rec(i);
            for (int v : kOrder) {
                r.Values[size_t(v)] = std::nearbyint(r.Values[size_t(v)] * m.EmulationFactor);
                // Summing after the rounding keeps the total equal to the sum of the records'
                // values.
                if (v == 10)
                    m.TotalRuntime += int64_t(r.Values[10]);
            }
        }
    }
    if (!m.CyclesMode || m.EmulationFactor != 0) {
        const ValueFormat f = m.Format();
        for (int i = 1; i <= m.MethodCount; ++i) {
            MethodRecord& r = m.Rec(i);
            // Cell 6 shows Values[7], and so on up to cell 13 with Values[14].
            for (int c = 6; c <= 13; ++c)
                r.Cells[size_t(c)] = FormatTime(r.Values[size_t(c + 1)], f);
        }
    }
}

} // namespace viewer
