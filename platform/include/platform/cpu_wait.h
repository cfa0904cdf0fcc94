// How long a thread waited for a processor while it was ready to run: the time other programs
// (or other threads) held the processors, which wall-clock cycles count as the thread's own.
#pragma once

#include <cstdint>

namespace platform {

// The waiting time of a thread of this process so far, in nanoseconds (the scheduler's
// statistics, field 2 of its schedstat). False when the thread has ended or the system keeps
// no such statistics.
bool ThreadCpuWaitNs(uint32_t threadId, int64_t& waitNs);
// The same for the calling thread.
bool CurrentThreadCpuWaitNs(int64_t& waitNs);
// Nanoseconds of CLOCK_MONOTONIC.
int64_t MonotonicNs();

} // namespace platform
