// Program start with fork and exec. The exec error travels back through a close-on-exec pipe, so
// "could not be started" is told apart from "started and failed".
#include "platform/program_start.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// Starts other programs with fork and execvp, either detached or waited for. Both ways build the
// argument array and open the pipe before forking, and the child writes errno into the pipe if
// exec fails. The parent closes its own write end and then reads: a complete int means the start
// failed, while end of file means exec went through and closed the child's copy.
struct ArgumentVector {
    std::vector<char*> pointers;
    explicit ArgumentVector(const std::vector<std::string>& argv)
    {
        // Only pointers are stored, so the caller's strings must outlive this object and stay
        // unchanged. execvp needs the null that follows them.
        for (const std::string& a : argv)
            pointers.push_back(const_cast<char*>(a.c_str()));
        pointers.push_back(nullptr);
    }
};

// End of file before `size` bytes gives false, which the callers take as "no error was reported".
bool ReadAll(int fd, void* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

pid_t WaitFor(pid_t pid, int& status)
{
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r;
}

// In a forked child: only async-signal-safe calls from here on. Reports errno through the pipe.
[[noreturn]] void ExecOrReport(char* const* argv, int errorFd)
{
    ::execvp(argv[0], argv);
    // Saved first, because the write below may change errno.
    const int e = errno;
    ssize_t ignored = ::write(errorFd, &e, sizeof e);
    (void)ignored;
    ::_exit(127);
}

std::string StartError(const std::string& program, int e)
{
    return "cannot start " + program + ": " + std::strerror(e);
}

} // namespace

bool StartDetached(const std::vector<std::string>& argv, std::string& error)
{
    if (argv.empty() || argv[0].empty()) {
        error = "no program to start";
        return false;
    }
    // Built before the fork, since allocating memory in the forked child is not async-signal-safe.
    ArgumentVector args(argv);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = StartError(argv[0], errno);
        return false;
    }
    // Two forks: the middle process ends at once, so the program is adopted by init and never
    // becomes a zombie of ours.
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        error = StartError(argv[0], e);
        return false;
    }
    if (middle == 0) {
        ::close(fds[0]);
        ::setsid();
        // The second child belongs to the new session without leading it, so opening a terminal
        // later cannot make that its controlling terminal.
        const pid_t child = ::fork();
        if (child < 0) {
            const int e = errno;
            ssize_t ignored = ::write(fds[1], &e, sizeof e);
            (void)ignored;
            ::_exit(127);
        }
        if (child == 0) {
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) {
                ::dup2(null, 0);
                // With descriptor 0 closed beforehand, open itself returns 0; closing it then
                // would take stdin away again.
                if (null != 0)
                    ::close(null);
            }
            ::signal(SIGPIPE, SIG_DFL);
            ExecOrReport(args.pointers.data(), fds[1]);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    int status = 0;
    // Reaps the middle process. Its status is not needed, as a failed second fork is reported
    // through the pipe too.
    WaitFor(middle, status);
    int e = 0;
    const bool failed = ReadAll(fds[0], &e, sizeof e);
    ::close(fds[0]);
    if (failed) {
        error = StartError(argv[0], e);
        return false;
    }
    return true;
}

int RunAndWait(const std::vector<std::string>& argv, std::string& error)
{
    if (argv.empty() || argv[0].empty()) {
        error = "no program to start";
        return -1;
    }
    ArgumentVector args(argv);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = StartError(argv[0], errno);
        return -1;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        error = StartError(argv[0], e);
        return -1;
    }
    if (child == 0) {
        ::close(fds[0]);
        ExecOrReport(args.pointers.data(), fds[1]);
    }
    ::close(fds[1]);
    int e = 0;
    // Returns once exec has succeeded or failed; the wait below then lasts as long as the program
    // runs.
    const bool failed = ReadAll(fds[0], &e, sizeof e);
    ::close(fds[0]);
    int status = 0;
    if (WaitFor(child, status) < 0 && !failed) {
        error = StartError(argv[0], errno);
        return -1;
    }
    if (failed) {
        error = StartError(argv[0], e);
        return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A program killed by SIGKILL (9) gives 137, as a shell would report it.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace platform
