// Entry of the profiler program: dispatches headless subcommands; without one (or with a
// project path and the IDE's switches) it is the window program.
#include "cli/commands.h"
#include "shell/ui/program.h"

#include <cstdio>
#include <cstring>

namespace {

// Drives both the dispatch in main and the help text, so a new entry appears in both. The closing
// null entry is visited by the range loops too, which is why they test name before using it.
const CliCommand kCommands[] = {
    {"options", "what a project's option file gives a run (symbols, switches, paths)", RunOptionsCommand},
    {"report", "one run of a result set as the viewer's tables, call graph, CSV or history", RunReportCommand},
    {"view", "the viewer window for a result set", RunViewCommand},
    {"profile", "instrument a project for profiling", RunProfileCommand},
    {"postmortem", "instrument a project for post-mortem review", RunPostMortemCommand},
    {"clean", "remove all inserted statements from a project's sources", RunCleanCommand},
    {"tune", "leave short routines out pass by pass: instrument, build, run (PROJECT --build C --run C)", RunTuneCommand},
    {"screenshots", "render every window to PNG files (DIR [--language NAME] [--project P] [--result R] ...)",
     RunScreenshotsCommand},
    {"remote", "ask the running profiler to instrument, clean or view (instrument|clean|view)", RunRemoteCommand},
    {"open-source", "open a source file at a line (PATH;LINE) in the editor", RunOpenSourceCommand},
    {"recover", "put back the source backups an interrupted run left behind", RunRecoverCommand},
    {"control", "start, stop, write, clear or ask a running measured program (PROGRAM|PID COMMAND)", RunControlCommand},
    {nullptr, nullptr, nullptr},
};

// The stream is a parameter because requested help belongs on stdout, while help after an unknown
// command goes to stderr.
void PrintHelp(FILE* out)
{
    std::fputs("Tempograf - execution-time profiler for Object Pascal programs\n\n"
               "usage: profiler [PROJECT [/Dn] [/PROFILE|/CLEAN|/VIEW]]   the main window\n"
               "       profiler COMMAND [arguments]   (profiler COMMAND --help for details)\n\n"
               "commands:\n",
               out);
    for (const CliCommand& c : kCommands) {
        if (c.name)
            std::fprintf(out, "  %-12s %s\n", c.name, c.synopsis);
    }
    std::fputs("  --help       this text\n", out);
}

} // namespace

// Tests run from the most specific to the most general: no argument, help, a known command, an
// unknown dash option, and finally anything else for the window program.
int main(int argc, char** argv)
{
    if (argc < 2)
        return ui::RunWindowProgram(argc, argv);
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp(stdout);
        return 0;
    }
    for (const CliCommand& c : kCommands) {
        // The command's own name becomes its argv[0]: "profiler view a.txt" has argc 3 here, and
        // RunViewCommand gets argc 2 with "view" and "a.txt".
        if (c.name && std::strcmp(argv[1], c.name) == 0)
            return c.run(argc - 1, argv + 1);
    }
    // Only a leading dash is refused. Switches such as "/CLEAN" start with a slash and pass on,
    // and so does a misspelt command name, which the window program then receives like a project
    // path.
    if (argv[1][0] == '-') {
        std::fprintf(stderr, "profiler: unknown command '%s'\n", argv[1]);
        PrintHelp(stderr);
        return 2;
    }
    // A project or result path, "/D" + IDE number, a mode switch: the window program.
    return ui::RunWindowProgram(argc, argv);
}
