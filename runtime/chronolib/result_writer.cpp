// ProfAppendResults: closes open invocations, appends one run to the result files beside the
// executable, resets the statistics and makes the backup copies.
#include "chronolib/result_writer.h"

#include "chronolib/context_tree.h"
#include "chronolib/context_writer.h"
#include "chronolib/control_halt.h"
#include "chronolib/exports.h"
#include "chronolib/messages.h"
#include "chronolib/out_file.h"
#include "chronolib/paths.h"
#include "chronolib/run_quality.h"
#include "chronolib/state.h"

#include "formats/result_files.h"
#include "formats/result_line.h"
#include "formats/run_header.h"
#include "formats/shell_sort.h"

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/message_sink.h"
#include "platform/named_mutex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace chrono {
namespace {

std::string g_comment;

using GraphEntry = formats::CallGroup;

// One more than the 15 groups a line shows: a table that reaches 16 entries is folded back to 15
// at once.
constexpr int kGraphGroups = 16;

// What one routine called. In rest, calls counts the callees folded away, not their invocations,
// and time is the sum of their times.
struct CalleeTable {
    std::vector<GraphEntry> entries;
    GraphEntry rest{0, 0, 0};
};

void SortByTimeDescending(GraphEntry* items, int64_t count)
{
    formats::ShellSort(items, items + count, [](const GraphEntry& a, const GraphEntry& b) { return a.time < b.time; });
}

int32_t UsedCallerElements(const CallerList& list)
{
    int32_t c = 0;
    while (c < list.count && list.entries[c].caller != kNoRoutine)
        ++c;
    return c;
}

// Turns the caller lists round: an entry for caller 3 with 20 calls in g_callers[7] becomes callee
// 7 with 20 calls in tables[3]. The tables are indexed by routine number, so the later sorting of
// g_records does not disturb them.
std::vector<CalleeTable> BuildCalleeTables()
{
    std::vector<CalleeTable> tables(kRoutineCount);
    for (uint32_t k = 0; k <= g_highestRoutine; ++k) {
        const CallerList& list = g_callers[k];
        const int32_t used = UsedCallerElements(list);
        for (int32_t i = 0; i < used; ++i) {
            const CallerEntry& e = list.entries[i];
            CalleeTable& table = tables[e.caller];
            table.entries.push_back(GraphEntry{k, e.calls, e.time});
            // Dropping the shortest of 16 each time leaves the 15 longest at the end, whatever the
            // order of arrival. A routine with 18 callees folds three times, so rest.calls ends as
            // 3.
            if (table.entries.size() == size_t(kGraphGroups)) {
                SortByTimeDescending(table.entries.data(), kGraphGroups);
                table.rest.calls += 1;
                table.rest.time += table.entries.back().time;
                table.entries.pop_back();
            }
        }
    }
    for (CalleeTable& table : tables) {
        if (table.entries.size() > 1)
            SortByTimeDescending(table.entries.data(), int64_t(table.entries.size()));
        // Added after the sort, so that the rest stays last even when its sum exceeds the entries
        // before it. Folded callees that took no time leave no rest entry.
        if (table.rest.time > 0)
            table.entries.push_back(table.rest);
    }
    return tables;
}

// The callers for a result line: sorted by time, beyond 15 folded into a rest entry.
std::vector<GraphEntry> CallerGroups(const CallerList& list)
{
    const int32_t used = UsedCallerElements(list);
    std::vector<GraphEntry> groups;
    groups.reserve(size_t(used));
    for (int32_t i = 0; i < used; ++i)
        groups.push_back(GraphEntry{list.entries[i].caller, list.entries[i].calls, list.entries[i].time});
    if (groups.size() > 1)
        SortByTimeDescending(groups.data(), int64_t(groups.size()));
    if (groups.size() > size_t(formats::kCallGroupsShown)) {
        // With 20 callers the rest entry gets calls 5, the number of callers folded, and the sum
        // of their times, taken before resize discards them.
        GraphEntry rest{0, int64_t(groups.size()) - formats::kCallGroupsShown, 0};
        for (size_t i = formats::kCallGroupsShown; i < groups.size(); ++i)
            rest.time += groups[i].time;
        groups.resize(formats::kCallGroupsShown);
        groups.push_back(rest);
    }
    return groups;
}

// Needs r.calls above zero, since the averages divide by it. The name, callers and callees are
// found by r.number, not by the record's position, because g_records is sorted by now.
std::string ResultLine(const RoutineRecord& r, double total, const std::vector<CalleeTable>& callees)
{
    const uint32_t n = r.number;
    std::vector<GraphEntry> callers;
    if (g_callGraph)
        callers = CallerGroups(g_callers[n]);
    const formats::NameParts parts = formats::SplitRoutineName(g_names[n]);
    const double net = double(r.net);
    const double child = double(r.child);
    const double calls = double(r.calls);
    // A total of zero gives 0 % instead of a division by zero.
    auto percent = [&](double v) { return total > 0 ? v * 100.0 / total : 0.0; };

    formats::ResultLine line;
    line.run = g_runNumber;
    line.unit = parts.unit;
    line.className = parts.className;
    line.method = parts.method;
    line.percent = percent(net);
    line.calls = r.calls;
    line.own.avg = net / calls;
    line.own.sum = net;
    line.total.avg = double(r.gross) / calls;
    line.total.sum = net + child;
    if (g_minimax) {
        if (r.maxNet == -1) {
            line.own.min = line.total.min = net;
            line.own.max = line.total.max = child;
        } else {
            line.own.min = double(r.minNet);
            line.own.max = double(r.maxNet);
            line.total.min = double(r.minGross);
            line.total.max = double(r.maxGross);
        }
    }
    line.totalPercent = percent(net + child);
    line.recursive = g_callGraph && g_callers[n].recursion;
    line.procedure = n;
    line.callers = callers;
    if (g_callGraph)
        line.callees = callees[n].entries;
    std::string text;
    text.reserve(256);
    formats::AppendResultLine(text, line);
    return text;
}

// Must run while g_records[n] is still the record of routine n, that is before WriteRun sorts the
// table. It opens its file with Create, where the run files are opened to append.
bool WriteNeverCalled(const std::string& path)
{
    OutFile nev;
    if (!nev.Open(path, OutFile::Mode::Create)) {
        ShowRuntimeMessage("ERROR writing to result file [" + path + "]: " + nev.Problem());
        return false;
    }
    for (uint32_t n = 0; n <= g_highestRoutine; ++n) {
        if (g_names[n] && g_names[n][0] && !g_records[n].called) {
            nev.WriteLine(formats::NeverCalledLine(formats::SplitRoutineName(g_names[n])));
        }
    }
    if (!nev.Close()) {
        ShowRuntimeMessage("ERROR writing to result file [" + path + "]: " + nev.Problem());
        return false;
    }
    return true;
}

// Gives called routines without a name a made-up one, such as method-name.undefined-12 for number
// 12, because WriteRun leaves nameless records out of the result file. If malloc fails, the name
// stays null and the record is left out after all.
void NameUnnamedRoutines()
{
    for (uint32_t n = 0; n < 64000; ++n) {
        if (g_records[n].calls != 0 && !(g_names[n] && g_names[n][0])) {
            const std::string name = "method-name.undefined-" + std::to_string(n);
            std::free(g_names[n]);
            g_names[n] = static_cast<char*>(std::malloc(name.size() + 1));
            if (g_names[n])
                std::memcpy(g_names[n], name.c_str(), name.size() + 1);
            if (n > g_highestRoutine)
                g_highestRoutine = n;
        }
    }
}

// Expects the records with calls in the first count places. It picks routines with at least 10
// calls, no child time and a mean net time below g_clockMHz, the ticks of one microsecond: at 3000
// MHz, 10 calls with net 20000 average 2000 and qualify.
void DeactivateShortRoutines(uint32_t count)
{
    OutFile swo;
    bool opened = false;
    const std::string path = BaseName() + formats::kDeactivationExtension;
    for (uint32_t i = 0; i < count; ++i) {
        RoutineRecord& r = g_records[i];
        if (r.calls < 10 || r.child != 0 || r.deactivated)
            continue;
        if (double(std::llabs(r.net)) / double(r.calls) >= g_clockMHz)
            continue;
        // Opened at the first hit, so that a run without one does not touch the file.
        if (!opened) {
            if (!swo.Open(path, OutFile::Mode::Append))
                return;
            opened = true;
        }
        swo.WriteLine(g_names[r.number] ? g_names[r.number] : "");
        r.deactivated = 1;
    }
    if (!swo.Close())
        ShowRuntimeMessage("ERROR writing to result file [" + path + "]: " + swo.Problem());
}

// The run's number when its lines were appended, 0 when no routine was called, -1 on an error.
int32_t WriteRun(bool final)
{
    g_runNumber += 1;
    const std::string base = BaseName();
    if (final && !WriteNeverCalled(base + formats::kNeverCalledExtension))
        return -1;
    // Comes before the callee tables and the copy of g_highestRoutine, both of which need the
    // bound it may raise.
    NameUnnamedRoutines();
    std::vector<CalleeTable> callees;
    if (g_callGraph)
        callees = BuildCalleeTables();

    const uint32_t highest = g_highestRoutine;
    double total = 0;
    uint32_t withCalls = 0;
    for (uint32_t i = 0; i <= highest; ++i) {
        RoutineRecord& r = g_records[i];
        if (r.calls == 0) {
            // Moves uncalled records behind all called ones in the sort by number: routine 5
            // becomes 65541, above any 16-bit number. The modulo below turns it back into 5.
            r.number += 65536;
        } else {
            // A negative net time counts by its size, so it cannot cancel out other routines' time
            // in the total.
            total += double(std::llabs(r.net));
            ++withCalls;
        }
    }
    // Gathers the called records in the first withCalls places, so that the second sort can leave
    // the uncalled ones alone.
    formats::ShellSort(g_records, g_records + highest + 1, [](const RoutineRecord& a, const RoutineRecord& b) {
        return int32_t(a.number) > int32_t(b.number);
    });
    formats::ShellSort(g_records, g_records + withCalls,
                       [](const RoutineRecord& a, const RoutineRecord& b) { return a.sortKey > b.sortKey; });
    for (uint32_t i = 0; i <= highest; ++i)
        g_records[i].number %= 65536;
    if (withCalls == 0)
        return 0;

    if (g_options.deactivate)
        DeactivateShortRoutines(withCalls);

    const std::string tx2Path = base + formats::kRunHeaderExtension;
    OutFile tx2;
    if (!tx2.Open(tx2Path, OutFile::Mode::Append)) {
        ShowRuntimeMessage("ERROR writing to result header file [" + tx2Path + "]: " + tx2.Problem());
        return -1;
    }
    formats::RunHeader header;
    header.threadsSeen = g_threadsDetected;
    header.stampMismatch = g_stampMismatch;
    header.run = g_runNumber;
    header.clockMHz = GetMHZ();
    header.minMax = g_minimax;
    header.callGraph = g_callGraph;
    header.comment = g_comment;
    // Cleared once copied, so that the next header tells only of what happens after this one.
    g_threadsDetected = false;
    g_stampMismatch = false;
    tx2.WriteLine(formats::RunHeaderLine(header));
    if (!tx2.Close()) {
        ShowRuntimeMessage("ERROR writing to result header file [" + tx2Path + "]: " + tx2.Problem());
        return -1;
    }
    g_runsWritten += 1;

    const std::string txtPath = base + formats::kResultExtension;
    OutFile txt;
    if (!txt.Open(txtPath, OutFile::Mode::Append)) {
        ShowRuntimeMessage("ERROR writing to result file [" + txtPath + "]: " + txt.Problem());
        return -1;
    }
    int64_t calls = 0;
    for (uint32_t i = 0; i < withCalls; ++i) {
        const RoutineRecord& r = g_records[i];
        // Counts only the calls whose lines are written, so the quality line agrees with the
        // result file.
        if (r.calls != 0 && g_names[r.number] && g_names[r.number][0]) {
            txt.WriteLine(ResultLine(r, total, callees));
            calls += r.calls;
        }
    }
    if (!txt.Close()) {
        ShowRuntimeMessage("ERROR writing to result file [" + txtPath + "]: " + txt.Problem());
        return -1;
    }
    const formats::RunQuality quality = TakeRunQuality(g_runNumber, calls);
    if (!AppendRunQuality(base + formats::kRunQualityExtension, quality))
        return -1;
    // A line for whoever watches the console; the .txq line and the viewer keep it for the rest
    // (in a script's or a test's captured output it would be noise that changes from run to run).
    if (const std::string warning = WaitWarning(quality); !warning.empty() && platform::StderrIsTerminal())
        ShowRuntimeMessage(warning);
    if (g_contexts && !AppendContextRun(base + formats::kContextExtension, g_runNumber))
        return -1;
    return int32_t(g_runNumber);
}

// The time is read once, so all copies of a set share one prefix. The first failed copy ends the
// loop, and the remaining files are not copied.
void MakeBackupCopies()
{
    const std::string base = BaseName();
    const platform::LocalTime now = platform::GetLocalTime();
    const std::string prefix =
        formats::BackupPrefix(base, platform::UserName(), now.year, now.month, now.day, now.hour, now.minute);
    for (const char* ext : formats::kResultSetExtensions) {
        const std::string to = prefix + ext;
        if (!platform::CopyWholeFile(base + ext, to)) {
            // The caller cannot catch an error across the library boundary: say so instead.
            ShowRuntimeMessage("ERROR writing to result file [" + to + "]: " + std::strerror(errno));
            return;
        }
    }
}

} // namespace

void WaitForInterlock(platform::NamedMutex& interlock)
{
    const uint32_t started = platform::TickCountMs();
    // An unusable lock directory holds no lock to wait for: say so and write without it.
    if (const std::string dir = platform::NamedMutex::UnusableLockDirectory(); !dir.empty()) {
        ShowRuntimeMessage("ERROR at file access [" + dir + "] (lock directory not usable)");
        return;
    }
    while (!interlock.TryAcquire("StopTempograf")) {
        // The tick count may wrap during the wait: from 4294967290 to 4 the difference is
        // -4294967286, whose size also ends the loop. After 5 s the caller goes on without the
        // lock.
        const int64_t waited = int64_t(platform::TickCountMs()) - int64_t(started);
        if (std::llabs(waited) >= 5000)
            break;
    }
}

int32_t AppendRunAndReset(bool final)
{
    g_stopStamp = 0;
    const int32_t run = g_postMortem ? -1 : WriteRun(final);
    // Restarts the accounting also where WriteRun returned before TakeRunQuality, and keeps the
    // file writing that followed it out of the next run.
    StartRunQuality();
    ResetStatistics(g_highestRoutine);
    if (g_options.backup && final && !g_postMortem)
        MakeBackupCopies();
    return run;
}

} // namespace chrono

using namespace chrono;

// Copies the text, so the caller may free it afterwards; null clears the comment.
CHRONOLIB_API void ProfSetComment(const char* text)
{
    const ApiGuard api; // an online write reads it
    g_comment = text ? text : "";
}

// In multi-thread mode the lock is held from the unwinding to the reset: an exit of another
// thread in between would read the unwinding flag and close an entry of the unwinding slot
// instead of its own, and a call made between the unwinding and the write would be counted in
// this run without its time. The wait for the viewer's interlock stays after the unwinding (it
// holds up the other threads rather than count the wait in the calling thread's routines).
CHRONOLIB_API void ProfAppendResults(bool final)
{
    const ApiGuard api;
    // Kept in a local so that the unlock below matches this lock even if the mode changes in
    // between.
    const bool multi = g_multiThread;
    if (multi)
        g_lock.Lock();
    g_unwinding = true;
    for (uint32_t t = 0; t <= g_highestSlot && t < uint32_t(kSlotCount); ++t) {
        g_unwindingSlot = t;
        // Goes from the innermost entry outward, as the routines themselves would have returned.
        // The depth is read before the first exit can change it, and entry 0 holds no routine.
        for (int k = g_slots[t].depth; k >= 1; --k)
            ExitRoutine(g_stacks[t][k].routine);
    }
    g_unwinding = false;

    platform::NamedMutex interlock;
    WaitForInterlock(interlock);
    AppendRunAndReset(final);
    if (multi)
        g_lock.Unlock();
    // Released last, so that the interlock, when acquired, also covers the reset and the backup
    // copies.
    interlock.Release();
}
