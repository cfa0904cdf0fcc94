// Time sources of the runtime and the profiler. ReadCycleCounter is inline: it sits on the
// measuring path of every routine entry and exit.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// The processor's cycle counter: RDTSC on x86, CNTVCT_EL0 on arm64, else nanoseconds of the
// monotonic clock.
inline uint64_t ReadCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    uint32_t lo, hi;
    __asm__ __volatile__("rdtsc" : "=a"(lo), "=d"(hi));
    return (uint64_t(hi) << 32) | lo;
#elif defined(__aarch64__)
    uint64_t v;
    __asm__ __volatile__("mrs %0, cntvct_el0" : "=r"(v));
    return v;
#else
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
#endif
}

// Milliseconds of CLOCK_MONOTONIC, truncated to 32 bits like the Windows tick count.
uint32_t TickCountMs();
// Milliseconds of CLOCK_MONOTONIC, 64 bits (for timeouts).
uint64_t MonotonicMs();
// The kernel's id of the calling thread (gettid).
uint32_t CurrentThreadId();
void SleepMs(int ms);

struct LocalTime {
    int year = 0;  // e.g. 2026
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 0; // 0 = Sunday
};
LocalTime GetLocalTime();

} // namespace platform
