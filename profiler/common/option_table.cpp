// The option table and the dependency rules between the options.
#include "common/option_table.h"

#include "formats/profile_ini.h"
#include "platform/ascii_text.h"

namespace common {
namespace {

// Dependency fields are plain ints so that they can hold kNone beside real options. Threads has
// the value 0, so 0 cannot stand for "no option".
constexpr int I(Option o) { return int(o); }
// All three places are spelled out because a place left out would become 0, which is Threads:
// turning the option on would then turn Threads off.
constexpr std::array<int, 3> kNoneOff = {kNone, kNone, kNone};

using O = Option;
using V = OptionValues;

namespace ini = formats::ini;

// clang-format off
const std::array<OptionSpec, kOptionCount> kTable = {{
    {O::Threads, "ThreadBut", {"ThreadButP", nullptr}, "Testee contains threads",
     "THREADS", true, ini::kThreads, true, "threads", false, kProfileRun | kPostMortemRun, &V::threads,
     kNoneOff, kNone, kNone, kNone, false, "testee contains threads"},
    {O::MainThreadOnly, "MainThreadBut", {nullptr, nullptr}, "Main thread only",
     "MAINTHREADONLY", true, ini::kMainThreadOnly, true, "main-thread-only", false, kProfileRun, &V::mainThreadOnly,
     kNoneOff, kNone, I(O::Threads), kNone, false, "measure the main thread only (with --threads)"},
    {O::LocalRoutines, "LocalBut", {"LocalButPMR", nullptr}, "Local procedures",
     "LOCAL", true, ini::kLocalRoutines, true, "local-routines", true, kProfileRun | kPostMortemRun, &V::localRoutines,
     kNoneOff, kNone, kNone, kNone, false, "measure local procedures too"},
    {O::UnitSections, "IniBut", {nullptr, nullptr}, "Initialization and Finalization",
     "INITIALIZATION", true, ini::kUnitSections, true, "unit-sections", true, kProfileRun, &V::unitSections,
     kNoneOff, kNone, kNone, kNone, false, "measure initialization and finalization parts"},
    {O::CallGraph, "GenerateBut", {nullptr, nullptr}, "Generate data for call graphs",
     "CALLGRAPH", true, ini::kCallGraph, true, "call-graph", true, kProfileRun, &V::callGraph,
     {I(O::Inherited), I(O::Deactivate), I(O::DeactivateAndDelete)}, kNone, kNone, kNone, false,
     "generate data for call graphs"},
    {O::CallingContexts, "ContextBut", {nullptr, nullptr}, "Calling contexts for flame graphs",
     "CALLCONTEXTS", true, ini::kCallingContexts, true, "calling-contexts", false, kProfileRun, &V::callingContexts,
     kNoneOff, kNone, kNone, kNone, false, "record every call path for flame graphs (file NAME.cct)"},
    {O::Minimax, "MinMaxRTBut", {nullptr, nullptr}, "Evaluate min. / max. runtimes",
     "MINIMAX", true, ini::kMinMax, true, "minmax", false, kProfileRun, &V::minimax,
     kNoneOff, kNone, kNone, kNone, false, "evaluate min. / max. runtimes"},
    {O::Deactivate, "DeactBut", {nullptr, nullptr}, "Deact. methods consuming < 1\xC2\xB5s",
     "DEACTIVATE", true, ini::kDeactivate, true, "deactivate", false, kProfileRun, &V::deactivate,
     {I(O::CallGraph), kNone, kNone}, I(O::DeactivateAndDelete), kNone, kNone, false,
     "deactivate methods consuming < 1 us (not with --call-graph)"},
    {O::DeactivateAndDelete, "DeactDelBut", {nullptr, nullptr}, "and do not instrument in future",
     "DEACTANDDEL", true, ini::kDeactivateAndDelete, true, "deactivate-and-delete", false, kProfileRun, &V::deactivateAndDelete,
     kNoneOff, kNone, I(O::Deactivate), kNone, false, "and do not instrument them in future"},
    {O::Inherited, "InhBut", {nullptr, nullptr}, "Count inherited calls for caller",
     "INHERITED", true, ini::kInherited, true, "inherited", false, kProfileRun, &V::inherited,
     {I(O::CallGraph), kNone, kNone}, kNone, kNone, kNone, false,
     "count inherited calls for the caller (not with --call-graph)"},
    {O::Assembler, "AssemblerBut", {nullptr, nullptr}, "Assembler",
     "ASSEMBLER", true, ini::kAssembler, true, "assembler", false, kProfileRun | kPostMortemRun, &V::assembler,
     kNoneOff, kNone, kNone, kNone, false, "instrument assembler routines too (32-bit x86 only)"},
    {O::PermitOptimization, "PermOptBut", {nullptr, nullptr}, "Permit optim.",
     "OPTIMIZE", false, ini::kPermitOptimization, true, "permit-optimization", false, kProfileRun | kPostMortemRun,
     &V::permitOptimization, kNoneOff, kNone, kNone, kNone, false, "permit code optimisation"},
    {O::KeepFileTimes, "KeepTimeBut", {nullptr, nullptr}, "Do not change file dates and",
     "KEEPTIME", true, ini::kKeepFileTimes, true, "keep-file-times", false, kEveryRun, &V::keepFileTimes,
     kNoneOff, kNone, kNone, kNone, false, "change file times by 2 seconds only"},
    {O::LibraryPath, "LibBut", {"LibButPMR", "LibButClean"}, "Profile Library path",
     "LIBPATH", true, ini::kLibraryPath, true, "library-path", false, kEveryRun, &V::libraryPath,
     kNoneOff, kNone, kNone, kNone, false, "process the user part of the library path too"},
    {O::SeveralPrograms, "AllDPRBut", {"AllDPRButPMR", "AllDPRButClean"}, "Program + DLL's / Mult. DLL's",
     "MULTIDLL", true, ini::kSeveralPrograms, true, "several-programs", false, kEveryRun, &V::severalPrograms,
     kNoneOff, kNone, kNone, kNone, false, "program + libraries / several libraries"},
    {O::Packages, "PackBut", {nullptr, nullptr}, "Packages",
     nullptr, false, ini::kPackages, true, "packages", false, kEveryRun, &V::packages,
     kNoneOff, kNone, kNone, kNone, false, "process package files (.dpk)"},
    {O::WriteProtected, "ProfProtect", {"PMRProtect", "CleanProtect"}, "Process write protected files",
     "WRPROTECT", true, ini::kWriteProtected, true, "write-protected", false, kEveryRun, &V::writeProtected,
     kNoneOff, kNone, kNone, kNone, false, "process write-protected files"},
    {O::OnTop, "OnTopBut", {nullptr, nullptr}, "Online operation window on top",
     "ONTOP", true, ini::kOnTop, true, "on-top", false, kProfileRun, &V::onTop,
     kNoneOff, kNone, kNone, I(O::NoOnlineWindow), false, "online operation window on top"},
    {O::NoOnlineWindow, "NoOnOpBut", {nullptr, nullptr}, "No Online operation window",
     "NOONOPWIN", true, ini::kNoOnlineWindow, true, "online-window", false, kProfileRun, &V::noOnlineWindow,
     kNoneOff, kNone, kNone, kNone, true, "an online operation window (--no-online-window: none)"},
    {O::Backup, "BackUpBut", {nullptr, nullptr}, "Store a copy of result files",
     nullptr, false, ini::kBackup, true, "backup", false, kProfileRun, &V::backup,
     kNoneOff, kNone, kNone, kNone, false, "store a copy of result files"},
    {O::Trace, "TraceBut", {nullptr, nullptr}, "Trace via Spurleser",
     nullptr, false, nullptr, false, "trace", false, kPostMortemRun, &V::trace,
     kNoneOff, kNone, kNone, kNone, false, "trace lines via the trace unit (SpurInterface)"},
    {O::DeleteResults, "DelResBut", {nullptr, nullptr}, "Delete measurement result files",
     nullptr, false, nullptr, false, "delete-results", false, kCleanRun, &V::deleteResults,
     kNoneOff, kNone, kNone, kNone, false, "delete measurement result files"},
    {O::DeleteHistory, "DelHstBut", {nullptr, nullptr}, "Delete measurement history files",
     nullptr, false, nullptr, false, "delete-history", false, kCleanRun, &V::deleteHistory,
     kNoneOff, kNone, kNone, kNone, false, "delete measurement history files"},
    {O::DeleteSystemFiles, "DelSysBut", {nullptr, nullptr}, "Delete proflst.asc and profile.ini",
     nullptr, false, nullptr, false, "delete-system-files", false, kCleanRun, &V::deleteSystemFiles,
     kNoneOff, kNone, kNone, kNone, false, "delete proflst.asc and profile.ini"},
}};
// clang-format on

const std::array<ActivationSpec, 3> kActivations = {{
    {1, "start", "AutoBut"},
    {0, "api", "APIBut"},
    {2, "methods", "EventBut"},
}};

// Sets one option and follows its rules recursively, adding each real change to changed. With all
// three opposites on, turning CallGraph on records CallGraph, Inherited, Deactivate and
// DeactivateAndDelete; the last is reached through offWithIt of Deactivate, so its own entry in
// turnsOff then finds nothing to do. Rules only ever turn options off, so the recursion cannot
// switch anything back on.
void Change(OptionValues& v, Option o, bool on, std::vector<Option>& changed)
{
    bool& member = v.*Spec(o).member;
    // Stops the recursion and keeps an option from being listed twice. It also means that setting
    // an option to the value it already has applies none of its dependencies; SyncCallGraph covers
    // that case for loaded values.
    if (member == on)
        return;
    member = on;
    // Recorded before the dependencies are followed, which puts the clicked option first in the
    // list.
    changed.push_back(o);
    const OptionSpec& s = Spec(o);
    if (on) {
        for (int off : s.turnsOff) {
            if (off != kNone)
                Change(v, Option(off), false, changed);
        }
    } else if (s.offWithIt != kNone) {
        // Works in one direction: turning Deactivate off takes DeactivateAndDelete with it, but
        // turning Deactivate on does not bring it back.
        Change(v, Option(s.offWithIt), false, changed);
    }
}

} // namespace

const std::array<OptionSpec, kOptionCount>& OptionTable() { return kTable; }
// Indexes by the enum value without a search or a range check, so the rows of kTable must stand in
// exactly the order of Option. A new option needs its enumerator and its row at the same position.
// kOptionCount is computed from DeleteSystemFiles, so it has to be adapted if another enumerator
// becomes the last.
const OptionSpec& Spec(Option option) { return kTable[std::size_t(option)]; }

// Expects the bare word in its exact case: "threads" is found, while "--threads" and "no-threads"
// are not, so the caller strips those prefixes. For a row with flagInverted the caller must also
// reverse the value: "online-window" leads to the member noOnlineWindow. Every row needs a flag,
// since it is compared without a null test.
const OptionSpec* FindOptionByFlag(const std::string& flag)
{
    for (const OptionSpec& s : kTable) {
        if (flag == s.flag)
            return &s;
    }
    return nullptr;
}

// A box and its twins lead to the same row: "LibBut", "LibButPMR" and "LibButClean" all give
// LibraryPath, so the boxes on the different tabs share one value.
const OptionSpec* FindOptionByControl(const std::string& name)
{
    for (const OptionSpec& s : kTable) {
        if (name == s.control)
            return &s;
        for (const char* twin : s.twins) {
            // Unused twin places are null and must be skipped before the comparison.
            if (twin && name == twin)
                return &s;
        }
    }
    return nullptr;
}

bool Get(const OptionValues& values, Option option) { return values.*Spec(option).member; }

// Returns an empty list when the option already had the value. It neither asks OptionEnabled nor
// writes to a store, so the caller decides whether the change is allowed and saves each returned
// option.
std::vector<Option> SetOption(OptionValues& values, Option option, bool on)
{
    std::vector<Option> changed;
    Change(values, option, on, changed);
    return changed;
}

// Looks at the state of other options, not at the option's own value; a disabled box may still be
// on. Examples are MainThreadOnly, which needs Threads, and OnTop, which is disabled while
// NoOnlineWindow is on.
bool OptionEnabled(const OptionValues& values, Option option)
{
    const OptionSpec& s = Spec(option);
    // packagesEnabled is a plain field and not an Option, so enabledWhile cannot express this
    // condition.
    if (option == Option::Packages && !values.packagesEnabled)
        return false;
    if (s.enabledWhile != kNone && !Get(values, Option(s.enabledWhile)))
        return false;
    if (s.disabledWhile != kNone && Get(values, Option(s.disabledWhile)))
        return false;
    return true;
}

// The position is not the activation value: the rows hold 1, 0, 2, so look a choice up by its
// value field.
const std::array<ActivationSpec, 3>& ActivationTable() { return kActivations; }

// Index 1 says merely "the second library", and secondLibrary decides which one that is: 1 with
// "FMX" gives Fmx, 0 with "FMX" gives Vcl, and 1 with an unknown name falls back to Vcl. The names
// are compared in exact case, unlike in ParseClassLibrary.
ClassLibrary ClassLibraryFromIndex(int rtlib, const std::string& secondLibrary)
{
    if (rtlib != 1)
        return ClassLibrary::Vcl;
    if (secondLibrary == "CLX")
        return ClassLibrary::Clx;
    if (secondLibrary == "FMX")
        return ClassLibrary::Fmx;
    return ClassLibrary::Vcl;
}

// On false, library keeps its former value, so a default set by the caller survives an unknown
// word.
bool ParseClassLibrary(const std::string& word, ClassLibrary& library)
{
    const std::string w = platform::AsciiUpperCase(word);
    if (w == "VCL")
        library = ClassLibrary::Vcl;
    else if (w == "CLX")
        library = ClassLibrary::Clx;
    else if (w == "FMX")
        library = ClassLibrary::Fmx;
    else
        return false;
    return true;
}

// Settles a conflict in loaded values in favour of call graphs: callGraph and deactivate both on
// leaves just callGraph on. Unlike SetOption it acts although callGraph is already on. The three
// members repeat turnsOff in the CallGraph row, so a change there has to be made here too. With
// callGraph off nothing is altered.
void SyncCallGraph(OptionValues& values)
{
    if (values.callGraph) {
        values.deactivate = false;
        values.inherited = false;
        values.deactivateAndDelete = false;
    }
}

} // namespace common
