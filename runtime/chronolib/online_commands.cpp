// Online control: start, stop, write and clear on behalf of a thread that does not measure
// (Steuerlib's serving thread, or the online window). The program's threads are never locked
// out for it, neither in single-thread mode (no lock there) nor in multi-thread mode (their exit
// tests activation before the lock): a command that changes what the measuring threads work on
// first switches measurement off, waits until no other thread can still be inside an entry or
// exit, does its work, and switches measurement back on. The entry and exit paths pay nothing.
#include "chronolib/exports.h"
#include "chronolib/paths.h"
#include "chronolib/state.h"
#include "chronolib/thread_watch.h"

#include <string>

namespace chrono {
namespace {

uint32_t Pause()
{
    const uint32_t saved = g_activation.exchange(0);
    WaitUntilOtherThreadsAreOutside();
    return saved;
}

void Write()
{
    const uint32_t saved = Pause();
    // The writer gives slot 0 to the thread that writes; it stays with the thread it measured.
    const uint32_t slotZero = g_threadIds[0];
    g_controlUnwinding = saved != 0;
    ProfAppendResults(false);
    g_controlUnwinding = false;
    if (g_multiThread)
        g_lock.Lock();
    g_threadIds[0] = slotZero;
    if (g_multiThread)
        g_lock.Unlock();
    g_activation.store(saved);
}

void Clear()
{
    const uint32_t saved = Pause();
    if (g_multiThread)
        g_lock.Lock();
    ResetAllDepths();
    ProfResultatLoeschen();
    if (g_multiThread)
        g_lock.Unlock();
    g_activation.store(saved);
}

void Stop()
{
    g_activation.fetch_and(~kManualActivation);
    WaitUntilOtherThreadsAreOutside();
    ProfDeActivate();
}

} // namespace
} // namespace chrono

using namespace chrono;

CHRONOLIB_API int32_t ProfControl(int32_t command)
{
    if (g_initCount <= 0 || g_postMortem)
        return 0;
    switch (command) {
    case kProfControlStart:
        ProfActivate();
        return 1;
    case kProfControlStop:
        Stop();
        return 1;
    case kProfControlWrite:
        Write();
        return 1;
    case kProfControlClear:
        Clear();
        return 1;
    default:
        return -1;
    }
}

CHRONOLIB_API void ProfGetControlState(ProfControlState* state)
{
    // Kept for the caller until the next call (one serving thread asks).
    static std::string base;
    if (g_multiThread)
        g_lock.Lock();
    state->active = g_activation.load() != 0;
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
    if (g_multiThread)
        g_lock.Unlock();
    base = BaseName();
    state->resultBase = base.c_str();
}
