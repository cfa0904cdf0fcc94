// Online control: start, stop, write and clear on behalf of a thread that does not measure
// (Steuerlib's serving thread, or the online window). Each command takes the API lock, which the
// program's own ProfAppendResults, ProfResultatLoeschen, ProfActivate, ... take too, and holds
// the measuring threads outside entry and exit while it changes what they work on
// (control_halt.h): in multi-thread mode through the runtime lock, in single-thread mode through
// the request in the activation word. Measurement stays on throughout, so a write loses no call:
// a call made while it works is delayed until it is done and counted in the next run.
#include "chronolib/control_halt.h"
#include "chronolib/exports.h"
#include "chronolib/paths.h"
#include "chronolib/result_writer.h"
#include "chronolib/state.h"

#include <string>

namespace chrono {
namespace {

int32_t Write()
{
    // Waited for before the measuring threads are held, so that a viewer reading the files
    // does not hold up the program.
    platform::NamedMutex interlock;
    WaitForInterlock(interlock);
    int32_t run;
    {
        const MeasuringHalt halt;
        // The writer gives slot 0 to the thread that writes; it stays with the thread it
        // measured.
        const uint32_t slotZero = g_threadIds[0];
        for (uint32_t t = 0; t <= g_highestSlot && t < uint32_t(kSlotCount); ++t) {
            for (int k = g_slots[t].depth; k >= 1; --k)
                ExitRoutineHalted(t, g_stacks[t][k].routine);
        }
        run = AppendRunAndReset(false);
        g_threadIds[0] = slotZero;
    }
    interlock.Release();
    if (run < 0)
        return -1;
    return run == 0 ? kProfControlNothingWritten : kProfControlNothingWritten + run;
}

void Clear()
{
    const MeasuringHalt halt;
    ResetAllDepths();
    ClearCounters();
}

void Stop()
{
    const MeasuringHalt halt;
    DeactivateHeld();
}

void Start()
{
    const MeasuringHalt halt;
    ActivateHeld();
}

} // namespace
} // namespace chrono

using namespace chrono;

CHRONOLIB_API int32_t ProfControl(int32_t command)
{
    const ApiGuard api;
    if (g_initCount <= 0 || g_postMortem)
        return 0;
    switch (command) {
    case kProfControlStart: Start(); return 1;
    case kProfControlStop: Stop(); return 1;
    case kProfControlWrite: return Write();
    case kProfControlClear: Clear(); return 1;
    default: return -1;
    }
}

CHRONOLIB_API void ProfGetControlState(ProfControlState* state)
{
    // Kept for the caller until the next call (one serving thread asks).
    static std::string base;
    const ApiGuard api;
    {
        // The call counts are read with the measuring threads held, in both modes.
        const MeasuringHalt halt;
        state->active = ActivationCount() != 0;
        state->multiThread = g_multiThread;
        int32_t threads = 0;
        if (g_multiThread) {
            for (uint32_t s = 0; s <= g_highestSlot && s < uint32_t(kSlotCount); ++s)
                threads += g_threadIds[s] != 0;
        } else {
            threads = 1;
        }
        state->threads = threads;
        state->runsWritten = int32_t(g_runsWritten);
        int64_t calls = 0;
        for (const RoutineRecord& r : g_records)
            calls += r.calls;
        state->calls = calls;
    }
    base = BaseName();
    state->resultBase = base.c_str();
}
