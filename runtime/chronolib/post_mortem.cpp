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

std::string g_exceptionText;
std::terminate_handler g_savedTerminate = nullptr;
// A slot whose exits stopped matching its entries (a thread measured in single-thread mode, exits
// skipped by a non-local jump): its stack was given up, so the routines shown are incomplete.
bool g_stackUnknown[kSlotCount];

void TerminateWithReport()
{
    WritePostMortemReport();
    std::abort();
}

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
std::string ComposeReport()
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
            std::string l = " Thread no = " + std::to_string(t);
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
            line(" Exception " + g_exceptionText);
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
        line(" Exception " + g_exceptionText + " in :");
        line(std::string("   ") + RoutineName(g_stacks[t][depth].routine));
        line("");
    }
    if (!anyStack) {
        line("No traced procedure active");
        line(" Exception " + g_exceptionText);
    }
    line("");
    return text;
}

} // namespace

void InstallPostMortemHook()
{
    g_exceptionText.clear();
    for (bool& unknown : g_stackUnknown)
        unknown = false;
    g_savedTerminate = std::set_terminate(TerminateWithReport);
}

void WritePostMortemReport()
{
    g_activation.store(0, std::memory_order_relaxed);
    if (g_reportWritten)
        return;
    g_reportWritten = true;
    std::set_terminate(g_savedTerminate);

    const std::string path = BaseName() + formats::kPostMortemExtension;
    OutFile out;
    if (!out.Open(path, OutFile::Mode::Append))
        return;
    out.Write(ComposeReport());
    const bool written = out.Close();
    ResetAllDepths();

    std::string message = "Stopping because of EXCEPTION\n\r";
    if (!g_exceptionText.empty())
        message += g_exceptionText + "\n\r";
    // Never point to a report that is not there.
    message += written ? "See " + path : "The report could not be written to " + path;
    FatalMessage(message);
}

} // namespace chrono

using namespace chrono;

// A routine entered again directly (on top of the stack) shares its entry, which counts the
// invocations; any other entry gets a new one. Each exit undoes exactly what its entry did, so
// indirect recursion (A calls B calls A) leaves the stack as it found it.
CHRONOLIB_API void PomoEnter(uint32_t routine)
{
    if (!g_postMortem)
        return;
    const uint32_t n = routine & 0xFFFFu;
    if (n >= kRoutineCount)
        return;
    const bool multi = g_multiThread;
    uint32_t s = 0;
    if (multi) {
        g_lock.Lock();
        s = PomoSlotForEntry();
    }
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
    if (multi)
        g_lock.Unlock();
}

CHRONOLIB_API void PomoExit(uint32_t routine)
{
    if (!g_postMortem)
        return;
    const uint32_t n = routine & 0xFFFFu;
    if (n >= kRoutineCount)
        return;
    uint32_t s = 0;
    if (g_multiThread) {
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

CHRONOLIB_API void PomoExceStr(const char* text)
{
    g_exceptionText = text ? text : "";
    WritePostMortemReport();
}
