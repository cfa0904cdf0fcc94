// "profiler remote instrument|clean|view": the three requests another program sends to the
// running profiler of this user (its current project is instrumented, cleaned or viewed).
#include "cli/args/argument_reader.h"
#include "cli/commands.h"

#include "shell/ui/program.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

int RunRemoteCommand(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: profiler remote instrument|clean|view\n\n"
        "Asks the profiler window that runs for this user to instrument (without the backup\n"
        "question), clean or load and view its current project. After an instrumentation or\n"
        "cleaning run that window ends (exit code 1 when the run logged warnings).\n"
        "Exit code: 0 request delivered, 1 no profiler running, 2 usage error.\n";
    std::vector<std::string> words;
    cli::ArgumentReader r(argc, argv);
    // Collects each argument as a plain word, options too, because exactly one word is allowed and
    // its position needs no further reading.
    while (r.Next())
        words.push_back(r.Arg());
    // Help() is asked about the argument read last, which is the only one when there is a single
    // word.
    if (words.size() == 1 && r.Help()) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const char* request = nullptr;
    // The comparison is exact, so "Clean" is refused. With no word or several, `request` stays
    // null and the usage error follows.
    for (const auto& [word, text] : {std::pair{"instrument", "INSTRUMENT"}, {"clean", "CLEAN"}, {"view", "VIEW"}}) {
        if (words.size() == 1 && words[0] == word)
            request = text;
    }
    if (!request)
        return cli::UsageError("remote", "", kUsage); // one word, nothing else
    // Created only after the checks, so help and usage errors start no Qt. Qt keeps a reference to
    // argc, which lives as long as this function.
    QCoreApplication app(argc, argv);
    if (!ui::SendToRunningProfiler(QString::fromLatin1(request))) {
        std::fputs("profiler remote: no profiler window is running\n", stderr);
        return 1;
    }
    return 0;
}
