// Windows keeps no per-thread time spent ready to run that a program may read: the waits are
// unknown (a run's quality line then counts no thread's wait), the clock is the performance
// counter.
#include "platform/cpu_wait.h"

#include <windows.h>

namespace platform {

bool ThreadCpuWaitNs(uint32_t, int64_t&) { return false; }

bool CurrentThreadCpuWaitNs(int64_t&) { return false; }

int64_t MonotonicNs()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return int64_t(f.QuadPart);
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    // Whole seconds and the rest apart, so that the product cannot overflow.
    const int64_t seconds = now.QuadPart / frequency;
    const int64_t rest = now.QuadPart % frequency;
    return seconds * 1000000000 + rest * 1000000000 / frequency;
}

} // namespace platform
