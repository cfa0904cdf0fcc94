// "profiler profile|postmortem|clean PROJECT": the instrumentation, post-mortem and cleaning runs
// without a window. Options left unset take the stored preference (registry), then the
// project's profile.ini, as the main window would; the log goes to stdout line by line.
#include "cli/commands.h"
#include "cli/project_arguments.h"

#include "instrumenter/instrumentation_run.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/message_sink.h"
#include "project/ide_table.h"
#include "project/project_options.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using instrumenter::RunMode;
using instrumenter::RunSettings;

enum ModeMask { kProfile = 1, kPostMortem = 2, kClean = 4, kAll = 7 };

// A main-window check box: its command-line name, where its stored preference lives, and which
// runs read it.
struct Flag {
    const char* name;
    const char* regName;  // registry value, or nullptr
    int regDefault;
    const char* iniName;  // profile.ini key, or nullptr
    bool RunSettings::*member;
    int modes;
    const char* help;
};

const Flag kFlags[] = {
    {"threads", "THREADS", 0, "THREADS", &RunSettings::threads, kProfile | kPostMortem, "testee contains threads"},
    {"main-thread-only", "MAINTHREADONLY", 0, "MAINTHREADONLY", &RunSettings::mainThreadOnly, kProfile, "measure the main thread only (with --threads)"},
    {"local-routines", "LOCAL", 1, "LOCAL", &RunSettings::localRoutines, kProfile | kPostMortem, "measure local procedures too"},
    {"unit-sections", "INITIALIZATION", 1, "INITIALIZATION", &RunSettings::unitSections, kProfile, "measure initialization and finalization parts"},
    {"call-graph", "CALLGRAPH", 1, "CALLGRAPH", &RunSettings::callGraph, kProfile, "generate data for call graphs"},
    {"minmax", "MINIMAX", 0, "MINIMAX", &RunSettings::minimax, kProfile, "evaluate min. / max. runtimes"},
    {"deactivate", "DEACTIVATE", 0, "DEACTIVATE", &RunSettings::deactivate, kProfile, "deactivate methods consuming < 1 us (not with --call-graph)"},
    {"deactivate-and-delete", "DEACTANDDEL", 0, "DEACTANDDEL", &RunSettings::deactivateAndDelete, kProfile, "and do not instrument them in future"},
    {"inherited", "INHERITED", 0, "INHERITED", &RunSettings::inherited, kProfile, "count inherited calls for the caller (not with --call-graph)"},
    {"assembler", "ASSEMBLER", 0, "ASSEMBLER", &RunSettings::assembler, kProfile | kPostMortem, "instrument assembler routines too (32-bit x86 only)"},
    {"permit-optimization", "OPTIMIZE", 0, "OPTIMIZE", &RunSettings::permitOptimization, kProfile | kPostMortem, "permit code optimisation"},
    {"keep-file-times", "KEEPTIME", 0, "KEEPTIME", &RunSettings::keepFileTimes, kAll, "change file times by 2 seconds only"},
    {"library-path", "LIBPATH", 0, "LIBPATH", &RunSettings::libraryPath, kAll, "process the user part of the library path too"},
    {"several-programs", "MULTIDLL", 0, "MULTIDLL", &RunSettings::severalPrograms, kAll, "program + libraries / several libraries"},
    {"packages", nullptr, 0, "PACKAGES", &RunSettings::packages, kAll, "process package files (.dpk)"},
    {"write-protected", "WRPROTECT", 0, "WRPROTECT", &RunSettings::writeProtected, kAll, "process write-protected files"},
    {"on-top", "ONTOP", 0, "ONTOP", &RunSettings::onTop, kProfile, "online operation window on top"},
    {"online-window", nullptr, 1, nullptr, nullptr, kProfile, "an online operation window (--no-online-window: none)"},
    {"backup", nullptr, 0, "BACKUP", &RunSettings::backup, kProfile, "store a copy of result files"},
    {"trace", nullptr, 0, nullptr, &RunSettings::trace, kPostMortem, "trace lines via the trace unit (SpurInterface)"},
    {"delete-results", nullptr, 0, nullptr, &RunSettings::deleteResults, kClean, "delete measurement result files"},
    {"delete-history", nullptr, 0, nullptr, &RunSettings::deleteHistory, kClean, "delete measurement history files"},
    {"delete-system-files", nullptr, 0, nullptr, &RunSettings::deleteSystemFiles, kClean, "delete proflst.asc and profile.ini"},
};

int ModeBit(RunMode mode)
{
    switch (mode) {
    case RunMode::Profiling: return kProfile;
    case RunMode::PostMortem: return kPostMortem;
    case RunMode::Cleaning: return kClean;
    }
    return kProfile;
}

const char* CommandName(RunMode mode)
{
    switch (mode) {
    case RunMode::Profiling: return "profile";
    case RunMode::PostMortem: return "postmortem";
    case RunMode::Cleaning: return "clean";
    }
    return "profile";
}

std::string Usage(RunMode mode)
{
    std::string u = "usage: profiler " + std::string(CommandName(mode)) + " PROJECT [options]\n\n";
    switch (mode) {
    case RunMode::Profiling:
        u += "Instruments the project for profiling: every routine of the program file, the units of the\n"
             "project directory, the search path (and optionally the library path) gets entry and exit\n"
             "statements guarded by {$IFDEF PROFILE}. Writes proflst.asc and profile.ini to the output\n"
             "directory and copies libchronolib.so, libeichlib.so and libsteuerlib.so there and the\n"
             "interface unit into the project directory. Build with -dPROFILE and run the program.\n";
        break;
    case RunMode::PostMortem:
        u += "Instruments the project for post-mortem review: the routines keep a call stack per thread,\n"
             "so that a program that dies from an exception writes a report (.pmr) naming the routines\n"
             "that were active. The program file itself only gets the interface unit.\n";
        break;
    case RunMode::Cleaning:
        u += "Removes every statement that profiling or post-mortem instrumentation inserted, from the\n"
             "files that carry the start markers, and deletes the runtime files the runs copied.\n";
        break;
    }
    u += "\nPROJECT is the program file (.dpr, .lpr, .pas, ...); its directory is the project directory.\n"
         "There is no backup question: back up your sources yourself.\n\n"
         "Options (each flag also as --no-FLAG; a flag left unset takes the stored preference from the\n"
         "registry store, then the project's profile.ini, as the main window would):\n";
    const int bit = ModeBit(mode);
    for (const Flag& f : kFlags) {
        if (!(f.modes & bit))
            continue;
        char line[160];
        std::snprintf(line, sizeof line, "  --%-24s %s\n", f.name, f.help);
        u += line;
    }
    if (mode == RunMode::Profiling)
        u += "  --activation MODE          start (at program start), api (by API call) or methods (by\n"
             "                             invoking selected methods)\n";
    if (mode != RunMode::Cleaning)
        u += "  --class-library LIB        vcl, clx or fmx: the interface unit Chronint, Chronintc or Chronintf\n"
             "  --define SYMBOLS           further conditional symbols (\",\" or \";\" separated), e.g. FPC;UNIX\n";
    u += "  --ide N                    IDE number 1..21 whose option file is read (default: as at start-up)\n"
         "  /DN                        the IDE in its stored form (IDE number + 2)\n"
         "  --config C                 Debug, Release or a user configuration (IDE 10 and above)\n"
         "  --platform P               32 or 64 (IDE 13 and above)\n"
         "  --help                     this text\n\n"
         "The log is written to stdout line by line; on a terminal a progress line follows it.\n"
         "Exit code: 0 the run completed (warnings are counted in the log), 1 it ended early or the\n"
         "project does not exist, 2 usage error.\n";
    return u;
}

// The progress line on a terminal: redrawn in place, cleared before every log line.
struct Console {
    bool terminal = isatty(STDOUT_FILENO) != 0;
    bool progressShown = false;

    void ClearProgress()
    {
        if (progressShown) {
            std::fputs("\r\033[K", stdout);
            progressShown = false;
        }
    }
    void Log(const std::string& line)
    {
        ClearProgress();
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    void Progress(int done, int total, const std::string& file)
    {
        if (!terminal)
            return;
        ClearProgress();
        if (total <= 0 || file.empty())
            return;
        std::string name = file;
        if (name.size() > 60)
            name = "..." + name.substr(name.size() - 57);
        std::printf("[%d/%d] %s", done, total, name.c_str());
        std::fflush(stdout);
        progressShown = true;
    }
};

int RunCommand(RunMode mode, int argc, char** argv)
{
    const char* cmd = CommandName(mode);
    const int bit = ModeBit(mode);
    project::ProjectOptionsInput in;
    int ideNumber = 0;
    std::string ideParameter;
    std::string extraSymbols;
    std::vector<std::optional<bool>> given(std::size(kFlags));
    std::optional<int> activation;
    std::optional<instrumenter::ClassLibrary> library;

    auto usageError = [&](const std::string& text) {
        std::fprintf(stderr, "profiler %s: %s\n%s", cmd, text.c_str(), Usage(mode).c_str());
        return 2;
    };

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            std::fputs(Usage(mode).c_str(), stdout);
            return 0;
        }
        if (IsIdeParameter(a)) {
            ideParameter = a;
            continue;
        }
        if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
            if (a.size() > 1 && a[0] == '-')
                return usageError("unknown option '" + a + "'");
            if (!in.projectPath.empty())
                return usageError("more than one project given");
            in.projectPath = a;
            continue;
        }
        std::string name = a.substr(2);
        std::string inlineValue;
        bool hasInline = false;
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
            hasInline = true;
        }
        auto optionValue = [&]() -> const char* {
            if (hasInline)
                return inlineValue.c_str();
            return value();
        };
        if (name == "activation" && (bit & kProfile)) {
            const char* v = optionValue();
            if (!v)
                return usageError("--activation needs a value");
            if (std::strcmp(v, "start") == 0)
                activation = 1;
            else if (std::strcmp(v, "api") == 0)
                activation = 0;
            else if (std::strcmp(v, "methods") == 0)
                activation = 2;
            else
                return usageError("--activation must be start, api or methods");
            continue;
        }
        if (name == "class-library" && mode != RunMode::Cleaning) {
            const char* v = optionValue();
            if (!v)
                return usageError("--class-library needs a value");
            if (std::strcmp(v, "vcl") == 0 || std::strcmp(v, "VCL") == 0)
                library = instrumenter::ClassLibrary::Vcl;
            else if (std::strcmp(v, "clx") == 0 || std::strcmp(v, "CLX") == 0)
                library = instrumenter::ClassLibrary::Clx;
            else if (std::strcmp(v, "fmx") == 0 || std::strcmp(v, "FMX") == 0)
                library = instrumenter::ClassLibrary::Fmx;
            else
                return usageError("--class-library must be vcl, clx or fmx");
            continue;
        }
        if (name == "define" && mode != RunMode::Cleaning) {
            const char* v = optionValue();
            if (!v)
                return usageError("--define needs a value");
            extraSymbols += std::string(" ") + v;
            continue;
        }
        if (IsProjectOption(name)) {
            const std::string error = TakeProjectOption(name, optionValue(), in, ideNumber);
            if (!error.empty())
                return usageError(error);
            continue;
        }
        bool on = true;
        std::string flag = name;
        if (flag.compare(0, 3, "no-") == 0) {
            on = false;
            flag = flag.substr(3);
        }
        bool known = false;
        for (std::size_t k = 0; k < std::size(kFlags); ++k) {
            if (flag == kFlags[k].name && (kFlags[k].modes & bit) && !hasInline) {
                given[k] = on;
                known = true;
            }
        }
        if (!known)
            return usageError("unknown option '" + a + "'");
    }
    if (in.projectPath.empty())
        return usageError("no project given");
    if (!platform::FileExists(in.projectPath)) {
        std::fprintf(stderr, "Tempograf: File does not exist: %s\n", in.projectPath.c_str());
        return 1;
    }

    const std::string programDir = platform::ExecutableDirectory();
    shell::SetLanguageDirectory(programDir);
    shell::SetLanguage(shell::ReadCfgString("LANGUAGE", "ENGLISH"));
    in.ideNumber = SelectedIdeNumber(ideNumber, ideParameter);
    project::ProjectOptions options = project::ReadProjectOptions(in);
    if (mode == RunMode::Profiling && options.warnings.noExeDir) {
        // As the Instrument button: the output directory comes with the first compilation.
        const std::string text = shell::LangText("NoExeDir", "Exe output directory does not exist !!!") + "\n" +
                                 shell::LangText("NoExeDir2", "Will be created by compilation !");
        platform::ShowMessage(text.c_str());
        return 1;
    }
    if (!extraSymbols.empty())
        options.definedSymbols += extraSymbols;
    shell::SetProfileIniPath(options.profileIniPath);
    const bool iniExists = shell::ProfileIniExists();

    // The main window's state: registry preferences at start-up, then profile.ini when the
    // project is read, then what the command line says.
    RunSettings s;
    for (std::size_t k = 0; k < std::size(kFlags); ++k) {
        const Flag& f = kFlags[k];
        if (!f.member)
            continue;
        bool v = s.*f.member;
        if (f.regName)
            v = shell::ReadRegInt(f.regName, f.regDefault) != 0;
        if (f.iniName && iniExists)
            v = shell::ReadProfileIniInt(f.iniName, v ? 1 : 0) != 0;
        s.*f.member = v;
    }
    s.noOnlineWindow = shell::ReadRegInt("NOONOPWIN", 0) != 0;
    if (iniExists)
        s.noOnlineWindow = shell::ReadProfileIniInt("NOONOPWIN", s.noOnlineWindow ? 1 : 0) != 0;
    s.activation = shell::ReadRegInt("AUTO", 1);
    if (iniExists)
        s.activation = shell::ReadProfileIniInt("AUTOSTART", s.activation);
    if (s.activation < 0 || s.activation > 2)
        s.activation = 1;
    int rtlib = shell::ReadRegInt("RTLIB", 0);
    if (iniExists)
        rtlib = shell::ReadProfileIniInt("RTLIB", rtlib);
    const std::string second = project::SecondClassLibrary(options.ideNumber);
    s.library = instrumenter::ClassLibrary::Vcl;
    if (rtlib == 1 && second == "CLX")
        s.library = instrumenter::ClassLibrary::Clx;
    else if (rtlib == 1 && second == "FMX")
        s.library = instrumenter::ClassLibrary::Fmx;
    s.packagesEnabled = project::PackagesAvailable(options.ideNumber);
    if (s.callGraph) {
        // Call graphs exclude these two (the window reads them only without call graphs).
        s.deactivate = false;
        s.inherited = false;
    }

    bool explicitCallGraph = false;
    for (std::size_t k = 0; k < std::size(kFlags); ++k) {
        if (!given[k])
            continue;
        const Flag& f = kFlags[k];
        if (std::strcmp(f.name, "online-window") == 0)
            s.noOnlineWindow = !*given[k];
        else
            s.*f.member = *given[k];
        if (std::strcmp(f.name, "call-graph") == 0)
            explicitCallGraph = true;
    }
    if (activation)
        s.activation = *activation;
    if (library)
        s.library = *library;
    if (s.deactivate || s.inherited) {
        if (explicitCallGraph && s.callGraph)
            return usageError("--call-graph cannot be combined with --deactivate or --inherited");
        s.callGraph = false;
    }
    if (!s.deactivate)
        s.deactivateAndDelete = false;
    if (!s.packagesEnabled && s.packages)
        s.packagesEnabled = true; // asked for on the command line: packages are processed
    s.language = shell::GetLanguage();

    if (mode != RunMode::Cleaning)
        project::MarkProfileIni(options);

    instrumenter::RunInput input;
    input.mode = mode;
    input.project = options;
    input.settings = s;
    input.programDir = programDir;
    int pause = shell::ReadCfgInt("PAUSE", 0);
    if (pause > 2)
        pause /= 2;
    input.pauseMs = pause;
    input.stamp = instrumenter::ProgramRunStamp();

    Console console;
    for (const std::string& line : options.logLines)
        console.Log(line);
    std::string lastStatus;
    instrumenter::RunCallbacks cb;
    cb.log = [&](const std::string& line) { console.Log(line); };
    cb.status = [&](const std::string& text) { lastStatus = text; };
    cb.progress = [&](int done, int total, const std::string& file) { console.Progress(done, total, file); };
    cb.notice = [&](const std::string& text) {
        console.ClearProgress();
        std::fflush(stdout);
        platform::ShowMessage(text.c_str());
    };
    cb.text = [](const std::string& key, const std::string& english) { return shell::LangText(key, english); };
    const instrumenter::RunReport report = instrumenter::RunInstrumentation(input, cb);
    console.ClearProgress();
    if (report.endedEarly) {
        if (!lastStatus.empty())
            std::fprintf(stderr, "profiler %s: %s\n", cmd, lastStatus.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int RunProfileCommand(int argc, char** argv) { return RunCommand(RunMode::Profiling, argc, argv); }
int RunPostMortemCommand(int argc, char** argv) { return RunCommand(RunMode::PostMortem, argc, argv); }
int RunCleanCommand(int argc, char** argv) { return RunCommand(RunMode::Cleaning, argc, argv); }
