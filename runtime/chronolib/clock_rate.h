// The processor clock rate in MHz, measured against the reference clock over 10 ms,
// truncated to whole MHz and snapped to the nearest nominal rate within 3 MHz.
#pragma once

#include <cstdint>

namespace chrono {

// Replaces a measured rate by the first nominal rate closer than 3 MHz; else keeps it.
double SnapToNominalRate(double measuredMHz);
// Busy for a little over 10 ms.
double MeasureClockRate();

// The reference clock the rate is measured against, in nanoseconds (the kernel's raw monotonic
// clock on Linux, QueryPerformanceCounter on Windows, read only here, never per call).
int64_t ReferenceNanoseconds();

} // namespace chrono
