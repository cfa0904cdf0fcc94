// The scheduler's statistics of a thread: "run_ns wait_ns timeslices" in /proc. Read with plain
// system calls into a stack buffer: the runtime calls this while it holds its lock.
#include "platform/cpu_wait.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace platform {
namespace {

bool ReadWait(const char* path, int64_t& waitNs)
{
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    char buf[128];
    ssize_t n;
    do {
        n = ::read(fd, buf, sizeof buf - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return false;
    buf[n] = '\0';
    // The second of the space-separated decimal fields.
    const char* p = buf;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == buf || *p != ' ')
        return false;
    ++p;
    const char* const digits = p;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9')
        v = v * 10 + (*p++ - '0');
    if (p == digits)
        return false;
    waitNs = v;
    return true;
}

} // namespace

bool ThreadCpuWaitNs(uint32_t threadId, int64_t& waitNs)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%u/schedstat", threadId);
    return ReadWait(path, waitNs);
}

bool CurrentThreadCpuWaitNs(int64_t& waitNs) { return ReadWait("/proc/thread-self/schedstat", waitNs); }

int64_t MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace platform
