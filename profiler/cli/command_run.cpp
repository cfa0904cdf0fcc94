// "profiler profile|postmortem|clean PROJECT": the instrumentation, post-mortem and cleaning runs
// without a window. Options left unset take the stored preference (registry), then the
// project's profile.ini, as the main window would; the log goes to stdout line by line.
#include "cli/commands.h"
#include "cli/args/argument_reader.h"
#include "cli/project_arguments.h"

#include "instrumenter/instrumentation_run.h"
#include "instrumenter/run_input.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/message_sink.h"
#include "project/ide_table.h"
#include "project/project_options.h"
#include "project/runtime_choice.h"
#include "project/runtime_target.h"
#include "common/language.h"
#include "common/option_table.h"
#include "common/settings.h"

#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using instrumenter::RunMode;
using instrumenter::RunSettings;

// The result is a bit to test, not an index: Usage ands it with the runs mask of each option, and
// TakeRunOption hands it to TableFlag, so one table entry can serve several runs.
unsigned RunKind(RunMode mode)
{
    switch (mode) {
    case RunMode::Profiling: return common::kProfileRun;
    case RunMode::PostMortem: return common::kPostMortemRun;
    case RunMode::Cleaning: return common::kCleanRun;
    }
    // Reached only by a value outside the three enumerators, which then counts as a profiling run;
    // CommandName falls back the same way.
    return common::kProfileRun;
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

// Builds the text from fixed parts and from the option table filtered by run kind. The options
// written out by hand here have their counterparts in TakeRunOption, so a change to one needs the
// same change in the other.
std::string Usage(RunMode mode)
{
    std::string u = "usage: profiler " + std::string(CommandName(mode)) + " PROJECT [options]\n\n";
    switch (mode) {
    case RunMode::Profiling:
        u += "Instruments the project for profiling: every routine of the program file, the units of the\n"
             "project directory, the search path (and optionally the library path) gets entry and exit\n"
             "statements guarded by {$IFDEF PROFILE}. Writes proflst.asc and profile.ini to the output\n"
             "directory and copies libchronolib.so, libeichlib.so and libsteuerlib.so there (with --target,\n"
             "the Windows DLLs) and the interface unit into the project directory. Build with -dPROFILE\n"
             "and run the program.\n";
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
         "There is no backup question: back up your sources yourself. Each file is rewritten through a\n"
         "NAME_SAV backup; a run that finds such backups (left by an interrupted run) changes nothing\n"
         "and asks for \"profiler recover PROJECT\".\n\n"
         "Options (each flag also as --no-FLAG; a flag left unset takes the stored preference from the\n"
         "registry store, then the project's profile.ini, as the main window would):\n";
    const unsigned kind = RunKind(mode);
    for (const common::OptionSpec& f : common::OptionTable()) {
        if (!(f.runs & kind))
            continue;
        // Two spaces, two dashes, the flag padded to 24 and one space make 29 characters before
        // the help text, the same indent the handwritten option lines use. snprintf cuts a line
        // that would not fit into the 160 bytes.
        char line[160];
        std::snprintf(line, sizeof line, "  --%-24s %s\n", f.flag, f.help);
        u += line;
    }
    if (mode == RunMode::Profiling)
        u += "  --activation MODE          start (at program start), api (by API call) or methods (by\n"
             "                             invoking selected methods)\n";
    if (mode != RunMode::Cleaning)
        u += "  --class-library LIB        vcl, clx or fmx: the interface unit Chronint, Chronintc or Chronintf\n";
    if (mode != RunMode::Cleaning)
        u += "  --target T                 win64 or win32: a Windows program cross-compiled by Free Pascal;\n"
             "                             Chronolib.dll, Eichlib.dll, Steuerlib.dll and tempograf-control.exe\n"
             "                             are copied instead of the shared libraries (default: the\n"
             "                             Windows TargetOS of a Lazarus build mode, else the host's).\n"
             "                             A Delphi XE2+ project (IDE 13 and above) is a Windows program:\n"
             "                             its platform decides (--platform 32: win32, 64: win64)\n";
    u += "  --define SYMBOLS           further conditional symbols (\",\" or \";\" separated), e.g. FPC;UNIX\n";
    u += "  --ide N                    IDE number 1..21 whose option file is read (default: as at start-up)\n"
         "  /DN                        the IDE in its stored form (IDE number + 2)\n"
         "  --config C                 Debug, Release or a user configuration (IDE 10 and above), or a\n"
         "                             Lazarus build mode (default: the active one)\n"
         "  --platform P               32 or 64 (IDE 13 and above): the Windows platform whose options\n";
    // Cleaning skips the runtime choice in RunCommand, so for it the platform only selects which
    // options are read.
    u += mode == RunMode::Cleaning ? "                             are read\n"
                                   : "                             are read and whose runtime DLLs are copied\n";
    u += "  --help                     this text\n\n"
         "The log is written to stdout line by line; on a terminal a progress line follows it.\n"
         "One run at a time works on a project: while another one does, this one is refused.\n"
         "Exit code: 0 the run completed (warnings are counted in the log), 1 it ended early or was\n"
         "refused, the project does not exist or a file was left alone because inserted text in it\n"
         "was changed by hand, 2 usage error.\n";
    return u;
}

// The progress line on a terminal: redrawn in place, cleared before every log line.
struct Console {
    // Tested once at construction; ExecuteRun turns it off for a captured run so that no progress
    // is drawn.
    bool terminal = isatty(STDOUT_FILENO) != 0;
    // True while progress text stands on the current terminal row without a newline after it.
    bool progressShown = false;
    // Not owned. It points into the caller's ProfileRunCapture, which has to outlive the console.
    std::vector<std::string>* captured = nullptr; // the log kept instead of written

    void ClearProgress()
    {
        // The flag keeps the escape sequence (return to column one, erase to the end of the row)
        // out of redirected output, where Progress never sets it.
        if (progressShown) {
            std::fputs("\r\033[K", stdout);
            progressShown = false;
        }
    }
    void Log(const std::string& line)
    {
        if (captured) {
            captured->push_back(line);
            return;
        }
        // Without this the log line would be appended to the progress text still standing on the
        // row.
        ClearProgress();
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        // Stdout is normally block buffered when it goes to a pipe or file; the flush lets a
        // reader see each line as it is logged.
        std::fflush(stdout);
    }
    void Progress(int done, int total, const std::string& file)
    {
        if (!terminal)
            return;
        ClearProgress();
        // A call with no total or no file name just erases the progress line.
        if (total <= 0 || file.empty())
            return;
        std::string name = file;
        // Keeps the end of a long path, where the file name is: 80 characters become "..." plus
        // the last 57, so 60 in all. A line that wrapped could not be erased, since the carriage
        // return only reaches the start of the last row.
        if (name.size() > 60)
            name = "..." + name.substr(name.size() - 57);
        std::printf("[%d/%d] %s", done, total, name.c_str());
        // The text has no newline, so a line buffered terminal would not show it without the
        // flush.
        std::fflush(stdout);
        progressShown = true;
    }
};

// What a run's command line says; options left unset take the stored preferences.
struct RunArguments {
    ProjectArguments project;
    std::string extraSymbols;
    // Indexed by option id, with three states: empty leaves the stored preference alone, true and
    // false override it.
    std::vector<std::optional<bool>> given = std::vector<std::optional<bool>>(common::kOptionCount);
    std::optional<int> activation;
    std::optional<common::ClassLibrary> library;
    // Stays empty without --target, which leaves the decision to ChooseRuntimeTarget.
    std::optional<project::RuntimeTarget> target;
};

// A message box's lines as one line of stderr.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    return text;
}

int RunUsageError(RunMode mode, const std::string& text)
{
    return cli::UsageError(CommandName(mode), text, Usage(mode));
}

// Takes the current option when this run reads it. False for an option the run does not know.
bool TakeRunOption(RunMode mode, cli::ArgumentReader& r, RunArguments& a)
{
    const unsigned kind = RunKind(mode);
    if (r.Valued("activation") && (kind & common::kProfileRun)) {
        // The accepted words and the values stored for them come from the same table, so a new
        // activation mode needs no change in this function, only in the error and help texts.
        std::vector<std::string> words;
        for (const common::ActivationSpec& choice : common::ActivationTable())
            words.emplace_back(choice.word);
        const std::optional<std::string> v =
            r.Choice(words, "--activation needs a value", "--activation must be start, api or methods");
        for (const common::ActivationSpec& choice : common::ActivationTable()) {
            if (v && *v == choice.word)
                a.activation = choice.value;
        }
        // True even after a bad value: the option itself was recognised, and false would make
        // ReadRunArguments report it as unknown.
        return true;
    }
    if (r.Valued("class-library") && mode != RunMode::Cleaning) {
        const std::optional<std::string> v = r.Value("--class-library needs a value");
        common::ClassLibrary chosen = common::ClassLibrary::Vcl;
        // Three outcomes: a missing value leaves the library unset, an unreadable one fails, and
        // only a parsed one is stored.
        if (v && !common::ParseClassLibrary(*v, chosen))
            r.Fail("--class-library must be vcl, clx or fmx");
        else if (v)
            a.library = chosen;
        return true;
    }
    if (r.Valued("target") && mode != RunMode::Cleaning) {
        const std::optional<std::string> v = r.Value("--target must be win64 or win32");
        project::RuntimeTarget chosen;
        if (v && !project::ParseRuntimeTarget(*v, chosen))
            r.Fail("--target must be win64 or win32");
        else if (v)
            a.target = chosen;
        return true;
    }
    // Every run takes the project's symbols as the others do: the same command line serves
    // profile, postmortem and clean.
    if (r.Valued("define")) {
        // Repeated options add up, each with a leading space: "--define A --define B" gives " A
        // B", which RunCommand can append to the project's symbols without a separator.
        if (const std::optional<std::string> v = r.Value("--define needs a value"))
            a.extraSymbols += " " + *v;
        return true;
    }
    bool on = true;
    if (const common::OptionSpec* spec = r.TableFlag(kind, on)) {
        // A flag given twice overwrites its slot, so the last one on the command line wins.
        a.given[std::size_t(spec->id)] = on;
        return true;
    }
    return false;
}

// Reads the command line into `a`. -1 to go on, else the exit code (0 after the help, 2).
int ReadRunArguments(RunMode mode, int argc, char** argv, RunArguments& a)
{
    cli::ArgumentReader r(argc, argv);
    while (r.Next()) {
        // Help ends the reading at once with code 0, before the check for a missing project, so it
        // works without one.
        if (r.Help()) {
            std::fputs(Usage(mode).c_str(), stdout);
            return 0;
        }
        if (!TakeProjectArgument(r, a.project) && !TakeRunOption(mode, r, a))
            r.Fail("unknown option '" + r.Arg() + "'");
    }
    // Tested before the project path, so that a mistyped option is reported rather than a missing
    // project.
    if (r.Failed())
        return RunUsageError(mode, r.Error());
    if (a.project.in.projectPath.empty())
        return RunUsageError(mode, "no project given");
    return -1;
}

// The main window's state: registry preferences at start-up, then profile.ini when the project
// is read, then what the command line says. Empty, or the usage error.
std::string ChosenSettings(const RunArguments& a, const project::ProjectOptions& options, RunSettings& s)
{
    // The order of the layers matters: each later source overwrites the earlier one, from registry
    // to profile.ini to command line.
    common::LoadOptionsFromRegistry(s);
    int rtlib = common::ReadRegInt(common::kClassLibraryKey, 0);
    if (common::ProfileIniExists()) {
        common::RestoreOptionsFromProfileIni(s);
        // The registry value serves as the default here, so a profile.ini without this key keeps
        // it.
        rtlib = common::ReadProfileIniInt(common::kClassLibraryKey, rtlib);
    }
    // The stored index is translated with the second class library of the selected IDE, so the
    // same number need not mean the same library under every IDE.
    s.library = common::ClassLibraryFromIndex(rtlib, project::SecondClassLibrary(options.ideNumber));
    s.packagesEnabled = project::PackagesAvailable(options.ideNumber);

    bool explicitCallGraph = false;
    for (const common::OptionSpec& f : common::OptionTable()) {
        const std::optional<bool>& g = a.given[std::size_t(f.id)];
        if (!g)
            continue;
        // An inverted flag is worded as the opposite of its member: given plainly it stores false,
        // given as --no-FLAG it stores true.
        s.*f.member = f.flagInverted ? !*g : *g;
        // Set for --no-call-graph as well; the test below therefore also looks at the resulting
        // value before it reports a conflict.
        if (f.id == common::Option::CallGraph)
            explicitCallGraph = true;
    }
    if (a.activation)
        s.activation = *a.activation;
    if (a.library)
        s.library = *a.library;
    // The call graph excludes both of these settings. With --deactivate, a call graph from the
    // stored preferences is dropped silently, while an explicit --call-graph is a usage error.
    if (s.deactivate || s.inherited) {
        if (explicitCallGraph && s.callGraph)
            return "--call-graph cannot be combined with --deactivate or --inherited";
        s.callGraph = false;
    }
    // This setting only counts together with deactivate, so it is cleared here even if a
    // preference or a flag had set it.
    if (!s.deactivate)
        s.deactivateAndDelete = false;
    if (!s.packagesEnabled && s.packages)
        s.packagesEnabled = true; // asked for on the command line: packages are processed
    return {};
}

// Runs the instrumentation with its log on stdout (or kept in capture). The exit code.
int ExecuteRun(const instrumenter::RunInput& input, ProfileRunCapture* capture)
{
    const char* cmd = CommandName(input.mode);
    Console console;
    if (capture) {
        console.terminal = false;
        console.captured = &capture->log;
        // The paths are handed over before the run starts, so the caller has them even when it
        // ends early.
        capture->swoFilePath = input.project.swoFilePath;
        capture->resultFilePath = input.project.resultFilePath;
    }
    // Lines already collected in the project data come first, ahead of anything the run itself
    // logs.
    for (const std::string& line : input.project.logLines)
        console.Log(line);
    // Only the latest status text is kept; if the run ends early it becomes the reason shown on
    // stderr.
    std::string lastStatus;
    instrumenter::RunCallbacks cb;
    // These callbacks hold references to locals of this function, so they must not be called after
    // it returns.
    cb.log = [&](const std::string& line) { console.Log(line); };
    cb.status = [&](const std::string& text) { lastStatus = text; };
    cb.progress = [&](int done, int total, const std::string& file) { console.Progress(done, total, file); };
    // The erased progress row is flushed out before the message appears, so the two do not mix on
    // the terminal.
    cb.notice = [&](const std::string& text) {
        console.ClearProgress();
        std::fflush(stdout);
        platform::ShowMessage(text.c_str());
    };
    cb.text = [](const std::string& key, const std::string& english) { return common::LangText(key, english); };
    const instrumenter::RunReport report = instrumenter::RunInstrumentation(input, cb);
    console.ClearProgress();
    // Stored before the exit code is worked out, so a failing run still delivers its report.
    if (capture)
        capture->report = report;
    if (report.endedEarly) {
        if (!lastStatus.empty())
            std::fprintf(stderr, "profiler %s: %s\n", cmd, lastStatus.c_str());
        return 1;
    }
    // The run did complete here, but files left alone still give exit code 1 so that a script
    // notices them.
    if (report.filesWithChangedInsertions > 0) {
        std::fprintf(stderr, "profiler %s: %d file(s) left as they were: inserted text changed by hand (see the log)\n",
                     cmd, report.filesWithChangedInsertions);
        return 1;
    }
    return 0;
}

// The shared path of all three commands. Arguments, project file, runtime and settings are checked
// in turn, and each failure returns before the instrumentation starts. On those early returns a
// given capture stays untouched.
int RunCommand(RunMode mode, int argc, char** argv, ProfileRunCapture* capture = nullptr)
{
    RunArguments a;
    // Zero counts as a final code too, since help was printed; only -1 goes on.
    if (const int code = ReadRunArguments(mode, argc, argv, a); code >= 0)
        return code;
    project::ProjectOptionsInput& in = a.project.in;
    if (!platform::FileExists(in.projectPath)) {
        std::fprintf(stderr, "Tempograf: File does not exist: %s\n", in.projectPath.c_str());
        return 1;
    }

    const std::string programDir = platform::ExecutableDirectory();
    common::SetLanguageDirectory(programDir);
    common::SetLanguage(common::ReadCfgString("LANGUAGE", "ENGLISH"));
    // Has to be set before the options are read, because ReadProjectOptions takes the IDE number
    // from this input.
    in.ideNumber = SelectedIdeNumber(a.project);
    project::ProjectOptions options = project::ReadProjectOptions(in);
    // The runtime, decided before anything is changed: a Delphi XE2+ project's platform, else
    // --target, else the Windows target a Lazarus build mode names, else the host's.
    if (mode != RunMode::Cleaning) {
        const project::RuntimeChoice runtime = project::ChooseRuntimeTarget(options, a.target);
        if (!runtime.conflict.empty())
            return RunUsageError(mode, runtime.conflict);
        options.runtimeTarget = runtime.target;
        // Checked before the output directories are created, so a run refused for a missing
        // runtime leaves none behind.
        if (const std::string missing = project::MissingRuntimeText(programDir, runtime.target); !missing.empty()) {
            std::fprintf(stderr, "profiler %s: %s\n", CommandName(mode), OneLine(missing).c_str());
            return 1;
        }
        project::CreateLazarusOutputDirectories(options);
    }
    // Only profiling stops at this warning; the other two runs carry on.
    if (mode == RunMode::Profiling && options.warnings.noExeDir) {
        // As the Instrument button: the output directory comes with the first compilation.
        const std::string text = common::LangText("NoExeDir", "Exe output directory does not exist !!!") + "\n" +
                                 common::LangText("NoExeDir2", "Will be created by compilation !");
        platform::ShowMessage(text.c_str());
        return 1;
    }
    if (!a.extraSymbols.empty())
        options.definedSymbols += a.extraSymbols;
    // Has to come before ChosenSettings, whose profile.ini calls take no path and rely on the one
    // set here.
    common::SetProfileIniPath(options.profileIniPath);

    RunSettings s;
    if (const std::string error = ChosenSettings(a, options, s); !error.empty())
        return RunUsageError(mode, error);
    return ExecuteRun(instrumenter::MakeRunInput(mode, options, s, programDir), capture);
}

} // namespace

int RunProfileCommand(int argc, char** argv) { return RunCommand(RunMode::Profiling, argc, argv); }
int RunPostMortemCommand(int argc, char** argv) { return RunCommand(RunMode::PostMortem, argc, argv); }
int RunCleanCommand(int argc, char** argv) { return RunCommand(RunMode::Cleaning, argc, argv); }
// Same run as RunProfileCommand, but the log lines go into the capture instead of stdout; error
// messages still go to stderr.
int RunProfileCommandCaptured(int argc, char** argv, ProfileRunCapture& capture)
{
    return RunCommand(RunMode::Profiling, argc, argv, &capture);
}
