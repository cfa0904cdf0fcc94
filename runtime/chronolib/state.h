// The runtime's process-wide state: routine table, thread slots and stacks, corrections,
// options. Everything is a fixed-size static table, allocated once with the library, so the
// measuring path never allocates except when a caller list grows.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#define CHRONO_ALWAYS_INLINE inline __attribute__((always_inline))
#define CHRONO_LIKELY(x) __builtin_expect(!!(x), 1)
#define CHRONO_UNLIKELY(x) __builtin_expect(!!(x), 0)

// The calling thread's id and the runtime lock, each platform's own.
#if defined(_WIN32)
#include "chronolib/thread_platform_windows.h"
#else
#include "chronolib/thread_platform_linux.h"
#endif

namespace chrono {

constexpr uint32_t kRoutineCount = 64002; // numbers 0..64001
constexpr uint16_t kStopRoutine = 64001;  // the stop-counting pseudo-routine
constexpr uint16_t kNoRoutine = 65535;
constexpr uint16_t kBaseMethodId = 65534;
constexpr uint16_t kNoMethodId = 65535;
constexpr int kSlotCount = 32;
constexpr int kStackEntries = 16002;
constexpr int kMaxDepth = 15999;
constexpr uint32_t kManualActivation = 1u << 30;
// Set in the activation word while online control holds a single-thread program's measuring
// thread (see control_halt.h); never set in multi-thread mode, where the runtime lock does it.
constexpr uint32_t kControlRequest = 1u << 31;
constexpr int64_t kMinInitial = 2000000000000000000LL;
constexpr int kMaxActivationRoutines = 16;

struct RoutineRecord {
    uint32_t number;
    int64_t calls;
    int64_t net;
    int64_t child;
    int64_t gross;
    int64_t minNet;
    int64_t maxNet;
    int64_t minGross;
    int64_t maxGross;
    uint16_t methodId;
    uint8_t activation;
    uint8_t called;
    uint8_t deactivated;
    uint8_t sortKey;
};

// A counter stamp that its thread may store while another thread reads or clears it: the
// multi-thread mode stores an entry's or a resumed caller's start after the runtime lock is
// released (so that the lock counts for no routine) while online control and the writer read
// it under the lock, and single-thread mode's ProfStop stores the stop stamp outside the mark
// that online control waits for. Relaxed atomic accesses: plain moves on x86-64 and arm64.
struct RelaxedStamp {
    int64_t value;
    CHRONO_ALWAYS_INLINE operator int64_t() const { return __atomic_load_n(&value, __ATOMIC_RELAXED); }
    CHRONO_ALWAYS_INLINE RelaxedStamp& operator=(int64_t v)
    {
        __atomic_store_n(&value, v, __ATOMIC_RELAXED);
        return *this;
    }
    CHRONO_ALWAYS_INLINE RelaxedStamp& operator-=(int64_t v) { return *this = int64_t(*this) - v; }
};

struct StackEntry {
    RelaxedStamp start;
    int64_t own;
    // Slot time at entry minus the slot's accumulated cross-thread additions at that moment;
    // adding the slot's current additions gives the snapshot including every later addition.
    int64_t snapshot;
    void* self;
    uint16_t methodId;
    uint16_t routine;
    int16_t nesting;
    uint16_t routineCopy;
    // The slot's exited net sum when this entry was made. What the sum grows by while the entry
    // is open is what the recursion correction takes off the routine's child time, at once when
    // the entry is left (or abandoned) instead of on every exit.
    int64_t recursionMark;
};

struct ThreadSlot {
    int64_t slotTime;
    // Sum of the amounts other threads added to this slot's open entries (kept once per slot
    // instead of being added to every open entry).
    int64_t added;
    int16_t depth;
    uint16_t methodId;
    // The deepest stack entry written since the entries were last cleared (never below depth):
    // clearing stops there, so that a reset touches only the stack a program used, not the
    // 24 MB of all 32 stacks (every page of which the first reset would otherwise fault in).
    int16_t deepest;
    // Sum of the net times of the slot's exits that take part in the recursion correction.
    int64_t exitedNet;
};

struct CallerEntry {
    int64_t calls;
    int64_t time;
    uint16_t caller; // kNoRoutine = free element
};

struct CallerList {
    CallerEntry* entries;
    int32_t count;
    uint8_t recursion;
};

// Options from profile.ini (after the call-graph rule).
struct Options {
    int inherited = 0;
    int autostart = 1;
    int profDate = 0;
    int pmr = 0;
    int callGraph = 1;
    int backup = 0;
    int threads = 1;
    int mainThreadOnly = 0;
    int minimax = 0;
    int deactivate = 0;
    int callingContexts = 0;
};

// --- tables -------------------------------------------------------------------------------
extern RoutineRecord g_records[kRoutineCount];
extern CallerList g_callers[kRoutineCount];
extern char* g_names[kRoutineCount];
extern int16_t g_nesting[kSlotCount][kRoutineCount];
extern StackEntry g_stacks[kSlotCount][kStackEntries];
extern ThreadSlot g_slots[kSlotCount];
extern uint32_t g_threadIds[kSlotCount + 1]; // the 33rd stays 0 and ends searches
extern uint32_t g_highestSlot;
// Slots whose nesting counters may be non-zero: 0 .. g_nestingRows - 1 (with g_highestSlot).
extern uint32_t g_nestingRows;
extern uint32_t g_lastSlot;
extern uint32_t g_highestRoutine; // highest registered routine number

// --- mode flags read on the measuring path -----------------------------------------------
extern Options g_options;
extern bool g_multiThread;
extern bool g_mainThreadOnly;
extern bool g_minimax;
extern bool g_callGraph;
extern bool g_inherited;
extern bool g_postMortem;
extern uint16_t g_profDate;
extern std::atomic<uint32_t> g_activation;
// 1 while the single-thread mode's measuring thread is inside an entry or exit (control_halt.h).
extern std::atomic<uint32_t> g_insideMeasuring;

// --- time base ------------------------------------------------------------------------------
extern RelaxedStamp g_stopStamp;
// What the runtime's own work costs around each measured call, in cycles, taken off the times
// it measures. The first eight are read on the measuring path and fill one cache line.
struct alignas(64) Corrections {
    int64_t entryStop = 0;        // off the stop stamp of an entry (the caller's segment end)
    int64_t entryStart = 0;       // onto the start stamp of an entry (the callee's first segment)
    int64_t exitStop = 0;         // off the stop stamp of an exit (the callee's last segment end)
    int64_t exitStart = 0;        // onto the start stamp of an exit (the caller's next segment)
    int64_t threadEntry = 0;      // the runtime's time in an entry, for the other threads
    int64_t threadExit = 0;       // the same in an exit
    int64_t stopCounting = 0;     // off the stop stamp of StopCounting
    int64_t continueCounting = 0; // onto the start stamp of ContinueCounting
    // What the calibration says the per-call sum of the four entry and exit corrections is
    // worth: the uncertainty of one call's corrected time, cycles (0 when the caller gave none).
    int64_t spreadPerCall = 0;
    // The sum the calibration ended with, cycles per call (what every measured call loses).
    int64_t PerCall() const { return entryStop + entryStart + exitStop + exitStart; }
};
extern Corrections g_corrections;
extern double g_clockMHz;

// --- flags for the result header -------------------------------------------------------------
extern bool g_stampMismatch;
extern bool g_threadsDetected;
extern bool g_unwinding;
extern uint32_t g_unwindingSlot;

// --- lifecycle ---------------------------------------------------------------------------------
extern int32_t g_initCount;
extern uint32_t g_runNumber;
extern uint32_t g_runsWritten; // runs whose header reached the .tx2 file
extern std::atomic<bool> g_reportWritten;

// --- the cycle counter and the thread id ------------------------------------------------------
#if defined(CHRONOLIB_FAKE_CLOCK)
// Tests: every read advances the counter by a fixed step, so that times are exact.
extern std::atomic<int64_t> g_fakeClock;
extern int64_t g_fakeClockStep;
CHRONO_ALWAYS_INLINE int64_t ReadCounter() { return g_fakeClock.fetch_add(g_fakeClockStep) + g_fakeClockStep; }
CHRONO_ALWAYS_INLINE int64_t ReadCounterAfterWork() { return ReadCounter(); }
CHRONO_ALWAYS_INLINE int64_t ReadCounterAfterRoutine() { return ReadCounter(); }
#else
// The first read of an entry or exit: the routine's own instructions before the call may still
// be executing (a long chain of dependent operations); LFENCE lets them finish first, so that
// their time is not cut off the measured segment.
CHRONO_ALWAYS_INLINE int64_t ReadCounterAfterRoutine()
{
#if defined(__x86_64__) || defined(__i386__)
    uint32_t lo, hi;
    __asm__ __volatile__("lfence\n\trdtsc" : "=a"(lo), "=d"(hi)::"memory");
    return int64_t((uint64_t(hi) << 32) | lo);
#else
    extern int64_t ReadCounterPortable();
    return ReadCounterPortable();
#endif
}

// The last read of an entry or exit starts the caller's or the callee's segment. Unordered: the
// runtime's own work that may still be finishing behind it is the same on every call, so the
// start correction carries it, and an ordering read (RDTSCP) cost more than a third of a
// measured call.
CHRONO_ALWAYS_INLINE int64_t ReadCounterAfterWork()
{
#if defined(__x86_64__) || defined(__i386__)
    uint32_t lo, hi;
    __asm__ __volatile__("rdtsc" : "=a"(lo), "=d"(hi)::"memory");
    return int64_t((uint64_t(hi) << 32) | lo);
#else
    extern int64_t ReadCounterPortable();
    return ReadCounterPortable();
#endif
}

CHRONO_ALWAYS_INLINE int64_t ReadCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    uint32_t lo, hi;
    __asm__ __volatile__("rdtsc" : "=a"(lo), "=d"(hi));
    return int64_t((uint64_t(hi) << 32) | lo);
#else
    extern int64_t ReadCounterPortable();
    return ReadCounterPortable();
#endif
}
#endif

// The activation word without online control's request bit: measurement is active while not 0.
CHRONO_ALWAYS_INLINE uint32_t ActivationCount()
{
    return g_activation.load(std::memory_order_relaxed) & ~kControlRequest;
}

// Marks the single-thread mode's entry and exit for online control (control_halt.h): plain
// stores, ordered against the other threads by the command's process-wide barrier.
template <bool marks>
class MeasuringMark {
public:
    CHRONO_ALWAYS_INLINE MeasuringMark()
    {
        if (marks) {
            g_insideMeasuring.store(1, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
    }
    CHRONO_ALWAYS_INLINE ~MeasuringMark()
    {
        if (marks)
            g_insideMeasuring.store(0, std::memory_order_release);
    }
    MeasuringMark(const MeasuringMark&) = delete;
    MeasuringMark& operator=(const MeasuringMark&) = delete;
};

extern RuntimeLock g_lock;

// The runtime lock for the length of a scope in multi-thread mode; none in single-thread mode,
// where the program calls the runtime from one thread at a time. Not for the measuring path,
// whose entry and exit copies lock by their template argument.
class MultiThreadLock {
public:
    CHRONO_ALWAYS_INLINE explicit MultiThreadLock(bool multi = g_multiThread) : multi_(multi)
    {
        if (multi_)
            g_lock.Lock();
    }
    CHRONO_ALWAYS_INLINE ~MultiThreadLock()
    {
        if (multi_)
            g_lock.Unlock();
    }
    MultiThreadLock(const MultiThreadLock&) = delete;
    MultiThreadLock& operator=(const MultiThreadLock&) = delete;

private:
    const bool multi_;
};

// --- shared operations ---------------------------------------------------------------------------
// The statistics reset of initialisation and of each appended run (sorts the records back first).
void ResetStatistics(uint32_t count);
// Clears sums, minima/maxima, nesting counters, caller lists and stacks (no sorting, no slots).
void ClearCounters();
// The number of slot rows of the nesting counters that may hold non-zero counts.
uint32_t NestingRowsInUse();
// Every slot's depth := 0 (abandons open invocations).
void ResetAllDepths();
// Abandons the open entries of one slot: their recursion correction is applied as far as it
// has grown, then the depth becomes 0.
void AbandonStack(uint32_t slot);
// ProfActivate and ProfDeActivate for a caller that holds the API lock and keeps the measuring
// threads out (the runtime lock in multi-thread mode).
void ActivateHeld();
void DeactivateHeld();
// ProfResetSingleRuntime without the API lock.
void ResetSingleRuntime(uint32_t routine);
// Registers the calling thread in a slot (lock held in multi-thread mode); ends the process
// with the thread message when all 32 slots are taken.
uint32_t RegisterThread(uint32_t threadId);
// The exit operation for the unwinding of the result writer, with g_unwinding set; in
// multi-thread mode the caller holds the lock. Leaves the activation count to the routine's
// own exit.
void ExitRoutine(uint32_t routine);
// The exit operation for closing the open invocations of a slot while online control holds the
// measuring threads: takes no lock and leaves the activation word alone.
void ExitRoutineHalted(uint32_t slot, uint32_t routine);
// Frees the caller lists and gives every routine a one-element list again (callGraph on).
void FreeCallerLists();
void AllocateCallerLists();
void ApplyRecordTemplate(RoutineRecord& r, uint32_t number);

} // namespace chrono
