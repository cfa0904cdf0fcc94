// "profiler tune PROJECT --build COMMAND --run COMMAND [--passes N]": the deactivation workflow to
// its end. Each pass instruments with "Deact. methods consuming < 1us" and "and do not instrument
// in future", runs the user's build and run commands, and reads what the run measured and listed;
// it stops when a run lists no new routine or after N passes, leaving the sources instrumented as
// the last pass built them.
#include "cli/args/argument_reader.h"
#include "cli/commands.h"

#include "instrumenter/procedure_list.h"
#include "platform/file_system.h"
#include "platform/named_mutex.h"
#include "platform/program_start.h"
#include "viewer/run_navigation.h"
#include "viewer/viewer_session.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kDefaultPasses = 10;

const char* const kUsage =
    "usage: profiler tune PROJECT --build \"COMMAND\" --run \"COMMAND\" [--passes N] [profile options]\n\n"
    "Leaves the program's short routines out, pass by pass, until a run lists nothing new or N passes\n"
    "(default 10) are done. Each pass instruments the project as \"profiler profile PROJECT --deactivate\n"
    "--deactivate-and-delete\" would (the routines listed in the program's .swo get no statements),\n"
    "then runs the build command and the run command, each once, as /bin/sh -c COMMAND in the current\n"
    "directory; the run's measured program appends the routines it found short to the .swo. A line per\n"
    "pass tells the routines instrumented and left out, the calls measured, the run command's time and\n"
    "how many routines the run listed anew. The sources stay instrumented as the last pass built them.\n\n"
    "Every other option is handed to the instrumentation (see profiler profile --help); --call-graph\n"
    "does not go with deactivation.\n\n"
    "Exit code: 0 the passes ran, 1 an instrumentation, build or run failed (a command's exit code\n"
    "other than 0 counts as failed) or the run left no results, 2 usage error.\n";

int UsageError(const std::string& text) { return cli::UsageError("tune", text, kUsage); }

std::unordered_set<std::string> Listed(const std::string& swoPath)
{
    std::string bytes;
    if (!platform::ReadWholeFile(swoPath, bytes))
        return {};
    return instrumenter::ParseDeactivationList(bytes);
}

// Runs a command the user typed, unchanged, through the shell. Its exit code, or -1.
int RunUserCommand(const std::string& command)
{
    std::fflush(stdout);
    std::string error;
    const int code = platform::RunAndWait({"/bin/sh", "-c", command}, error);
    if (code < 0)
        std::fprintf(stderr, "profiler tune: %s\n", error.c_str());
    return code;
}

// The calls measured in the result set's last run; -1 when it cannot be loaded.
long long MeasuredCalls(const std::string& resultFile)
{
    if (!platform::FileExists(resultFile))
        return -1;
    platform::NamedMutex interlock;
    // The program may still be writing its result files; it holds this mutex meanwhile.
    if (!interlock.Acquire("StopTempograf", 3000))
        return -1;
    viewer::ViewerSession m;
    m.Options.SetFileNames(resultFile);
    viewer::RunButtons buttons;
    int32_t result = viewer::StartViewing(m, true, 0, 0, 0, 0, buttons);
    if (result >= 0 && m.Run.LastRun != m.Run.CurrentRun)
        result = viewer::RunNr(m, m.Run.LastRun, buttons);
    interlock.Release();
    if (result < 0)
        return -1;
    long long calls = 0;
    for (int i = 1; i <= m.Run.MethodCount; ++i)
        calls += m.Run.Rec(i).Calls;
    return calls;
}

} // namespace

int RunTuneCommand(int argc, char** argv)
{
    std::string build, run;
    int passes = kDefaultPasses;
    std::vector<std::string> profileArgs = {"profile"};
    cli::ArgumentReader r(argc, argv);
    while (r.Next()) {
        if (r.Help()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (r.Valued("build") || r.Valued("run")) {
            const std::string option = "--" + r.Name();
            if (const std::optional<std::string> command = r.NonEmptyValue(option + " needs a command"))
                (r.Name() == "build" ? build : run) = *command;
        } else if (r.Valued("passes")) {
            if (const std::optional<long> n =
                    r.Whole(1, 1000, "--passes needs a number", "--passes must be a number from 1 to 1000"))
                passes = int(*n);
        } else if (r.Flag("call-graph")) {
            r.Fail("--call-graph cannot be combined with deactivation");
        } else {
            profileArgs.push_back(r.Arg()); // the instrumentation's own
        }
    }
    if (r.Failed())
        return UsageError(r.Error());
    if (build.empty() || run.empty())
        return UsageError("--build and --run are both needed");
    // Given last, so that they hold whatever the stored preferences or other options say.
    profileArgs.push_back("--deactivate");
    profileArgs.push_back("--deactivate-and-delete");

    for (int pass = 1; pass <= passes; ++pass) {
        std::vector<char*> args;
        args.reserve(profileArgs.size() + 1);
        for (std::string& s : profileArgs)
            args.push_back(s.data());
        args.push_back(nullptr);
        ProfileRunCapture capture;
        const int profiled = RunProfileCommandCaptured(int(args.size()) - 1, args.data(), capture);
        if (profiled != 0) {
            for (const std::string& line : capture.log)
                std::fprintf(stderr, "%s\n", line.c_str());
            std::fprintf(stderr, "profiler tune: pass %d: the instrumentation failed (log above)\n", pass);
            return profiled;
        }
        // The run's notice points to its log, which tune keeps: its warnings are shown here.
        for (const std::string& line : capture.log) {
            if (line.rfind("***", 0) == 0)
                std::fprintf(stderr, "pass %d: %s\n", pass, line.c_str());
        }
        const std::unordered_set<std::string> before = Listed(capture.swoFilePath);

        if (const int code = RunUserCommand(build); code != 0) {
            std::fprintf(stderr, "profiler tune: pass %d: the build command failed (exit code %d)\n", pass, code);
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        const int code = RunUserCommand(run);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != 0) {
            std::fprintf(stderr, "profiler tune: pass %d: the run command failed (exit code %d)\n", pass, code);
            return 1;
        }
        const long long calls = MeasuredCalls(capture.resultFilePath);
        if (calls < 0) {
            std::fprintf(stderr, "profiler tune: pass %d: no results of the run in %s\n", pass,
                         capture.resultFilePath.c_str());
            return 1;
        }
        int added = 0;
        for (const std::string& name : Listed(capture.swoFilePath))
            added += before.count(name) ? 0 : 1;
        std::printf("pass %d: %d routines instrumented, %d left out; %lld calls measured; run %.2f s; "
                    "%d routines listed anew\n",
                    pass, capture.report.instrumentedRoutines, capture.report.routinesLeftOut, calls, seconds, added);
        std::fflush(stdout);
        if (added == 0) {
            std::printf("The last run listed nothing new: tuning is done (%s).\n", capture.swoFilePath.c_str());
            return 0;
        }
    }
    std::printf("Stopped after pass %d; the last run still listed new routines: \"profiler tune\" again goes on.\n",
                passes);
    return 0;
}
