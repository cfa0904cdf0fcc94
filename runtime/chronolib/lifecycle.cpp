// Initialisation in two steps, the procedure list and the deactivation list, activation of
// routines, and the end of measurement.
#include "chronolib/context_tree.h"
#include "chronolib/context_writer.h"
#include "chronolib/control_halt.h"
#include "chronolib/exports.h"
#include "chronolib/messages.h"
#include "chronolib/out_file.h"
#include "chronolib/paths.h"
#include "chronolib/post_mortem.h"
#include "chronolib/run_quality.h"
#include "chronolib/state.h"

#include "formats/procedure_list.h"
#include "formats/profile_ini.h"
#include "formats/result_files.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace chrono {
namespace {

void ReadOptions()
{
    namespace ini = formats::ini;
    const std::string path = ExecutableDirectory() + formats::kProfileIniName;
    auto read = [&](const char* key, int fallback) { return platform::IniReadInt(path, ini::kSection, key, fallback); };
    Options o;
    o.inherited = read(ini::kInherited, 0);
    o.autostart = read(ini::kAutostart, 1);
    o.profDate = read(ini::kProfDate, 0);
    o.pmr = read(ini::kPostMortem, 0);
    o.callGraph = read(ini::kCallGraph, 1);
    o.backup = read(ini::kBackup, 0);
    o.threads = read(ini::kThreads, 1);
    o.mainThreadOnly = read(ini::kMainThreadOnly, 0);
    o.minimax = read(ini::kMinMax, 0);
    o.deactivate = read(ini::kDeactivate, 0);
    o.callingContexts = read(ini::kCallingContexts, 0);
    if (o.callGraph > 0) {
        o.inherited = 0;
        o.deactivate = 0;
    }
    g_options = o;
    g_inherited = o.inherited != 0;
    g_profDate = uint16_t(o.profDate);
    g_postMortem = o.pmr != 0;
    g_callGraph = o.callGraph > 0;
    // Stored only when it changes: a thread left over from an earlier initialisation reads the
    // mode before it takes the lock, and the same mode again is no change for it.
    if (g_multiThread != (o.threads != 0))
        g_multiThread = o.threads != 0;
    g_mainThreadOnly = o.mainThreadOnly != 0 && o.threads != 0;
    g_minimax = o.minimax != 0;
}

// Integer text as the Pascal conversion reads it: optional sign, decimal digits or "$" and
// hexadecimal digits, nothing else.
bool ParseInteger(std::string_view text, int64_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    // A sign or "$" with no digit after it is refused here, as is an empty text.
    if (i >= text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return false;
        v = v * base + digit;
        // Tested after each digit, so v is at most 0xFFFFFFFF when the next digit multiplies it
        // and v * 16 + 15 still fits in 64 bits. "$1F" gives 1, then 1 * 16 + 15 = 31.
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    value = negative ? -v : v;
    return true;
}

// Folds the first two characters, case ignored, into one byte by which WriteRun orders the result
// lines. "Ab" gives (65 - 32) * 2 + 66 = 132; an empty name gives -64, which wraps to 192. The key
// is not unique: "AD" and "BB" both give 134.
uint8_t SortKey(std::string_view name)
{
    const int c1 = name.empty() ? 0 : std::toupper(static_cast<unsigned char>(name[0]));
    const int c2 = name.size() < 2 ? 0 : std::toupper(static_cast<unsigned char>(name[1]));
    return uint8_t(((c1 - 32) * 2 + c2) & 0xFF);
}

void RegisterRoutine(uint32_t n, std::string_view name, bool activation)
{
    if (g_names[n] && g_names[n][0] != '\0')
        return; // the first line wins
    std::free(g_names[n]);
    g_names[n] = static_cast<char*>(std::malloc(name.size() + 1));
    if (g_names[n]) {
        std::memcpy(g_names[n], name.data(), name.size());
        g_names[n][name.size()] = '\0';
    }
    ApplyRecordTemplate(g_records[n], n);
    g_records[n].activation = activation ? 1 : 0;
    g_records[n].sortKey = SortKey(name);
    for (uint32_t s = 0; s < NestingRowsInUse(); ++s)
        g_nesting[s][n] = 0;
}

void BuildMethodIds()
{
    std::unordered_map<std::string_view, uint16_t> ids;
    uint16_t next = 1;
    for (uint32_t n = 0; n <= g_highestRoutine; ++n) {
        g_records[n].methodId = 0;
        const char* name = g_names[n];
        if (!name)
            continue;
        const char* dot = std::strchr(name, '.');
        if (!dot)
            continue;
        std::string_view method(dot + 1);
        if (method.empty())
            FatalMessage("File proflst.asc contains error: Empty methode name");
        auto [it, inserted] = ids.emplace(method, next);
        if (inserted)
            ++next;
        g_records[n].methodId = it->second;
    }
    // Set after the loop, which would otherwise be able to overwrite it.
    g_records[kStopRoutine].methodId = kBaseMethodId;
}

void ReadProcedureList()
{
    if (g_postMortem) {
        const std::string pmr = BaseName() + formats::kPostMortemExtension;
        OutFile report;
        if (!report.Open(pmr, OutFile::Mode::Create))
            FatalMessage(" ERROR at file access " + pmr + ": " + report.Problem());
    }
    g_highestRoutine = 0;
    const std::string listPath = ExecutableDirectory() + formats::kProcedureListName;
    std::string bytes;
    if (const platform::ReadStatus read = platform::ReadRegularFile(listPath, bytes); read != platform::ReadStatus::Ok) {
        ShowRuntimeMessage("ERROR at file access [" + listPath + "]: " + platform::ReadFailureText(read) +
                           "\rNo measurement results will be stored!");
        return;
    }
    const std::string tx3Path = BaseName() + formats::kLocationExtension;
    OutFile tx3;
    if (!tx3.Open(tx3Path, OutFile::Mode::Create))
        FatalMessage("ERROR at file access [" + tx3Path + "]: " + tx3.Problem());
    int marked = 0;
    ForEachLine(bytes, [&](std::string_view line) {
        bool activation = false;
        if (line.size() > 1 && line[0] == formats::kActivatingMarker) {
            line.remove_prefix(1);
            if (g_options.autostart == 2 && marked < kMaxActivationRoutines) {
                activation = true;
                ++marked;
            }
        }
        const size_t comma = line.find(formats::kNumberEnd);
        const std::string_view numberText = line.substr(0, comma);
        int64_t value;
        if (!ParseInteger(numberText, value))
            return;
        const uint32_t n = uint32_t(value) & 0xFFFFu;
        const size_t semicolon = line.find(formats::kPlaceSeparator);
        if (semicolon == std::string_view::npos)
            FatalMessage("Please re-profile this program with Tempograf V12.0 or above");
        if (n >= 64000) {
            tx3.Close();
            FatalMessage("Too many procedures");
        }
        std::string out(numberText);
        out += formats::kNumberEnd;
        out += line.substr(semicolon + 1);
        tx3.WriteLine(out);
        const size_t nameStart = comma + 1;
        const std::string_view name = semicolon > nameStart ? line.substr(nameStart, semicolon - nameStart)
                                                            : std::string_view();
        RegisterRoutine(n, name, activation);
        if (n > g_highestRoutine)
            g_highestRoutine = n;
    });
    if (!tx3.Close())
        FatalMessage("ERROR at file access [" + tx3Path + "]: " + tx3.Problem());
    if (g_inherited)
        BuildMethodIds();
}

void ReadDeactivationList()
{
    if (!g_options.deactivate)
        return;
    const std::string path = BaseName() + formats::kDeactivationExtension;
    if (::access(path.c_str(), F_OK) != 0) {
        OutFile create;
        create.Open(path, OutFile::Mode::Create);
        return;
    }
    std::string bytes;
    if (const platform::ReadStatus read = platform::ReadRegularFile(path, bytes); read != platform::ReadStatus::Ok)
        FatalMessage("ERROR at file access [" + path + "]: " + platform::ReadFailureText(read));
    std::unordered_map<std::string_view, uint32_t> byName;
    for (uint32_t n = 0; n <= g_highestRoutine; ++n) {
        if (g_names[n] && g_names[n][0])
            byName.emplace(g_names[n], n); // the first routine of a name
    }
    ForEachLine(bytes, [&](std::string_view line) {
        if (line.size() < 2)
            return;
        auto it = byName.find(line);
        if (it != byName.end())
            g_records[it->second].deactivated = 1;
    });
}

// The bound is inclusive. Clearing each pointer lets a later call run over the same range without
// freeing twice.
void FreeNames(uint32_t highest)
{
    for (uint32_t n = 0; n <= highest && n < kRoutineCount; ++n) {
        std::free(g_names[n]);
        g_names[n] = nullptr;
    }
}

} // namespace
} // namespace chrono

using namespace chrono;

// The tables are reset under the API lock and the runtime lock, whichever mode the options
// choose: a thread left over from an earlier initialisation in this process may still enter,
// or wait for the lock in an exit that passed its activation test before ProfUnInitTimer, and an
// online command may still arrive. They come before the resets or after them.
CHRONOLIB_API bool ProfGlobalInit1(void)
{
    const ApiGuard api;
    g_lock.Lock();
    g_activation.store(0, std::memory_order_relaxed);
    g_runNumber = 0;
    g_runsWritten = 0;
    g_reportWritten = false;
    ResetAllDepths();
    g_highestRoutine = 0;

    ReadOptions();

    for (uint32_t i = 0; i < kRoutineCount; ++i)
        ApplyRecordTemplate(g_records[i], i);
    if (g_callGraph)
        AllocateCallerLists();
    else
        FreeCallerLists();
    bool contextsFailed = false;
    if (g_options.callingContexts && !g_postMortem) {
        contextsFailed = !StartContexts(ContextBudget());
    } else {
        StopContexts();
    }
    ResetStatistics(kRoutineCount - 1);
    // No thread is measured yet: an exit of a thread without a slot goes to the highest slot in
    // use, which an earlier initialisation's threads must not decide (the nesting rows they used
    // were cleared above and stay tracked apart). The reset of a written run keeps it: threads
    // that go on running may still leave invocations the write closed, and the highest slot must
    // not drop below theirs and send those exits to another thread's stack.
    g_highestSlot = 0;
    FreeNames(kRoutineCount - 1);
    const bool measures = !g_postMortem;
    g_lock.Unlock();
    // Shown without the lock (a message box waits for the user).
    if (contextsFailed)
        ShowRuntimeMessage("Not enough memory for calling contexts: they are not recorded");
    return measures;
}

CHRONOLIB_API void ProfGlobalInit2(void)
{
    if (!g_postMortem) {
        ResetStatistics(g_highestRoutine);
        // Emptied for this execution's runs; a failure shows when a run is written.
        OutFile txt, tx2;
        txt.Open(BaseName() + formats::kResultExtension, OutFile::Mode::Create);
        tx2.Open(BaseName() + formats::kRunHeaderExtension, OutFile::Mode::Create);
        // A calling-context file of an earlier execution would not match these runs.
        if (g_contexts)
            OutFile().Open(BaseName() + formats::kContextExtension, OutFile::Mode::Create);
        else
            std::remove((BaseName() + formats::kContextExtension).c_str());
        OutFile().Open(BaseName() + formats::kRunQualityExtension, OutFile::Mode::Create);
        g_runNumber = 0;
        NoteMeasuredThread();
        StartRunQuality();
    }
    ReadProcedureList();
    if (!g_postMortem)
        ReadDeactivationList();
    if (g_options.autostart == 1)
        ProfActivate();
    if (g_postMortem)
        InstallPostMortemHook();
}

// A worker that the program did not join before finalization may still be measuring: the
// tables are switched off and freed with the measuring threads held (the runtime lock in
// multi-thread mode). An exit that was already waiting for the lock then finds the call graph
// and the calling contexts off, and touches nothing freed.
CHRONOLIB_API void ProfUnInitTimer(void)
{
    const ApiGuard api;
    const MeasuringHalt halt;
    // Keeps the halt's own request until the halt ends (single-thread mode).
    g_activation.store(g_activation.load(std::memory_order_relaxed) & kControlRequest, std::memory_order_relaxed);
    g_postMortem = false;
    FreeNames(g_highestRoutine);
    if (g_callGraph) {
        g_callGraph = false;
        FreeCallerLists();
    }
    StopContexts();
}

CHRONOLIB_API int32_t ProfIsInitialised(void) { return ++g_initCount; }

CHRONOLIB_API int32_t ProfMustBeUnInitialised(void) { return g_initCount--; }
