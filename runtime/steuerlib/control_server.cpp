#include "steuerlib/control_server.h"

#include "formats/result_files.h"
#include "platform/control_socket.h"
#include "platform/user_runtime_dir.h"
#include "steuerlib/request_loop.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace steuer {
namespace {

const char* const kDone[] = {"", "measurement started", "measurement stopped", "results written",
                             "statistics cleared"};

struct Server {
    ControlFunction control = nullptr;
    StateFunction state = nullptr;
    int listenFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    pthread_t thread{};
    bool running = false;
    pid_t owner = 0;
    std::string path;
    std::string program;
};
Server g_server;

// Hand-over to the window: the serving thread leaves a command, the window's timer takes it and
// reports the result.
struct Handoff {
    std::mutex mutex;
    std::condition_variable changed;
    bool windowOpen = false;
    int pending = 0;
    bool taken = false;
    bool done = false;
    int result = 0;
};
Handoff g_handoff;

// A command goes to the open window, which runs it on the program's main thread; a window that
// does not take it within three seconds (a main thread busy in the program) leaves it to this
// thread. Returns the result and whether the window ran it.
int Execute(int command, bool& byWindow)
{
    byWindow = false;
    {
        std::unique_lock<std::mutex> lock(g_handoff.mutex);
        if (g_handoff.windowOpen) {
            g_handoff.pending = command;
            g_handoff.taken = false;
            g_handoff.done = false;
            const auto now = std::chrono::steady_clock::now();
            g_handoff.changed.wait_until(lock, now + std::chrono::seconds(3),
                                         [] { return g_handoff.taken; });
            if (g_handoff.taken) {
                g_handoff.changed.wait_until(lock, now + std::chrono::seconds(60),
                                             [] { return g_handoff.done; });
                byWindow = true;
                g_handoff.taken = false;
                return g_handoff.done ? g_handoff.result : 0;
            }
            g_handoff.pending = 0;
        }
    }
    return g_server.control(command);
}

std::string Answer(const std::string& request)
{
    std::string line = request;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    const int command = platform::ControlCommandCode(line);
    if (command == 0)
        return "ERROR unknown command: " + line + "\n";
    if (command == platform::kControlStatus) {
        ProfControlState state{};
        g_server.state(&state);
        bool windowOpen;
        {
            std::lock_guard<std::mutex> lock(g_handoff.mutex);
            windowOpen = g_handoff.windowOpen;
        }
        return "OK\n" + StatusText(state, long(::getpid()), g_server.program, windowOpen);
    }
    bool byWindow = false;
    const int result = Execute(command, byWindow);
    if (result >= 1) {
        std::string done = kDone[command];
        // A write names the run it appended itself: a later one may have followed already.
        if (command == kProfControlWrite && result == kProfControlNothingWritten)
            done = "nothing to write (no call measured since the last run)";
        else if (command == kProfControlWrite)
            done += " (run " + std::to_string(result - kProfControlNothingWritten) + ")";
        return "OK " + done + (byWindow ? ", by the online window\n" : "\n");
    }
    else if (result == 0)
        return "ERROR the program does not measure (post-mortem mode, or the runtime has ended)\n";
    else
        return "ERROR command not carried out\n";
}

void* Serve(void*)
{
    ServeRequests(g_server.listenFd, g_server.wakeRead, Answer);
    return nullptr;
}

std::string ProgramName()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "program";
    const std::string path(buffer, size_t(n));
    return path.substr(path.rfind('/') + 1);
}

void CloseAll()
{
    for (int* fd : {&g_server.listenFd, &g_server.wakeRead, &g_server.wakeWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

} // namespace

bool StartServing(ControlFunction control, StateFunction state, std::string& error)
{
    if (g_server.running)
        return true;
    g_server.control = control;
    g_server.state = state;
    const std::string dir = platform::UserRuntimeDirectory();
    if (!platform::PrepareUserRuntimeDirectory(dir)) {
        error = "the directory " + dir + " is not this user's own (a directory of mode 0700)";
        return false;
    }
    g_server.program = ProgramName();
    g_server.path = dir + "/" + platform::ControlSocketName(g_server.program, long(::getpid()));
    g_server.listenFd = platform::ListenOnControlSocket(g_server.path, error);
    if (g_server.listenFd < 0)
        return false;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        CloseAll();
        ::unlink(g_server.path.c_str());
        return false;
    }
    g_server.wakeRead = wake[0];
    g_server.wakeWrite = wake[1];
    // The program's signals stay with the program's own threads.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const int created = pthread_create(&g_server.thread, nullptr, Serve, nullptr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (created != 0) {
        error = std::string("cannot start the serving thread: ") + std::strerror(created);
        CloseAll();
        ::unlink(g_server.path.c_str());
        return false;
    }
    g_server.running = true;
    g_server.owner = ::getpid();
    return true;
}

void StopServing()
{
    if (!g_server.running || g_server.owner != ::getpid())
        return;
    const char wake = 1;
    if (::write(g_server.wakeWrite, &wake, 1) == 1)
        pthread_join(g_server.thread, nullptr);
    else
        pthread_detach(g_server.thread);
    g_server.running = false;
    CloseAll();
    ::unlink(g_server.path.c_str());
}

void SetWindowOpen(bool open)
{
    std::lock_guard<std::mutex> lock(g_handoff.mutex);
    g_handoff.windowOpen = open;
}

int TakePendingCommand()
{
    std::lock_guard<std::mutex> lock(g_handoff.mutex);
    const int command = g_handoff.pending;
    if (command != 0) {
        g_handoff.pending = 0;
        g_handoff.taken = true;
        g_handoff.changed.notify_all();
    }
    return command;
}

void FinishCommand(int result)
{
    std::lock_guard<std::mutex> lock(g_handoff.mutex);
    g_handoff.result = result;
    g_handoff.done = true;
    g_handoff.changed.notify_all();
}

std::string StatusText(const ProfControlState& state, long pid, const std::string& program, bool windowOpen)
{
    std::string text;
    text += "program: " + program + " (process " + std::to_string(pid) + ")\n";
    text += std::string("measurement: ") + (state.active ? "active" : "inactive") + "\n";
    text += "threads: " + std::to_string(state.threads) +
            (state.multiThread ? " (multi-thread mode)\n" : " (single-thread mode)\n");
    text += "calls so far: " + std::to_string(state.calls) + "\n";
    text += "runs written: " + std::to_string(state.runsWritten) + "\n";
    std::string files;
    const std::string base = state.resultBase ? state.resultBase : "";
    for (const char* ext : formats::kResultSetExtensions) {
        if (!base.empty() && ::access((base + ext).c_str(), F_OK) == 0)
            files += (files.empty() ? "" : ", ") + base + ext;
    }
    text += "result files: " + (files.empty() ? std::string("none yet") : files) + "\n";
    text += std::string("online window: ") + (windowOpen ? "open" : "none") + "\n";
    return text;
}

} // namespace steuer
