#include "chronolib/post_mortem.h"

#include "chronolib/exports.h"
#include "chronolib/messages.h"
#include "chronolib/out_file.h"
#include "chronolib/paths.h"
#include "chronolib/state.h"

#include <exception>
#include <string>

namespace chrono {
namespace {

std::string g_exceptionText;
std::terminate_handler g_savedTerminate = nullptr;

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

} // namespace

void InstallPostMortemHook()
{
    g_exceptionText.clear();
    g_savedTerminate = std::set_terminate(TerminateWithReport);
}

void WritePostMortemReport()
{
    g_activation.store(0, std::memory_order_relaxed);
    if (g_reportWritten)
        return;
    g_reportWritten = true;
    std::set_terminate(g_savedTerminate);

    const std::string path = BaseName() + ".pmr";
    OutFile out;
    if (!out.Open(path, OutFile::Mode::Append))
        return;
    out.WriteLine("Post Mortem Review");
    bool severalThreads = false;
    for (int t = 1; t < kSlotCount; ++t)
        severalThreads = severalThreads || g_threadIds[t] != 0;
    const uint32_t self = CurrentThread();
    bool anyStack = false;
    for (int t = 0; t < kSlotCount; ++t) {
        if (g_threadIds[t] == 0)
            continue;
        const int depth = g_slots[t].depth;
        if (depth > 0 && severalThreads) {
            std::string line = " Thread no = " + std::to_string(t);
            if (g_threadIds[t] == self)
                line += ", This is the aborting thread";
            out.WriteLine(line);
        }
        out.WriteLine("");
        if (depth <= 0)
            continue;
        anyStack = true;
        out.WriteLine(" Call stack :");
        for (int k = 1; k <= depth; ++k) {
            const uint16_t r = g_stacks[t][k].routine;
            std::string line = "   ";
            line += (r < kRoutineCount && g_names[r] && g_names[r][0]) ? g_names[r]
                                                                        : "Procedure has no name";
            if (r < kRoutineCount && g_nesting[t][r] > 1)
                line += " (Called " + std::to_string(g_nesting[t][r]) + " times)";
            out.WriteLine(line);
        }
        out.WriteLine("");
        out.WriteLine(" Exception " + g_exceptionText + " in :");
        const uint16_t top = g_stacks[t][depth].routine;
        out.WriteLine(std::string("   ") +
                      ((top < kRoutineCount && g_names[top] && g_names[top][0]) ? g_names[top]
                                                                                : "Procedure has no name"));
        out.WriteLine("");
    }
    if (!anyStack)
        out.WriteLine("No traced procedure active");
    out.WriteLine("");
    out.Close();
    ResetAllDepths();

    std::string message = "Stopping because of EXCEPTION\n\r";
    if (!g_exceptionText.empty())
        message += g_exceptionText + "\n\r";
    message += "See " + path;
    FatalMessage(message);
}

} // namespace chrono

using namespace chrono;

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
    if (g_stacks[s][d].routine != n)
        d += 1;
    g_nesting[s][n] += 1;
    if (d > kMaxDepth)
        FatalMessageUnlocking("Stack overflow (Max. stackdepth is 16000)");
    slot.depth = int16_t(d);
    g_stacks[s][d].routine = uint16_t(n);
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
    g_nesting[s][n] -= 1;
    if (g_nesting[s][n] > 0)
        return;
    slot.depth = g_stacks[s][d].routine == n ? int16_t(d - 1) : 0;
}

CHRONOLIB_API void PomoExceStr(const char* text)
{
    g_exceptionText = text ? text : "";
    WritePostMortemReport();
}
