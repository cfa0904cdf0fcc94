/*
 * Provides a median and a search for the smallest correction that brings a caller's measurement
 * down to a target.
 */
#define EICHLIB_BUILDING
#include "eichlib/calibration.h"

#include <algorithm>

EICHLIB_API int64_t EichMedian(int64_t* samples, int32_t count)
{
    if (!samples || count <= 0)
        return 0;
    // For an even count this is the upper middle value: 4, 1, 3, 2 gives 3. The caller's array is
    // reordered.
    int64_t* mid = samples + count / 2;
    std::nth_element(samples, mid, samples + count);
    return *mid;
}

EICHLIB_API int64_t EichSmallestCorrection(EichMeasure measure, void* context, double target, int64_t limit)
{
    if (!measure || limit <= 0 || measure(0, context) <= target)
        return 0;
    // Grow an upper bound first: the usual correction is far below the limit.
    int64_t low = 0;
    int64_t high = 1;
    while (high < limit && measure(high, context) > target) {
        low = high;
        high *= 2;
    }
    if (high >= limit) {
        high = limit;
        if (measure(high, context) > target)
            return limit;
    }
    // low is known to miss the target and high to meet it, provided that measure falls as the
    // correction grows. If 5 is needed, doubling stops at 8 with low 4; then 6 and 5 are tried and
    // 5 is returned.
    while (high - low > 1) {
        const int64_t mid = low + (high - low) / 2;
        if (measure(mid, context) <= target)
            high = mid;
        else
            low = mid;
    }
    return high;
}
