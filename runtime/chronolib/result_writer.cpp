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
#include "chronolib/result_format.h"
#include "chronolib/run_quality.h"
#include "chronolib/shell_sort.h"
#include "chronolib/state.h"

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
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

struct GraphEntry {
    uint32_t routine;
    int64_t calls;
    int64_t time;
};

constexpr int kGraphGroups = 16;

struct CalleeTable {
    std::vector<GraphEntry> entries;
    GraphEntry rest{0, 0, 0};
};

void SortByTimeDescending(GraphEntry* items, int64_t count)
{
    ShellSort(items, 0, count, [](const GraphEntry& a, const GraphEntry& b) { return a.time < b.time; });
}

int32_t UsedCallerElements(const CallerList& list)
{
    int32_t c = 0;
    while (c < list.count && list.entries[c].caller != kNoRoutine)
        ++c;
    return c;
}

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
    if (groups.size() > 15) {
        GraphEntry rest{0, int64_t(groups.size()) - 15, 0};
        for (size_t i = 15; i < groups.size(); ++i)
            rest.time += groups[i].time;
        groups.resize(15);
        groups.push_back(rest);
    }
    return groups;
}

void AppendGroups(std::string& line, const std::vector<GraphEntry>& groups)
{
    line += std::to_string(groups.size()) + ";";
    for (const GraphEntry& g : groups) {
        line += std::to_string(g.routine) + ";" + std::to_string(g.calls) + ";" +
                std::to_string(g.time) + ";";
    }
}

std::string ResultLine(const RoutineRecord& r, double total, const std::vector<CalleeTable>& callees)
{
    const uint32_t n = r.number;
    std::vector<GraphEntry> callers;
    if (g_callGraph)
        callers = CallerGroups(g_callers[n]);
    const NameParts parts = SplitRoutineName(g_names[n]);
    const double net = double(r.net);
    const double child = double(r.child);
    const double calls = double(r.calls);
    auto percent = [&](double v) { return total > 0 ? PercentText(v * 100.0 / total) : std::string("0.00"); };

    std::string minNet = "0", maxNet = "0", minGross = "0", maxGross = "0";
    if (g_minimax) {
        if (r.maxNet == -1) {
            minNet = minGross = RoundedText(net);
            maxNet = maxGross = RoundedText(child);
        } else {
            minNet = RoundedText(double(r.minNet));
            maxNet = RoundedText(double(r.maxNet));
            minGross = RoundedText(double(r.minGross));
            maxGross = RoundedText(double(r.maxGross));
        }
    }
    std::string line;
    line.reserve(256);
    if (callers.empty())
        line += '+';
    line += std::to_string(g_runNumber) + ";";
    line += parts.unit + ";" + parts.className + ";" + parts.method + ";";
    line += percent(net) + ";";
    line += std::to_string(r.calls) + ";";
    line += minNet + ";";
    line += RoundedText(net / calls) + ";";
    line += maxNet + ";";
    line += RoundedText(net) + ";";
    line += minGross + ";";
    line += RoundedText(double(r.gross) / calls) + ";";
    line += maxGross + ";";
    line += RoundedText(net + child) + ";";
    line += percent(net + child) + ";";
    if (g_callGraph && g_callers[n].recursion)
        line += '+';
    line += std::to_string(n) + ";";
    AppendGroups(line, callers);
    if (g_callGraph)
        AppendGroups(line, callees[n].entries);
    else
        line += "0;";
    return line;
}

bool WriteNeverCalled(const std::string& path)
{
    OutFile nev;
    if (!nev.Open(path, OutFile::Mode::Create)) {
        ShowRuntimeMessage("ERROR writing to result file [" + path + "]: " + nev.Problem());
        return false;
    }
    for (uint32_t n = 0; n <= g_highestRoutine; ++n) {
        if (g_names[n] && g_names[n][0] && !g_records[n].called) {
            const NameParts p = SplitRoutineName(g_names[n]);
            nev.WriteLine(p.unit + ";" + p.className + ";" + p.method);
        }
    }
    if (!nev.Close()) {
        ShowRuntimeMessage("ERROR writing to result file [" + path + "]: " + nev.Problem());
        return false;
    }
    return true;
}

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

void DeactivateShortRoutines(uint32_t count)
{
    OutFile swo;
    bool opened = false;
    const std::string path = BaseName() + ".swo";
    for (uint32_t i = 0; i < count; ++i) {
        RoutineRecord& r = g_records[i];
        if (r.calls < 10 || r.child != 0 || r.deactivated)
            continue;
        if (double(std::llabs(r.net)) / double(r.calls) >= g_clockMHz)
            continue;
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
    if (final && !WriteNeverCalled(base + ".nev"))
        return -1;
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
            r.number += 65536;
        } else {
            total += double(std::llabs(r.net));
            ++withCalls;
        }
    }
    ShellSort(g_records, 0, int64_t(highest) + 1, [](const RoutineRecord& a, const RoutineRecord& b) {
        return int32_t(a.number) > int32_t(b.number);
    });
    ShellSort(g_records, 0, int64_t(withCalls), [](const RoutineRecord& a, const RoutineRecord& b) {
        return a.sortKey > b.sortKey;
    });
    for (uint32_t i = 0; i <= highest; ++i)
        g_records[i].number %= 65536;
    if (withCalls == 0)
        return 0;

    if (g_options.deactivate)
        DeactivateShortRoutines(withCalls);

    const std::string tx2Path = base + ".tx2";
    OutFile tx2;
    if (!tx2.Open(tx2Path, OutFile::Mode::Append)) {
        ShowRuntimeMessage("ERROR writing to result header file [" + tx2Path + "]: " + tx2.Problem());
        return -1;
    }
    std::string header;
    if (g_threadsDetected)
        header += '-';
    else if (g_stampMismatch)
        header += '+';
    g_threadsDetected = false;
    g_stampMismatch = false;
    header += std::to_string(g_runNumber) + ";" + std::to_string(GetMHZ()) + ";" +
              (g_minimax ? "MINMAXON" : "MINMAXOFF") + ";" + (g_callGraph ? "CALLGRON" : "CALLGROFF") +
              ";" + g_comment;
    tx2.WriteLine(header);
    if (!tx2.Close()) {
        ShowRuntimeMessage("ERROR writing to result header file [" + tx2Path + "]: " + tx2.Problem());
        return -1;
    }
    g_runsWritten += 1;

    const std::string txtPath = base + ".txt";
    OutFile txt;
    if (!txt.Open(txtPath, OutFile::Mode::Append)) {
        ShowRuntimeMessage("ERROR writing to result file [" + txtPath + "]: " + txt.Problem());
        return -1;
    }
    int64_t calls = 0;
    for (uint32_t i = 0; i < withCalls; ++i) {
        const RoutineRecord& r = g_records[i];
        if (r.calls != 0 && g_names[r.number] && g_names[r.number][0]) {
            txt.WriteLine(ResultLine(r, total, callees));
            calls += r.calls;
        }
    }
    if (!txt.Close()) {
        ShowRuntimeMessage("ERROR writing to result file [" + txtPath + "]: " + txt.Problem());
        return -1;
    }
    const RunQuality quality = TakeRunQuality(calls);
    if (!AppendRunQuality(base + ".txq", g_runNumber, quality))
        return -1;
    if (const std::string warning = WaitWarning(g_runNumber, quality); !warning.empty())
        ShowRuntimeMessage(warning);
    if (g_contexts && !AppendContextRun(base + ".cct", g_runNumber))
        return -1;
    return int32_t(g_runNumber);
}

void MakeBackupCopies()
{
    const std::string base = BaseName();
    const platform::LocalTime now = platform::GetLocalTime();
    const std::string prefix =
        BackupPrefix(base, platform::UserName(), now.year, now.month, now.day, now.hour, now.minute);
    for (const char* ext : {"txt", "tx2", "tx3", "nev", "txq"}) {
        const std::string to = prefix + ext;
        if (std::string(ext) == "txq" && !platform::FileExists(base + "." + ext))
            continue;   // optional: what the runs' times are worth
        if (!platform::CopyWholeFile(base + "." + ext, to)) {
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
        const int64_t waited = int64_t(platform::TickCountMs()) - int64_t(started);
        if (std::llabs(waited) >= 5000)
            break;
    }
}

int32_t AppendRunAndReset(bool final)
{
    g_stopStamp = 0;
    const int32_t run = g_postMortem ? -1 : WriteRun(final);
    StartRunQuality();
    ResetStatistics(g_highestRoutine);
    if (g_options.backup && final && !g_postMortem)
        MakeBackupCopies();
    return run;
}

} // namespace chrono

using namespace chrono;

CHRONOLIB_API void ProfSetComment(const char* text)
{
    const ApiGuard api;   // an online write reads it
    g_comment = text ? text : "";
}

CHRONOLIB_API void ProfAppendResults(bool final)
{
    const ApiGuard api;
    g_unwinding = true;
    for (uint32_t t = 0; t <= g_highestSlot && t < uint32_t(kSlotCount); ++t) {
        g_unwindingSlot = t;
        for (int k = g_slots[t].depth; k >= 1; --k)
            ExitRoutine(g_stacks[t][k].routine);
    }
    g_unwinding = false;

    platform::NamedMutex interlock;
    WaitForInterlock(interlock);
    if (g_multiThread)
        g_lock.Lock();
    AppendRunAndReset(final);
    if (g_multiThread)
        g_lock.Unlock();
    interlock.Release();
}
