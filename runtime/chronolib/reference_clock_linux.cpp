/*
 * Gives nanoseconds from the raw monotonic clock, which NTP does not slew.
 */
#include "chronolib/clock_rate.h"

#include <ctime>

namespace chrono {

int64_t ReferenceNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace chrono
