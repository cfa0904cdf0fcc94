// "profiler control PROGRAM|PID start|stop|write|clear|status": online control of a measured
// program that runs as the same user, through the control socket its runtime serves.
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/commands.h"
#include "platform/control_socket.h"
#include "platform/user_runtime_dir.h"

namespace {

const char* const kUsage =
    "usage: profiler control PROGRAM|PID start|stop|write|clear|status\n"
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
    "  --list   the programs that can be controlled now (process id and name)\n"
    "  --socket PATH   talk to the control socket at PATH\n"
    "\n"
    "Every program built with -dPROFILE serves a socket in the user's runtime directory\n"
    "($XDG_RUNTIME_DIR/tempograf, else /tmp/tempograf-UID; mode 0700, sockets 0600). Only the\n"
    "user who runs the program can control it; nothing is reachable over the network.\n"
    "Exit code 0 done, 1 failed (no such program, refused, error), 2 usage error.\n";

std::string FileName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

bool IsNumber(const std::string& s)
{
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The sockets that answer, of the target (all when target is empty); stale ones of ended
// programs are removed on the way. Prints why nothing is found.
std::vector<platform::ControlEndpoint> Candidates(const std::string& target)
{
    std::vector<platform::ControlEndpoint> found;
    const std::string dir = platform::UserRuntimeDirectory();
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0)
        return found;
    if (!platform::IsOwnerOnlyDirectory(dir)) {
        std::fprintf(stderr, "profiler control: %s is not your own directory of mode 0700; not used\n", dir.c_str());
        return found;
    }
    const bool byPid = IsNumber(target);
    for (const platform::ControlEndpoint& e : platform::ListControlEndpoints(dir)) {
        if (!target.empty()) {
            if (byPid ? e.pid != std::stol(target)
                      : FileName(e.path) != platform::ControlSocketName(FileName(target), e.pid))
                continue;
        }
        std::string error;
        bool stale = false;
        const int fd = platform::ConnectToControlSocket(e.path, error, &stale);
        if (fd < 0) {
            if (stale)
                ::unlink(e.path.c_str());
            else
                std::fprintf(stderr, "profiler control: %s\n", error.c_str());
            continue;
        }
        ::close(fd);
        found.push_back(e);
    }
    return found;
}

int Send(const std::string& path, const std::string& command)
{
    std::string error;
    const int fd = platform::ConnectToControlSocket(path, error);
    if (fd < 0) {
        std::fprintf(stderr, "profiler control: %s\n", error.c_str());
        return 1;
    }
    // A command handed to the program's online window may wait for its main thread.
    platform::SetControlSocketTimeout(fd, 70000);
    std::string reply;
    if (platform::SendText(fd, command + "\n"))
        reply = platform::ReceiveAll(fd, 1 << 16);
    ::close(fd);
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
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--list") {
            list = true;
        } else if (a == "--socket" && i + 1 < argc) {
            socket = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "profiler control: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            words.push_back(a);
        }
    }
    if (list) {
        if (!words.empty() || !socket.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        for (const platform::ControlEndpoint& e : Candidates(""))
            std::printf("%ld %s\n", e.pid, e.program.c_str());
        return 0;
    }
    if (words.size() != (socket.empty() ? 2u : 1u) || platform::ControlCommandCode(words.back()) == 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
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
