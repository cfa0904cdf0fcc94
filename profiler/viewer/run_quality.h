// What a run's times are worth, from the ".txq" file the runtime writes beside the results (one
// line per run; result sets of earlier versions have none, and every figure here is optional):
// the correction each measured call lost and the calibration's spread of it, and how long the
// measured threads waited for a processor.
#pragma once

#include "formats/run_quality.h"
#include "viewer/method_record.h"
#include "viewer/value_format.h"

#include <cstdint>
#include <string>

namespace viewer {

// The run's line as the file holds it (formats/run_quality.h), and whether there was one.
struct RunQuality : formats::RunQuality {
    bool Known = false;
};

// "Reliable" figures: the uncertainty is at most this share of them.
inline constexpr double kReliableShare = 0.10;

// "x.txt" -> "x.txq".
std::string RunQualityFileOf(const std::string& resultFile);
// The line of run `run`; Known stays false when the file or the line is missing or unreadable
// (the run's times show without these figures then).
RunQuality ReadRunQuality(const std::string& path, int32_t run);

// The uncertainty of one measured call's share of the times, in cycles.
double UncertaintyPerCall(const RunQuality& q);
// Whether a method's own time lies within its own uncertainty (calls x per-call uncertainty).
bool WithinUncertainty(const MethodRecord& r, const RunQuality& q);
// The share of the measured total plus the correction that the correction took off, per cent.
double CorrectionPercent(const RunQuality& q, double totalCycles);
// The time per call (cycles) from which a method's own time is uncertain by at most
// kReliableShare.
double ReliableFromCycles(const RunQuality& q);

// The status-line texts: "Correction: 23.50 % of the total, reliable from 1.250 µs per call
// (deactivate shorter routines)" and "Waited for a processor: 12.30 % of the run (the times
// include it)"; empty when the run has no such figures or there is nothing to warn of.
std::string CorrectionText(const RunQuality& q, double totalCycles, const ValueFormat& f);
std::string WaitText(const RunQuality& q, const ValueFormat& f);

} // namespace viewer
