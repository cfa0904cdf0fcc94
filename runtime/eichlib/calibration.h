// Eichlib: the search behind the calibration. The interface unit measures instrumented empty
// calls through its own code path; for each correction it asks here for the smallest value at
// which the corrected time of those calls falls to its target. Measuring with the runtime's own
// arithmetic (segments clamped at 0, averages of real loops) keeps the corrections free of the
// bias a formula over raw samples would carry.
#pragma once

#include <cstdint>

#if defined(EICHLIB_BUILDING) && defined(_WIN32)
#define EICHLIB_API extern "C" __declspec(dllexport)
#elif defined(EICHLIB_BUILDING)
#define EICHLIB_API extern "C" __attribute__((visibility("default")))
#else
#define EICHLIB_API extern "C"
#endif

// The median of the samples (0 for none). The array is reordered.
EICHLIB_API int64_t EichMedian(int64_t* samples, int32_t count);

// Measures the corrected time (cycles per call) that remains with a correction applied.
typedef double (*EichMeasure)(int64_t correction, void* context);

// The smallest correction in [0, limit] whose measured time is at most target, for a
// measurement that does not grow with the correction; limit when none is. About
// 2 * log2(limit) measurements.
EICHLIB_API int64_t EichSmallestCorrection(EichMeasure measure, void* context, double target, int64_t limit);
