// Corrections, the calibration window and the stamps the calibrating caller reads.
#include "chronolib/clock_rate.h"
#include "chronolib/exports.h"
#include "chronolib/state.h"

#include <cmath>

using namespace chrono;

namespace {
// Holds the mode from ProfOpenCalcQPCTime to ProfCloseCalcQPCTime. There is room for one value, so
// the pairs must not be nested.
bool g_savedMultiThread = false;
}

CHRONOLIB_API int64_t GetMHZ(void) { return int64_t(std::llround(g_clockMHz)); }

CHRONOLIB_API void ProfSetStartKorrEnter(int32_t value) { g_corrections.entryStart = value; }
CHRONOLIB_API void ProfSetStopKorrEnter(int32_t value) { g_corrections.entryStop = value; }
CHRONOLIB_API void ProfSetStartKorrExit(int32_t value) { g_corrections.exitStart = value; }
CHRONOLIB_API void ProfSetStopKorrExit(int32_t value) { g_corrections.exitStop = value; }

CHRONOLIB_API void ProfSetKorrSpread(int32_t cyclesPerCall)
{
    // Negative values become 0, which stands for no known uncertainty.
    g_corrections.spreadPerCall = cyclesPerCall > 0 ? cyclesPerCall : 0;
}

CHRONOLIB_API void ProfSetThreadKorr(int32_t entryValue, int32_t exitValue)
{
    g_corrections.threadEntry = entryValue;
    g_corrections.threadExit = exitValue;
}

CHRONOLIB_API void ProfSetStopContinueTime(int32_t stopValue, int32_t continueValue)
{
    g_corrections.stopCounting = stopValue;
    g_corrections.continueCounting = continueValue;
}

CHRONOLIB_API int64_t ProfGetStopAct(void) { return g_stopStamp; }

CHRONOLIB_API int64_t ProfGetEntryTime(int32_t depth)
{
    // Valid depths are 0 to kStackEntries - 1. Only slot 0 is read, the slot that
    // ProfOpenCalcQPCTime gives to the calibrating thread.
    if (depth < 0 || depth >= kStackEntries)
        return 0;
    return g_stacks[0][depth].start;
}

CHRONOLIB_API void ProfOpenCalcQPCTime(void)
{
    // With these four at 0 the calibrating calls show the uncorrected cost. ProfCloseCalcQPCTime
    // does not bring the old values back, so the caller sets the new ones with the ProfSet
    // functions.
    g_corrections.entryStop = 0;
    g_corrections.entryStart = 0;
    g_corrections.exitStop = 0;
    g_corrections.exitStart = 0;
    g_savedMultiThread = g_multiThread;
    // Slot 1 is a pseudo thread with an open entry, so that calibrating calls take the
    // multi-thread path through the other slots.
    g_threadIds[0] = CurrentThread();
    g_threadIds[1] = 1;
    g_slots[1].depth = 1;
    // depth was set by hand, so deepest has to follow: it may not lie below depth, and
    // ClearCounters clears only up to it.
    if (g_slots[1].deepest < 1)
        g_slots[1].deepest = 1;
    g_highestSlot = 1;
    g_activation.store(1, std::memory_order_relaxed);
    g_clockMHz = MeasureClockRate();
    g_slots[0].depth = 0;
}

CHRONOLIB_API void ProfCloseCalcQPCTime(void)
{
    g_slots[0].depth = 0;
    g_threadIds[0] = CurrentThread();
    // Removes the pseudo thread: its id, its open entry and, with g_highestSlot, its place among
    // the slots in use.
    g_threadIds[1] = 0;
    g_slots[1].depth = 0;
    g_highestSlot = 0;
    // Measurement is off afterwards, even if it was active before the calibration.
    g_activation.store(0, std::memory_order_relaxed);
    g_slots[0].depth = 0;
    g_multiThread = g_savedMultiThread;
    // A mismatch noted while calibrating must not show up in the result header of the real run.
    g_stampMismatch = false;
}
