// Linux: the threads from /proc/self/task, their processor times from their CPU clocks; a thread
// blocked in the kernel is outside (the entry and exit paths never block).
#include "chronolib/thread_watch.h"

#include "platform/clock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace chrono {
namespace {

struct Watched {
    pid_t tid;
    clockid_t clock;
    int64_t startNs;
};

// The processor-time clock of another thread of this process (as pthread_getcpuclockid makes
// it, from the kernel thread id).
clockid_t ThreadCpuClock(pid_t tid)
{
    return clockid_t((~unsigned(tid)) << 3) | 6;
}

int64_t CpuNs(clockid_t clock)
{
    timespec ts{};
    if (::clock_gettime(clock, &ts) != 0)
        return -1;
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Not running and not waiting for a processor: blocked in the kernel, which the entry and exit
// paths never are.
bool IsBlocked(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // ended
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return true;
    buffer[n] = 0;
    const char* paren = std::strrchr(buffer, ')');
    return paren && paren[1] == ' ' && paren[2] != 'R';
}

} // namespace

void WaitUntilOtherThreadsAreOutside()
{
    const pid_t self = pid_t(::syscall(SYS_gettid));
    std::vector<Watched> watched;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(d)) {
            const pid_t tid = pid_t(std::atoi(e->d_name));
            if (tid > 0 && tid != self) {
                const clockid_t clock = ThreadCpuClock(tid);
                watched.push_back({tid, clock, CpuNs(clock)});
            }
        }
        ::closedir(d);
    }
    const uint64_t end = platform::MonotonicMs() + 2000;
    while (!watched.empty()) {
        for (size_t i = watched.size(); i-- > 0;) {
            const Watched& w = watched[i];
            const int64_t now = CpuNs(w.clock);
            if (now < 0 || w.startNs < 0 || now - w.startNs >= 100000 || IsBlocked(w.tid))
                watched.erase(watched.begin() + long(i));
        }
        if (watched.empty() || platform::MonotonicMs() >= end)
            break;
        platform::SleepMs(1);
    }
}

} // namespace chrono
