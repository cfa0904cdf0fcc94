// Windows: tick counts, thread ids and the local time from the Windows API.
#include "platform/clock.h"

#include <windows.h>

namespace platform {

uint64_t MonotonicMs() { return uint64_t(::GetTickCount64()); }

uint32_t TickCountMs() { return uint32_t(::GetTickCount64()); }

uint32_t CurrentThreadId() { return uint32_t(::GetCurrentThreadId()); }

void SleepMs(int ms)
{
    if (ms > 0)
        ::Sleep(DWORD(ms));
}

LocalTime GetLocalTime()
{
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    LocalTime lt;
    lt.year = t.wYear;
    lt.month = t.wMonth;
    lt.day = t.wDay;
    lt.hour = t.wHour;
    lt.minute = t.wMinute;
    lt.second = t.wSecond;
    lt.millisecond = t.wMilliseconds;
    lt.dayOfWeek = t.wDayOfWeek;
    return lt;
}

} // namespace platform
