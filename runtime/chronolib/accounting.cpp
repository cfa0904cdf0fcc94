// Routine entry and exit: the measuring path of every instrumented call. Kept in one unit with
// the exports so that the compiler inlines everything into ProfStop, ProfEnter and ProfExit.
#include "chronolib/context_tree.h"
#include "chronolib/control_halt.h"
#include "chronolib/exports.h"
#include "chronolib/messages.h"
#include "chronolib/run_quality.h"
#include "chronolib/state.h"

#include <cstdlib>
#include <cstring>

namespace chrono {
namespace {

CHRONO_ALWAYS_INLINE bool CountsStatistics(uint32_t slot) { return !(g_mainThreadOnly && slot != 0); }

CHRONO_ALWAYS_INLINE uint32_t SlotOfThreadForEntry()
{
    const uint32_t id = CurrentThread();
    const uint32_t highest = g_highestSlot;
    for (uint32_t i = 0; i <= highest; ++i) {
        if (g_threadIds[i] == id)
            return i;
    }
    return RegisterThread(id);
}

CHRONO_ALWAYS_INLINE uint32_t SlotOfThreadForExit()
{
    const uint32_t id = CurrentThread();
    const uint32_t highest = g_highestSlot;
    for (uint32_t i = 0; i <= highest; ++i) {
        if (g_threadIds[i] == id)
            return i;
    }
    return highest;
}

// Time that one thread spends counts for nothing in the others: added to their open entries'
// snapshots (through the per-slot offset) and to their slot times.
CHRONO_ALWAYS_INLINE void AddToOtherSlots(uint32_t self, int64_t amount)
{
    const uint32_t highest = g_highestSlot;
    for (uint32_t i = 0; i <= highest; ++i) {
        ThreadSlot& other = g_slots[i];
        if (i != self && other.depth > 0) {
            other.slotTime += amount;
            other.added += amount;
        }
    }
}

// The recursion correction of an entry that is left: every exit of the slot while it was
// open took that exit's net time off the child time of an entry's routine when the entry was
// a nested invocation (nesting at entry 2 or more).
CHRONO_ALWAYS_INLINE void SettleRecursion(const ThreadSlot& slot, const StackEntry& e)
{
    if (CHRONO_UNLIKELY(e.nesting >= 2))
        g_records[e.routineCopy].child -= slot.exitedNet - e.recursionMark;
}

__attribute__((noinline)) void CallGraphUpdate(uint32_t routine, uint32_t caller, int64_t time)
{
    if (caller >= kStopRoutine || caller == routine)
        return;
    CallerList& list = g_callers[routine];
    for (int32_t i = 0; i < list.count; ++i) {
        CallerEntry& e = list.entries[i];
        if (e.caller == caller) {
            e.calls += 1;
            e.time += time;
            return;
        }
        if (e.caller == kNoRoutine) {
            e = CallerEntry{1, time, uint16_t(caller)};
            return;
        }
    }
    auto* grown = static_cast<CallerEntry*>(std::realloc(list.entries, sizeof(CallerEntry) * size_t(list.count + 1)));
    if (!grown)
        return; // out of memory: this caller stays unrecorded rather than corrupting the list
    list.entries = grown;
    grown[list.count] = CallerEntry{1, time, uint16_t(caller)};
    list.count += 1;
}

template <bool multi>
CHRONO_ALWAYS_INLINE void LeaveLocked()
{
    if (multi)
        g_lock.Unlock();
}

CHRONO_ALWAYS_INLINE int64_t Stop()
{
    const int64_t counter = ReadCounterAfterRoutine();
    if (g_multiThread)
        g_lock.Lock();
    g_stopStamp = counter - g_corrections.entryStop;
    return g_stopStamp;
}

// The two modes get separate copies of entry and exit: in single-thread mode the slot is the
// constant 0 and nothing is locked.
template <bool multi>
CHRONO_ALWAYS_INLINE void EnterIn(void* self, uint32_t argument)
{
    const MeasuringMark<!multi> mark;
    const uint32_t n = argument & 0xFFFFu;
    if (CHRONO_UNLIKELY(n >= kRoutineCount)) {
        LeaveLocked<multi>(); // not a routine number the instrumenter hands out
        return;
    }
    RoutineRecord& rec = g_records[n];
    // Online control's request is seen before anything is changed. Acquire: what a command
    // changed while it held this thread (its release of the request) is seen by what follows
    // (a plain load on x86-64).
    uint32_t activation = g_activation.load(std::memory_order_acquire);
    if (!multi && CHRONO_UNLIKELY(activation & kControlRequest))
        activation = AwaitControl();
    if (CHRONO_UNLIKELY(rec.activation)) {
        activation += 1;
        g_activation.store(activation, std::memory_order_relaxed);
    }
    rec.called = 1;
    if (CHRONO_UNLIKELY(activation == 0)) {
        LeaveLocked<multi>();
        return;
    }
    const uint32_t s = multi ? SlotOfThreadForEntry() : 0;
    ThreadSlot& slot = g_slots[s];
    StackEntry* const stack = g_stacks[s];
    const int d = slot.depth;
    int64_t delta;
    if (d == 0) {
        slot.slotTime = 0;
        stack[0].self = nullptr;
        stack[0].methodId = kBaseMethodId;
        stack[0].routine = kNoRoutine;
        delta = 0;
    } else {
        StackEntry& top = stack[d];
        if (CHRONO_UNLIKELY(top.routine == kStopRoutine)) {
            LeaveLocked<multi>();
            return;
        }
        delta = g_stopStamp - top.start;
        if (delta < 0)
            delta = 0;
        top.own += delta;
        slot.slotTime += delta;
    }
    if (multi)
        AddToOtherSlots(s, delta + g_corrections.threadEntry);
    if (n > 1 && n < kStopRoutine && (argument >> 16) != g_profDate)
        g_stampMismatch = true;
    const int16_t nesting = ++g_nesting[s][n];
    if (CHRONO_UNLIKELY(d + 1 > kMaxDepth))
        FatalMessageUnlocking("Stack overflow (Max. stackdepth is 16000)");
    StackEntry& e = stack[d + 1];
    e.routineCopy = uint16_t(n);
    e.nesting = nesting;
    slot.depth = int16_t(d + 1);
    if (CHRONO_UNLIKELY(d + 1 > slot.deepest))
        slot.deepest = int16_t(d + 1);
    e.recursionMark = slot.exitedNet;
    if (CountsStatistics(s))
        rec.calls += 1;
    if (CHRONO_UNLIKELY(g_contexts))
        ContextEnter(s, d, n, nesting > 1, CountsStatistics(s));
    e.own = 0;
    e.snapshot = slot.slotTime - slot.added;
    e.routine = uint16_t(n);
    e.methodId = rec.methodId;
    e.self = self;
    slot.methodId = rec.methodId ? rec.methodId : kNoMethodId;
    if (multi) {
        // Until the exact stamp below is stored, a command under the lock that closes this
        // entry finds the stop stamp, not the start of an earlier entry at this depth.
        e.start = g_stopStamp;
        g_lastSlot = s;
        g_lock.Unlock();
    }
    e.start = ReadCounter() + g_corrections.entryStart;
}

// fast: single-thread mode outside the result writer's unwinding, so the slot is the constant 0.
// forced: online control closes the open invocations of g_unwindingSlot while it holds the
// measuring threads (and the lock in multi-thread mode): no lock, no activation test or change.
// unwinding: ProfAppendResults closes the open invocations of g_unwindingSlot (in multi-thread
// mode with the lock held): the activation test, but no change of the activation count, which
// counts the activation routines that run: a routine closed here still runs, and its own exit
// takes it off the count (whether or not that exit still finds an invocation to close).
// One body on purpose: the compiler specialises it into every exit copy of the measuring path,
// whose cost and calibrated corrections depend on that code staying as it is.
template <bool multi, bool fast = false, bool forced = false, bool unwinding = false>
// NOLINTNEXTLINE(readability-function-size)
CHRONO_ALWAYS_INLINE void ExitIn(int64_t t, uint32_t argument)
{
    constexpr bool locks = multi && !forced && !unwinding;
    const MeasuringMark<!multi && !forced> mark;
    if (!forced) {
        // One test for both "inactive" and online control's request (acquire, as on entry).
        const uint32_t activation = g_activation.load(std::memory_order_acquire);
        if (CHRONO_UNLIKELY(activation - 1u >= kControlRequest - 1u)) {
            if (activation == 0 || multi)
                return;
            if (AwaitControl() == 0)
                return;
        }
    }
    const uint32_t n = argument & 0xFFFFu;
    if (CHRONO_UNLIKELY(n >= kRoutineCount))
        return;
    if (locks)
        g_lock.Lock();
    RoutineRecord& rec = g_records[n];
    if (CHRONO_UNLIKELY(rec.activation) && !forced && !unwinding)
        g_activation.store(g_activation.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    uint32_t s;
    if (fast)
        s = 0;
    else if (forced || g_unwinding)
        s = g_unwindingSlot;
    else
        s = multi ? SlotOfThreadForExit() : 0;
    ThreadSlot& slot = g_slots[s];
    StackEntry* const stack = g_stacks[s];
    int d = slot.depth;
    if (CHRONO_UNLIKELY(d == 0)) {
        if (!multi)
            return;
        g_threadIds[s] = 0;
        if (!forced && int32_t(g_activation.load(std::memory_order_relaxed)) <= 0)
            ResetAllDepths();
        LeaveLocked<locks>();
        return;
    }
    StackEntry& e = stack[d];
    if (CHRONO_UNLIKELY(e.routine != n)) {
        LeaveLocked<locks>();
        return;
    }
    g_stopStamp = t - g_corrections.exitStop;
    int64_t own = g_stopStamp - e.start;
    if (CHRONO_UNLIKELY(s != g_lastSlot))
        own = (rec.net + own + 1) / (rec.calls + 1);
    if (own < 0)
        own = 0;
    if (CHRONO_UNLIKELY(n == kStopRoutine))
        own = 0;
    const int64_t acc = slot.slotTime + own;
    const int64_t net = e.own + own;
    const bool deactivated = rec.deactivated != 0;
    bool inherited = false;
    if (CHRONO_UNLIKELY(g_inherited) && !deactivated && d > 1) {
        const StackEntry& p = stack[d - 1];
        inherited = p.methodId == slot.methodId && p.routine != n && p.self == e.self && p.self != nullptr;
    }
    if (!deactivated && !inherited && n != kStopRoutine) {
        slot.exitedNet += net;
        if (CHRONO_UNLIKELY(g_nesting[s][n] > 1))
            g_callers[n].recursion = 1;
    }
    g_nesting[s][n] -= 1;
    if (CHRONO_UNLIKELY(stack[d].routine != n)) {
        // Another thread used the runtime at the same moment (single-thread mode).
        AbandonStack(s);
        if (!multi) {
            g_threadsDetected = true;
            return;
        }
        if (!forced && g_activation.load(std::memory_order_relaxed) == 0)
            ResetAllDepths();
        LeaveLocked<locks>();
        return;
    }
    if (CHRONO_UNLIKELY(deactivated || inherited)) {
        stack[d - 1].own += net;
        if (deactivated)
            rec.calls = 0;
        else if (CountsStatistics(s))
            rec.calls -= 1;
        if (CHRONO_UNLIKELY(g_contexts) && CountsStatistics(s))
            OpenContext(s, d).calls -= 1; // its entry counted it there
        slot.slotTime = acc;
    } else {
        const int64_t child = acc - (e.snapshot + slot.added) - net;
        slot.slotTime = acc;
        e.own = net;
        const int64_t gross = child + net;
        if (CountsStatistics(s)) {
            rec.net += net;
            rec.child += child;
            rec.gross += gross;
            if (CHRONO_UNLIKELY(g_contexts)) {
                ContextNode& node = OpenContext(s, d);
                node.net += net;
                node.gross += gross;
            }
            if (CHRONO_UNLIKELY(g_minimax)) {
                if (net > rec.maxNet)
                    rec.maxNet = net;
                if (net < rec.minNet)
                    rec.minNet = net;
                if (gross > rec.maxGross)
                    rec.maxGross = gross;
                if (gross < rec.minGross)
                    rec.minGross = gross;
            }
            if (g_callGraph && d > 1) {
                // The usual case, a caller seen before as the first one, without a call.
                const uint32_t caller = stack[d - 1].routine;
                CallerList& list = g_callers[n];
                if (CHRONO_LIKELY(list.count > 0 && list.entries[0].caller == caller)) {
                    list.entries[0].calls += 1;
                    list.entries[0].time += gross;
                } else {
                    CallGraphUpdate(n, caller, gross);
                }
            }
        }
    }
    SettleRecursion(slot, e);
    d -= 1;
    slot.depth = int16_t(d);
    StackEntry& p = stack[d];
    if (d > 0) {
        slot.methodId = p.methodId ? p.methodId : kNoMethodId;
    } else {
        slot.methodId = kNoMethodId;
        p.routine = kNoRoutine;
    }
    if (multi) {
        AddToOtherSlots(s, g_corrections.threadExit + (s == g_lastSlot ? own : 0));
        if (d == 0 && s != 0)
            g_threadIds[s] = 0;
        if (!forced && g_activation.load(std::memory_order_relaxed) == 0)
            ResetAllDepths();
        g_lastSlot = s;
        p.start = t; // provisional, as on entry
        LeaveLocked<locks>();
    }
    p.start = ReadCounterAfterWork() + (n == kStopRoutine ? g_corrections.continueCounting : g_corrections.exitStart);
}

// The multi-thread copies live in functions of their own, so that the single-thread path
// keeps its registers to itself.
__attribute__((noinline, hot)) void EnterMulti(void* self, uint32_t argument) { EnterIn<true>(self, argument); }

__attribute__((noinline, hot)) void ExitMulti(int64_t t, uint32_t argument) { ExitIn<true>(t, argument); }

// A program's exit while the result writer unwinds (single-thread mode, so from a thread that
// should not measure): it closes an entry of the unwinding slot, as the flag says.
__attribute__((noinline)) void ExitUnwinding(int64_t t, uint32_t argument) { ExitIn<false>(t, argument); }

CHRONO_ALWAYS_INLINE void Enter(void* self, uint32_t argument)
{
    if (g_multiThread)
        EnterMulti(self, argument);
    else
        EnterIn<false>(self, argument);
}

CHRONO_ALWAYS_INLINE void Exit(uint32_t argument)
{
    const int64_t t = ReadCounterAfterRoutine();
    if (g_multiThread)
        ExitMulti(t, argument);
    else if (CHRONO_UNLIKELY(g_unwinding))
        ExitUnwinding(t, argument);
    else
        ExitIn<false, true>(t, argument);
}

} // namespace

uint32_t RegisterThread(uint32_t threadId)
{
    uint32_t i = 0;
    while (g_threadIds[i] != threadId && g_threadIds[i] != 0) {
        if (i == kSlotCount - 1)
            FatalMessageUnlocking("Too many threads (Max. is 32)");
        ++i;
    }
    g_threadIds[i] = threadId;
    NoteMeasuredThread();
    if (i > g_highestSlot)
        g_highestSlot = i;
    if (i >= g_nestingRows)
        g_nestingRows = i + 1;
    return i;
}

void ExitRoutine(uint32_t routine)
{
    const int64_t t = ReadCounterAfterRoutine();
    if (g_multiThread)
        ExitIn<true, false, false, true>(t, routine);
    else
        ExitIn<false, false, false, true>(t, routine);
}

void ExitRoutineHalted(uint32_t slot, uint32_t routine)
{
    g_unwindingSlot = slot;
    const int64_t t = ReadCounterAfterRoutine();
    if (g_multiThread)
        ExitIn<true, false, true>(t, routine);
    else
        ExitIn<false, false, true>(t, routine);
}

void AbandonStack(uint32_t s)
{
    ThreadSlot& slot = g_slots[s];
    for (int k = slot.depth; k >= 1; --k)
        SettleRecursion(slot, g_stacks[s][k]);
    slot.depth = 0;
}

void ResetAllDepths()
{
    for (uint32_t s = 0; s < kSlotCount; ++s)
        AbandonStack(s);
}

void ActivateHeld()
{
    if (ActivationCount() == 0)
        ResetAllDepths();
    g_activation.store(g_activation.load(std::memory_order_relaxed) | kManualActivation, std::memory_order_relaxed);
}

void DeactivateHeld()
{
    const uint32_t word = g_activation.load(std::memory_order_relaxed) & ~kManualActivation;
    g_activation.store(word, std::memory_order_relaxed); // keeps online control's request
    if ((word & ~kControlRequest) == 0)
        ResetAllDepths();
}

void ResetSingleRuntime(uint32_t routine)
{
    if (routine >= kRoutineCount)
        return;
    RoutineRecord& r = g_records[routine];
    r.calls = 0;
    r.net = 0;
    r.child = 0;
    if (g_contexts)
        ClearContextRoutine(routine);
    // Nested invocations still open start their recursion correction again from now.
    for (uint32_t s = 0; s < kSlotCount; ++s) {
        for (int k = g_slots[s].depth; k >= 1; --k) {
            StackEntry& e = g_stacks[s][k];
            if (e.routineCopy == routine)
                e.recursionMark = g_slots[s].exitedNet;
        }
    }
    r.minNet = kMinInitial;
    r.minGross = kMinInitial;
    r.maxNet = -1;
    r.maxGross = -1;
}

} // namespace chrono

using namespace chrono;

CHRONOLIB_API __attribute__((hot)) int64_t ProfStop(void) { return Stop(); }

CHRONOLIB_API __attribute__((hot)) void ProfEnter(void* identity, uint32_t stampAndRoutine)
{
    Enter(identity, stampAndRoutine);
}

CHRONOLIB_API __attribute__((hot)) void ProfExit(uint32_t routine) { Exit(routine); }

CHRONOLIB_API void StopCounting(void)
{
    if (ActivationCount() == 0)
        return;
    Stop();
    g_stopStamp -= g_corrections.stopCounting;
    Enter(nullptr, kStopRoutine);
}

CHRONOLIB_API void ContinueCounting(void)
{
    if (ActivationCount() == 0)
        return;
    Exit(kStopRoutine);
}

// The program's own calls that change the activation or the statistics exclude online control
// (control_halt.h).
CHRONOLIB_API void ProfActivate(void)
{
    const ApiGuard api;
    const MultiThreadLock lock;
    ActivateHeld();
}

CHRONOLIB_API void ProfDeActivate(void)
{
    const ApiGuard api;
    const MultiThreadLock lock;
    DeactivateHeld();
}

CHRONOLIB_API bool ProfIstAktiv(void) { return ActivationCount() != 0; }

// In multi-thread mode under the runtime lock: the other threads' exits add to the same sums and
// read the recursion marks a reset sets.
CHRONOLIB_API int64_t ProfGetSingleRuntime(uint32_t routine)
{
    if (routine >= kRoutineCount)
        return 0;
    const MultiThreadLock lock;
    return g_records[routine].net;
}

CHRONOLIB_API void ProfResetSingleRuntime(uint32_t routine)
{
    const ApiGuard api;
    const MultiThreadLock lock;
    ResetSingleRuntime(routine);
}

// With the measuring threads held (the runtime lock in multi-thread mode): a thread's open
// invocations are cleared between two of its entries and exits, never half way through one.
CHRONOLIB_API void ProfResultatLoeschen(void)
{
    const ApiGuard api;
    const MeasuringHalt halt;
    ClearCounters();
}
