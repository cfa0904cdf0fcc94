// Monotonic milliseconds, thread ids and the local time.
#include "platform/clock.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

uint64_t MonotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Differences hold across
// the wrap only in unsigned 32-bit arithmetic.
uint32_t TickCountMs() { return uint32_t(MonotonicMs()); }

uint32_t CurrentThreadId() { return uint32_t(::syscall(SYS_gettid)); }

void SleepMs(int ms)
{
    if (ms <= 0)
        return;
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    // When a signal interrupts the sleep, nanosleep stores the unslept rest in ts, so the next
    // round sleeps only that rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

LocalTime GetLocalTime()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // Seconds and milliseconds come from one clock reading, so they belong to the same instant.
    const time_t secs = ts.tv_sec;
    struct tm t;
    localtime_r(&secs, &t);
    LocalTime lt;
    lt.year = t.tm_year + 1900;
    lt.month = t.tm_mon + 1;
    lt.day = t.tm_mday;
    lt.hour = t.tm_hour;
    lt.minute = t.tm_min;
    lt.second = t.tm_sec;
    lt.millisecond = int(ts.tv_nsec / 1000000L);
    lt.dayOfWeek = t.tm_wday;
    return lt;
}

} // namespace platform
