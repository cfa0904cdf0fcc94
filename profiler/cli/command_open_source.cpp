// "profiler open-source PATH;LINE": the editor link as the call graph uses it, for scripts and
// tests.
#include <cstdio>
#include <string>

#include "cli/args/argument_reader.h"
#include "cli/commands.h"
#include "common/editor_link.h"

namespace {

const char* const kUsage = "usage: profiler open-source PATH;LINE [--wait]\n"
                           "\n"
                           "Opens the source file at the line in the editor, as a right click on a measured method\n"
                           "does. The editor is the command EDITOR in profiler.cfi (words split at blanks, \"...\"\n"
                           "groups, {file} and {line} replaced, e.g. EDITOR=code -g {file}:{line}); else Lazarus when\n"
                           "setup registered the profiler with it (LAZARUS in profiler.cfi); else $VISUAL or $EDITOR\n"
                           "with +LINE FILE. The command is run directly, never through a shell.\n"
                           "\n"
                           "  --wait   wait for the editor to end (for editors in a terminal); exit code 1 when it\n"
                           "           fails\n";

} // namespace

// Reads the words in one pass, hands the request to common::OpenSource unparsed and turns the
// error text it returns into the exit code. In a POSIX shell a bare semicolon ends the command, so
// PATH;LINE must be quoted to arrive here as one word.
int RunOpenSourceCommand(int argc, char** argv)
{
    std::string request;
    bool wait = false;
    cli::ArgumentReader r(argc, argv, cli::OptionWords::DoubleDash);
    while (r.Next()) {
        if (r.Help()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (r.Flag("wait"))
            wait = true;
        else if (r.IsOption())
            r.Fail("unknown option '" + r.Arg() + "'");
        else if (request.empty())
            request = r.Arg();
        else
            r.Fail("one request only");
    }
    // Fail does not leave the function; a wrong word becomes the exit code only here, before
    // anything is opened.
    if (r.Failed())
        return cli::UsageError("open-source", r.Error(), kUsage);
    // An empty argument counts as none, because emptiness is what marks the request as not yet
    // given.
    if (request.empty())
        return cli::UsageError("open-source", "", kUsage);
    const std::string error = common::OpenSource(request, wait);
    // An empty text means success; any other text goes to stderr with exit code 1.
    if (!error.empty()) {
        std::fprintf(stderr, "profiler open-source: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
