// "profiler control PROGRAM|PID start|stop|write|clear|status": online control of a measured
// program that runs as the same user, through the control socket its runtime serves.
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/args/argument_reader.h"
#include "cli/commands.h"
#include "platform/clock.h"
#include "platform/control_socket.h"
#include "platform/user_runtime_dir.h"

namespace {

const char* const kUsage = "usage: profiler control PROGRAM|PID start|stop|write|clear|status\n"
                           "       profiler control --list\n"
                           "       profiler control --socket PATH start|stop|write|clear|status\n"
                           "\n"
                           "Controls a measured program while it runs, as its online window does. PROGRAM is the\n"
                           "program's file name (or a path to it), PID its process id; with several processes of one\n"
                           "program, name one by its id.\n"
                           "\n"
                           "  start    switch measurement on\n"
                           "  stop     switch measurement off\n"
                           "  write    append the statistics so far to the result files as a new run, and go on\n"
                           "  clear    discard the statistics so far\n"
                           "  status   measurement on or off, threads, calls so far, runs and result files written\n"
                           "  --list   the programs that can be controlled now (process id and name); one that does\n"
                           "           not answer within 2 s (stopped, or busy with a command) is named on stderr\n"
                           "  --socket PATH   talk to the control socket at PATH\n"
                           "\n"
                           "Every program built with -dPROFILE serves a socket in the user's runtime directory\n"
                           "($XDG_RUNTIME_DIR/tempograf, else /tmp/tempograf-UID; mode 0700, sockets 0600). Only the\n"
                           "user who runs the program can control it; nothing is reachable over the network.\n"
                           "A command waits at most 70 s for the program's answer (one carried out by the online\n"
                           "window waits for the program's main thread).\n"
                           "Exit code 0 done, 1 failed (no such program, refused, no answer, error), 2 usage error.\n";

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// How long a call waits. A command handed to the program's online window may wait for the
// program's main thread (the window has 3 s to take it and 60 s to carry it out); a connection
// that only checks that a program is there, or asks for the list, needs no more than a moment.
constexpr int kCommandMs = 70000;
constexpr int kProbeMs = 2000;

enum class Outcome { Answered, Stale, Silent, Failed };

// One request to the socket at path, all within timeoutMs: connect, send the request line, read
// the answer until the program closes the connection.
Outcome Ask(const std::string& path, const std::string& request, int timeoutMs, std::string& reply, std::string& error)
{
    const uint64_t deadline = platform::MonotonicMs() + uint64_t(timeoutMs);
    platform::ConnectOutcome connected;
    const int fd = platform::ConnectToControlSocket(path, timeoutMs, error, &connected);
    if (fd < 0) {
        return connected == platform::ConnectOutcome::Refused    ? Outcome::Stale
               : connected == platform::ConnectOutcome::TimedOut ? Outcome::Silent
                                                                 : Outcome::Failed;
    }
    const bool answered = platform::SendText(fd, request + "\n", deadline) &&
                          platform::ReceiveAll(fd, reply, 1 << 16, deadline);
    ::close(fd);
    return answered ? Outcome::Answered : Outcome::Silent;
}

std::string NotAnswering(const platform::ControlEndpoint& e)
{
    return e.program + " (process " + std::to_string(e.pid) + ") does not answer (stopped, or busy with another command)";
}

// The control sockets in the user's runtime directory; none (with the reason on stderr) when the
// directory is not the user's own.
std::vector<platform::ControlEndpoint> Endpoints()
{
    const std::string dir = platform::UserRuntimeDirectory();
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0)
        return {};
    if (!platform::IsOwnerOnlyDirectory(dir)) {
        std::fprintf(stderr, "profiler control: %s is not your own directory of mode 0700; not used\n", dir.c_str());
        return {};
    }
    return platform::ListControlEndpoints(dir);
}

// The programs that answer a status request in time; stale sockets of ended programs are
// removed on the way, and a program that does not answer is named on stderr.
int List()
{
    for (const platform::ControlEndpoint& e : Endpoints()) {
        std::string reply, error;
        switch (Ask(e.path, "status", kProbeMs, reply, error)) {
        case Outcome::Answered:
            if (reply.compare(0, 2, "OK") == 0 || reply.compare(0, 6, "ERROR ") == 0)
                std::printf("%ld %s\n", e.pid, e.program.c_str());
            else
                std::fprintf(stderr, "profiler control: %s\n", NotAnswering(e).c_str());
            break;
        case Outcome::Stale: ::unlink(e.path.c_str()); break;
        case Outcome::Silent: std::fprintf(stderr, "profiler control: %s\n", NotAnswering(e).c_str()); break;
        case Outcome::Failed: std::fprintf(stderr, "profiler control: %s\n", error.c_str()); break;
        }
    }
    return 0;
}

// The sockets of the target that a program still listens on; stale ones of ended programs are
// removed on the way.
std::vector<platform::ControlEndpoint> Candidates(const std::string& target)
{
    std::vector<platform::ControlEndpoint> found;
    const bool byPid = platform::IsProcessIdTarget(target);
    for (const platform::ControlEndpoint& e : Endpoints()) {
        if (byPid ? e.pid != std::stol(target) : FileName(e.path) != platform::ControlSocketName(FileName(target), e.pid))
            continue;
        std::string error;
        platform::ConnectOutcome connected;
        const int fd = platform::ConnectToControlSocket(e.path, kProbeMs, error, &connected);
        if (fd >= 0)
            ::close(fd);
        if (connected == platform::ConnectOutcome::Refused)
            ::unlink(e.path.c_str());
        else if (connected == platform::ConnectOutcome::Failed)
            std::fprintf(stderr, "profiler control: %s\n", error.c_str());
        else
            found.push_back(e); // one that is stopped now is still there: the command says so
    }
    return found;
}

int Send(const std::string& path, const std::string& command)
{
    std::string reply, error;
    const Outcome outcome = Ask(path, command, kCommandMs, reply, error);
    if (outcome == Outcome::Stale || outcome == Outcome::Failed) {
        std::fprintf(stderr, "profiler control: %s\n", error.c_str());
        return 1;
    }
    if (outcome == Outcome::Silent) {
        std::fprintf(stderr,
                     "profiler control: no answer from %s within %d s (the program is stopped, or busy with "
                     "another command)\n",
                     path.c_str(), kCommandMs / 1000);
        return 1;
    }
    if (reply.compare(0, 2, "OK") == 0) {
        // "OK text" for a command, "OK" and lines for the status.
        std::fputs(reply.c_str() + (reply.size() >= 3 ? 3 : reply.size()), stdout);
        return 0;
    }
    if (reply.compare(0, 6, "ERROR ") == 0) {
        std::fprintf(stderr, "profiler control: %s", reply.substr(6).c_str());
        return 1;
    }
    std::fprintf(stderr, "profiler control: no answer from %s\n", path.c_str());
    return 1;
}

} // namespace

int RunControlCommand(int argc, char** argv)
{
    std::vector<std::string> words;
    std::string socket;
    bool list = false;
    cli::ArgumentReader r(argc, argv);
    while (r.Next()) {
        if (r.Help()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (r.Flag("list")) {
            list = true;
        } else if (r.Valued("socket")) {
            if (const std::optional<std::string> path = r.Value("unknown option '" + r.Arg() + "'"))
                socket = *path;
        } else if (r.IsOption()) {
            r.Fail("unknown option '" + r.Arg() + "'");
        } else {
            words.push_back(r.Arg());
        }
    }
    if (r.Failed())
        return cli::UsageError("control", r.Error(), kUsage);
    if (list) {
        if (!words.empty() || !socket.empty())
            return cli::UsageError("control", "", kUsage);
        return List();
    }
    if (words.size() != (socket.empty() ? 2u : 1u) || platform::ControlCommandCode(words.back()) == 0)
        return cli::UsageError("control", "", kUsage);
    const std::string command = words.back();
    if (!socket.empty())
        return Send(socket, command);
    const std::string target = words.front();
    const std::vector<platform::ControlEndpoint> found = Candidates(target);
    if (found.empty()) {
        std::fprintf(stderr,
                     "profiler control: no program '%s' with online control runs as you (built with "
                     "-dPROFILE, still running?)\n",
                     target.c_str());
        return 1;
    }
    if (found.size() > 1) {
        std::string pids;
        for (const platform::ControlEndpoint& e : found)
            pids += (pids.empty() ? "" : ", ") + std::to_string(e.pid);
        std::fprintf(stderr, "profiler control: several processes of '%s' run (%s); name one by its process id\n",
                     target.c_str(), pids.c_str());
        return 1;
    }
    return Send(found.front().path, command);
}
