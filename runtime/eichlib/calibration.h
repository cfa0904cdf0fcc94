// Eichlib: the arithmetic of the calibration. The interface unit times instrumented empty calls
// through its own code path and hands the raw per-call samples here; the results are the
// corrections it passes to Chronolib's setters.
#pragma once

#include <cstdint>

#if defined(EICHLIB_BUILDING)
#define EICHLIB_API extern "C" __attribute__((visibility("default")))
#else
#define EICHLIB_API extern "C"
#endif

// The median of the samples (0 for none). The array is reordered.
EICHLIB_API int64_t EichMedian(int64_t* samples, int32_t count);

// The smallest correction c >= 0 for which the mean of max(0, sample - c) is at most
// allowedMean cycles. The runtime clamps every measured segment at 0, so a correction at the
// mean of noisy samples would leave a positive bias; this one cancels it. 0 for no samples.
EICHLIB_API int64_t EichCorrection(const int64_t* samples, int32_t count, double allowedMean);
