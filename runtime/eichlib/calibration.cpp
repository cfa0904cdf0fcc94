#define EICHLIB_BUILDING
#include "eichlib/calibration.h"

#include <algorithm>
#include <vector>

EICHLIB_API int64_t EichMedian(int64_t* samples, int32_t count)
{
    if (!samples || count <= 0)
        return 0;
    int64_t* mid = samples + count / 2;
    std::nth_element(samples, mid, samples + count);
    return *mid;
}

namespace {

double ClampedMean(const std::vector<int64_t>& sorted, int64_t correction)
{
    double sum = 0;
    for (int64_t s : sorted) {
        if (s > correction)
            sum += double(s - correction);
    }
    return sum / double(sorted.size());
}

} // namespace

EICHLIB_API int64_t EichCorrection(const int64_t* samples, int32_t count, double allowedMean)
{
    if (!samples || count <= 0)
        return 0;
    std::vector<int64_t> sorted(samples, samples + count);
    std::sort(sorted.begin(), sorted.end());
    // The clamped mean falls as the correction grows: search the smallest that is good enough.
    int64_t low = 0;
    int64_t high = std::max<int64_t>(sorted.back(), 0);
    if (ClampedMean(sorted, low) <= allowedMean)
        return 0;
    while (high - low > 1) {
        const int64_t mid = low + (high - low) / 2;
        if (ClampedMean(sorted, mid) <= allowedMean)
            high = mid;
        else
            low = mid;
    }
    return high;
}
