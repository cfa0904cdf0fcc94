// The processor clock rate in MHz, measured against the kernel's nanosecond clock over 10 ms,
// truncated to whole MHz and snapped to the nearest nominal rate within 3 MHz.
#pragma once

namespace chrono {

// Replaces a measured rate by the first nominal rate closer than 3 MHz; else keeps it.
double SnapToNominalRate(double measuredMHz);
// Busy for a little over 10 ms.
double MeasureClockRate();

} // namespace chrono
