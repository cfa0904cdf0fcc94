/*
 * Defines the process-wide tables and flags of the runtime and the operations that bring them back
 * to a known state. ResetStatistics puts the records in number order, has ClearCounters zero the
 * figures, and then clears the slots and thread ids. ClearCounters limits the memory it touches by
 * g_nestingRows and each slot's deepest entry, so code that writes nesting counters or stack
 * entries must keep these bounds current.
 */
#include "chronolib/state.h"

#include "chronolib/context_tree.h"

#include "formats/shell_sort.h"
#include "platform/clock.h"

#include <cstdlib>
#include <cstring>

namespace chrono {

RoutineRecord g_records[kRoutineCount];
CallerList g_callers[kRoutineCount];
char* g_names[kRoutineCount];
int16_t g_nesting[kSlotCount][kRoutineCount];
StackEntry g_stacks[kSlotCount][kStackEntries];
ThreadSlot g_slots[kSlotCount];
uint32_t g_threadIds[kSlotCount + 1];
uint32_t g_highestSlot;
uint32_t g_nestingRows;
uint32_t g_lastSlot;
uint32_t g_highestRoutine;

Options g_options;
bool g_multiThread;
bool g_mainThreadOnly;
bool g_minimax;
bool g_callGraph;
bool g_inherited;
bool g_postMortem;
uint16_t g_profDate;
std::atomic<uint32_t> g_activation;
std::atomic<uint32_t> g_insideMeasuring;

RelaxedStamp g_stopStamp;
Corrections g_corrections;
double g_clockMHz;

bool g_stampMismatch;
bool g_threadsDetected;
bool g_unwinding;
uint32_t g_unwindingSlot;

int32_t g_initCount;
uint32_t g_runNumber;
uint32_t g_runsWritten;
std::atomic<bool> g_reportWritten;

RuntimeLock g_lock;

#if defined(CHRONOLIB_FAKE_CLOCK)
std::atomic<int64_t> g_fakeClock{0};
int64_t g_fakeClockStep = 10;
#endif

#if !defined(__x86_64__) && !defined(__i386__)
int64_t ReadCounterPortable() { return int64_t(platform::ReadCycleCounter()); }
#endif

void ApplyRecordTemplate(RoutineRecord& r, uint32_t number)
{
    r = RoutineRecord{};
    r.number = number;
    // Any time from 0 up to just below kMinInitial is smaller than this minimum and larger than
    // the -1 of the maximum.
    r.minNet = kMinInitial;
    r.maxNet = -1;
    r.minGross = kMinInitial;
    r.maxGross = -1;
}

void ClearCounters()
{
    for (uint32_t i = 0; i < kRoutineCount; ++i) {
        RoutineRecord& r = g_records[i];
        r.calls = 0;
        r.net = 0;
        r.child = 0;
        r.gross = 0;
        r.minNet = kMinInitial;
        r.maxNet = -1;
        r.minGross = kMinInitial;
        r.maxGross = -1;
        // Numbering by position is right only for records in number order: methodId, activation
        // and the other uncleared fields stay where they are and would otherwise go to the wrong
        // routine.
        r.number = i;
    }
    if (g_contexts)
        ClearContextFigures();
    // Taken before the bound is lowered: with g_nestingRows 5 and g_highestSlot 1, five rows are
    // cleared and the bound then drops to 2.
    const uint32_t rows = NestingRowsInUse();
    std::memset(g_nesting, 0, sizeof g_nesting[0] * rows);
    g_nestingRows = g_highestSlot + 1;
    if (g_callGraph) {
        for (CallerList& list : g_callers) {
            list.recursion = 0;
            for (int32_t k = 0; k < list.count; ++k)
                list.entries[k] = CallerEntry{0, 0, kNoRoutine};
        }
    }
    // Entries above a slot's deepest one have not been written since they were last cleared.
    for (int s = 0; s < kSlotCount; ++s) {
        ThreadSlot& slot = g_slots[s];
        for (int k = 0; k <= slot.deepest; ++k) {
            // Field by field: a measuring thread of multi-thread mode may still store its start
            // stamp here after the lock (RelaxedStamp).
            StackEntry& e = g_stacks[s][k];
            e.start = 0;
            e.own = 0;
            e.snapshot = 0;
            e.self = nullptr;
            e.methodId = 0;
            e.routine = kNoRoutine;
            e.nesting = 0;
            e.routineCopy = 0;
            e.recursionMark = 0;
        }
        // Entries up to depth are still open, so the bound may not fall below it. ResetStatistics
        // sets depth to 0 only afterwards, which just leaves the bound larger than needed.
        slot.deepest = slot.depth;
    }
}

uint32_t NestingRowsInUse()
{
    // g_highestSlot can drop while higher rows still hold counts, as at the end of a calibration,
    // so the larger bound wins; the cap keeps the memset inside the table.
    const uint32_t rows = g_nestingRows > g_highestSlot + 1 ? g_nestingRows : g_highestSlot + 1;
    return rows < uint32_t(kSlotCount) ? rows : uint32_t(kSlotCount);
}

void ResetStatistics(uint32_t count)
{
    // The sort ends at count + 1, so 64001 is the largest count that stays within the table.
    if (count >= kRoutineCount)
        count = kRoutineCount - 1;
    // Must come before ClearCounters, which overwrites the numbers compared here. Records above
    // count are not sorted and have to be in place already.
    formats::ShellSort(g_records, g_records + count + 1, [](const RoutineRecord& a, const RoutineRecord& b) {
        return int32_t(a.number) > int32_t(b.number);
    });
    ClearCounters();
    for (ThreadSlot& slot : g_slots) {
        slot.slotTime = 0;
        slot.added = 0;
        slot.methodId = kNoMethodId;
        slot.depth = 0;
        slot.exitedNet = 0;
    }
    if (g_contexts)
        ClearContextTree(); // no invocation is open any more
    for (uint32_t& id : g_threadIds)
        id = 0;
    g_threadIds[0] = CurrentThread();
    // A slot left as the last one by an earlier initialisation would make the next exits take
    // the averaged time, as if another thread had run in between.
    g_lastSlot = 0;
}

void AllocateCallerLists()
{
    for (CallerList& list : g_callers) {
        // Acts as malloc for a null pointer and shrinks a grown list to one element. On failure
        // the old block stays in entries, where FreeCallerLists can still release it.
        auto* one = static_cast<CallerEntry*>(std::realloc(list.entries, sizeof(CallerEntry)));
        if (one) {
            list.entries = one;
            list.count = 1;
            one[0] = CallerEntry{0, 0, kNoRoutine};
        } else {
            list.count = 0; // grows on first use
        }
        list.recursion = 0;
    }
}

void FreeCallerLists()
{
    for (CallerList& list : g_callers) {
        std::free(list.entries);
        // A null pointer lets a later AllocateCallerLists start afresh and makes a repeated free
        // harmless.
        list.entries = nullptr;
        list.count = 0;
        list.recursion = 0;
    }
}

} // namespace chrono
