// Online control and the measured program exclude each other without a lock on the measuring
// path.
//
// The program's own calls that change the statistics or the activation (ProfAppendResults,
// ProfResultatLoeschen, ProfActivate, ...) and every online command take the API lock, so that
// they never overlap, whichever thread they come from.
//
// An online command must also keep the measuring threads out of the tables while it works,
// without losing their calls. In multi-thread mode it holds the runtime lock, as the writer
// always has. In single-thread mode there is no lock on entry and exit; instead:
//   - entry and exit mark themselves with g_insideMeasuring (two plain stores per call);
//   - the command sets kControlRequest in the activation word, makes every thread of the
//     process pass a full memory barrier (membarrier), and waits until the mark is clear.
//     An entry or exit that began before the barrier has finished then; every later one sees
//     the request in the activation word it reads anyway, before it changes anything;
//   - such an entry or exit clears its mark and waits (AwaitControl) until the command has
//     taken the request back, then goes on with its call: the call is delayed, never dropped,
//     and the time it waited counts for no routine (the stamps that bracket it are taken
//     before and after the wait, and the command has closed the stack in between).
//   - entry and exit read the activation word with acquire, the command takes the request back
//     with a release: what the command changed is seen by every later call (on x86-64 an
//     acquire load is the plain load it was).
// So a write loses no call: each one is counted in the run before the write or in the next.
#pragma once

#include <cstdint>

namespace chrono {

void LockApi();
void UnlockApi();

class ApiGuard {
public:
    ApiGuard() { LockApi(); }
    ~ApiGuard() { UnlockApi(); }
    ApiGuard(const ApiGuard&) = delete;
    ApiGuard& operator=(const ApiGuard&) = delete;
};

// Holds the measuring threads outside entry and exit for its lifetime. Taken with the API lock
// held, by a thread that is not inside an entry or exit itself.
class MeasuringHalt {
public:
    MeasuringHalt();
    ~MeasuringHalt();
    MeasuringHalt(const MeasuringHalt&) = delete;
    MeasuringHalt& operator=(const MeasuringHalt&) = delete;
};

// The measuring thread's side: called from entry or exit (single-thread mode) when it finds
// kControlRequest set; returns the activation word once the command is done.
uint32_t AwaitControl();

} // namespace chrono
