// "profiler remote instrument|clean|view": the three requests another program sends to the
// running profiler of this user (its current project is instrumented, cleaned or viewed).
#include "cli/commands.h"

#include "shell/ui/program.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

// Turns one command word into an upper-case request and passes it to ui::SendToRunningProfiler,
// whose result decides between exit codes 0 and 1. The word must be the sole argument and match
// exactly.
int RunRemoteCommand(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: profiler remote instrument|clean|view\n\n"
        "Asks the profiler window that runs for this user to instrument (without the backup\n"
        "question), clean or load and view its current project. After an instrumentation or\n"
        "cleaning run that window ends (exit code 1 when the run logged warnings).\n"
        "Exit code: 0 request delivered, 1 no profiler running, 2 usage error.\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const char* request = nullptr;
    if (argc == 2 && std::strcmp(argv[1], "instrument") == 0)
        request = "INSTRUMENT";
    else if (argc == 2 && std::strcmp(argv[1], "clean") == 0)
        request = "CLEAN";
    else if (argc == 2 && std::strcmp(argv[1], "view") == 0)
        request = "VIEW";
    // A wrong word, a missing word and an extra argument all arrive here, since each match above
    // also requires argc == 2.
    if (!request) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Created only once the request is known to be valid, so help and usage errors return without
    // setting up Qt.
    QCoreApplication app(argc, argv);
    if (!ui::SendToRunningProfiler(QString::fromLatin1(request))) {
        std::fputs("profiler remote: no profiler window is running\n", stderr);
        return 1;
    }
    return 0;
}
