#include "chronolib/post_mortem.h"

#include "chronolib/exports.h"
#include "chronolib/messages.h"
#include "chronolib/out_file.h"
#include "chronolib/paths.h"
#include "chronolib/state.h"

#include "formats/result_files.h"

#include <exception>
#include <string>

namespace chrono {
namespace {

std::terminate_handler g_savedTerminate = nullptr;
// A slot whose exits stopped matching its entries (a thread measured in single-thread mode, exits
// skipped by a non-local jump): its stack was given up, so the routines shown are incomplete.
bool g_stackUnknown[kSlotCount];

void TerminateWithReport()
{
    WritePostMortemReport("");
    std::abort();
}

// Finds the calling thread's slot, or claims the first free one; the caller holds g_lock, so two
// threads cannot claim the same slot. Index kSlotCount ends the search and means that the table is
// full, which is left to RegisterThread.
uint32_t PomoSlotForEntry()
{
    const uint32_t id = CurrentThread();
    uint32_t i = 0;
    while (g_threadIds[i] != id && g_threadIds[i] != 0)
        ++i;
    if (i == kSlotCount)
        i = RegisterThread(id);
    g_threadIds[i] = id;
    if (i > g_highestSlot)
        g_highestSlot = i;
    return i;
}

const char* RoutineName(uint16_t r)
{
    return (r < kRoutineCount && g_names[r] && g_names[r][0]) ? g_names[r] : "Procedure has no name";
}

// The report's text: the call stack of every slot, and the exception, which is always named.
std::string ComposeReport(const std::string& exceptionText)
{
    std::string text = "Post Mortem Review\r\n";
    const auto line = [&text](const std::string& l) { text += l + "\r\n"; };
    bool severalThreads = false;
    for (int t = 1; t < kSlotCount; ++t)
        severalThreads = severalThreads || g_threadIds[t] != 0;
    const uint32_t self = CurrentThread();
    bool anyStack = false;
    for (int t = 0; t < kSlotCount; ++t) {
        if (g_threadIds[t] == 0)
            continue;
        const int depth = g_slots[t].depth;
        const bool unknown = g_stackUnknown[t];
        if ((depth > 0 || unknown) && severalThreads) {
            std::string l = " Thread no = ";
            l += std::to_string(t);
            if (g_threadIds[t] == self)
                l += ", This is the aborting thread";
            line(l);
        }
        line("");
        if (depth <= 0 && !unknown)
            continue;
        anyStack = true;
        if (depth <= 0) {
            line(" Call stack unknown (the routines' entries and exits did not match)");
            line("");
            line(" Exception " + exceptionText);
            line("");
            continue;
        }
        line(unknown ? " Call stack (incomplete: the routines' entries and exits did not match) :" : " Call stack :");
        for (int k = 1; k <= depth; ++k) {
            const StackEntry& e = g_stacks[t][k];
            std::string l = std::string("   ") + RoutineName(e.routine);
            if (e.nesting > 1)
                l += " (Called " + std::to_string(e.nesting) + " times)";
            line(l);
        }
        line("");
        line(" Exception " + exceptionText + " in :");
        line(std::string("   ") + RoutineName(g_stacks[t][depth].routine));
        line("");
    }
    if (!anyStack) {
        line("No traced procedure active");
        line(" Exception " + exceptionText);
    }
    line("");
    return text;
}

// A routine entered again directly (on top of the stack) shares its entry, which counts the
// invocations; any other entry gets a new one. Each exit undoes exactly what its entry did, so
// indirect recursion (A calls B calls A) leaves the stack as it found it. The two thread modes
// get a copy each, as on the measuring path: single-thread mode's slot is the constant 0.
template <bool multi>
CHRONO_ALWAYS_INLINE void PomoEnterIn(uint32_t n)
{
    const MultiThreadLock lock(multi); // the thread ids, stacks and flag other threads change
    if (!g_postMortem)
        return;
    const uint32_t s = multi ? PomoSlotForEntry() : 0;
    ThreadSlot& slot = g_slots[s];
    int d = slot.depth;
    StackEntry* top = &g_stacks[s][d];
    if (d > 0 && top->routine == n && top->nesting < INT16_MAX) {
        top->nesting += 1;
    } else {
        d += 1;
        if (d > kMaxDepth)
            FatalMessageUnlocking("Stack overflow (Max. stackdepth is 16000)");
        slot.depth = int16_t(d);
        if (d > slot.deepest)
            slot.deepest = int16_t(d);
        top = &g_stacks[s][d];
        top->routine = uint16_t(n);
        top->nesting = 1;
    }
}

// Under the lock in multi-thread mode too: the slot search reads the thread ids that other
// threads' entries write.
template <bool multi>
CHRONO_ALWAYS_INLINE void PomoExitIn(uint32_t n)
{
    const MultiThreadLock lock(multi); // the thread ids, stacks and flag other threads change
    if (!g_postMortem)
        return;
    uint32_t s = 0;
    if (multi) {
        const uint32_t id = CurrentThread();
        while (g_threadIds[s] != id && g_threadIds[s] != 0)
            ++s;
        if (s == kSlotCount)
            return;
    }
    ThreadSlot& slot = g_slots[s];
    const int d = slot.depth;
    if (d == 0)
        return;
    StackEntry& top = g_stacks[s][d];
    if (top.routine != n) {
        slot.depth = 0;
        g_stackUnknown[s] = true;
        return;
    }
    top.nesting -= 1;
    if (top.nesting <= 0)
        slot.depth = int16_t(d - 1);
}

} // namespace

void InstallPostMortemHook()
{
    for (bool& unknown : g_stackUnknown)
        unknown = false;
    g_savedTerminate = std::set_terminate(TerminateWithReport);
}

void WritePostMortemReport(const std::string& exceptionText)
{
    g_activation.store(0, std::memory_order_relaxed);
    // One report, also when two threads' exceptions come at once; decided before the lock, so
    // that a failure while the lock is held cannot wait for it again from the terminate handler.
    if (g_reportWritten.exchange(true))
        return;
    std::set_terminate(g_savedTerminate);

    std::string report;
    {
        // The stacks as they are at one moment (the other threads go on).
        const MultiThreadLock lock;
        report = ComposeReport(exceptionText);
    }
    const std::string path = BaseName() + formats::kPostMortemExtension;
    OutFile out;
    if (!out.Open(path, OutFile::Mode::Append))
        return;
    out.Write(report);
    const bool written = out.Close();
    {
        const MultiThreadLock lock;
        ResetAllDepths();
    }

    std::string message = "Stopping because of EXCEPTION\n\r";
    if (!exceptionText.empty())
        message += exceptionText + "\n\r";
    // Never point to a report that is not there.
    message += written ? "See " + path : "The report could not be written to " + path;
    FatalMessage(message);
}

} // namespace chrono

using namespace chrono;

CHRONOLIB_API void PomoEnter(uint32_t routine)
{
    const uint32_t n = routine & 0xFFFFu;
    if (n >= kRoutineCount)
        return;
    if (g_multiThread)
        PomoEnterIn<true>(n);
    else
        PomoEnterIn<false>(n);
}

CHRONOLIB_API void PomoExit(uint32_t routine)
{
    const uint32_t n = routine & 0xFFFFu;
    if (n >= kRoutineCount)
        return;
    if (g_multiThread)
        PomoExitIn<true>(n);
    else
        PomoExitIn<false>(n);
}

CHRONOLIB_API void PomoExceStr(const char* text) { WritePostMortemReport(text ? text : ""); }
