/*
 * Serves the control socket of one process on a single thread. StartServing prepares the user's
 * directory, listens on a socket named after the program and process id, and starts Serve, whose
 * loop passes requests through Answer to AnswerRequest. StopServing wakes that loop through a pipe
 * and then removes the socket. What the thread reads from g_server is filled in before the thread
 * is created, so it reads it without a lock.
 */
#include "steuerlib/control_server.h"

#include "steuerlib/control_requests.h"
#include "steuerlib/request_loop.h"

#include "platform/control_socket.h"
#include "platform/user_runtime_dir.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace steuer {
namespace {

struct Server {
    ControlFunction control = nullptr;
    StateFunction state = nullptr;
    int listenFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    pthread_t thread{};
    bool running = false;
    // A fork copies running as true but not the thread, so StopServing compares this id with the
    // current one.
    pid_t owner = 0;
    std::string path;
    std::string program;
};
Server g_server;

std::string Answer(const std::string& request)
{
    return AnswerRequest(request, g_server.control, g_server.state, long(::getpid()), g_server.program);
}

void* Serve(void*)
{
    ServeRequests(g_server.listenFd, g_server.wakeRead, Answer);
    return nullptr;
}

std::string ProgramName()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero; the returned length bounds the string.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "program";
    const std::string path(buffer, size_t(n));
    return path.substr(path.rfind('/') + 1);
}

void CloseAll()
{
    // Resetting to -1 keeps a second call from closing a number the program has since reused.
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
    // Close-on-exec keeps both ends out of programs that the process starts.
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
    // A new thread inherits its creator's signal mask, so the mask is full just around
    // pthread_create and restored whether or not that succeeds.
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
    // The join lets the loop finish before its descriptors are closed. Without the wake byte a
    // join might never return, so the thread is detached instead.
    if (::write(g_server.wakeWrite, &wake, 1) == 1)
        pthread_join(g_server.thread, nullptr);
    else
        pthread_detach(g_server.thread);
    g_server.running = false;
    CloseAll();
    ::unlink(g_server.path.c_str());
}

} // namespace steuer
