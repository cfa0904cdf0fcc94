// What a run's times are worth, written beside the results as one line per run in the ".txq"
// file (older viewers never open it): the calls measured, the correction each of them lost and
// the calibration's spread of it, and how long the measured threads waited for a processor.
#pragma once

#include <cstdint>
#include <string>

namespace chrono {

// Waiting time is reported above this share of a run (per cent of its wall-clock time), when
// it is long enough to matter at all.
constexpr double kWaitWarningPercent = 5.0;
constexpr int64_t kWaitWarningMinNs = 10000000;

// Counts the calling thread's wait for a processor from now on; once per thread, later calls
// do nothing. Called where a thread first takes part in measuring (never on the measuring path).
void NoteMeasuredThread();
// Starts the wait and wall-clock accounting of the next run.
void StartRunQuality();

struct RunQuality {
    int64_t calls = 0;             // measured calls of the run's result lines
    int64_t correctionPerCall = 0; // cycles taken off the times per measured call
    int64_t spreadPerCall = 0;     // the calibration's spread of that, cycles per call
    int64_t waitNs = 0;            // the measured threads' waits for a processor, summed
    int64_t waitMaxNs = 0;         // the longest wait of one thread
    int64_t wallNs = 0;            // the run's wall-clock time
    int32_t threads = 0;           // threads whose waits are counted
};

// The run's figures so far (the calls given by the caller); restarts the wait accounting.
RunQuality TakeRunQuality(int64_t calls);
// The ".txq" line of a run: "run;CALLS=..;CORRECTION=..;SPREAD=..;WAIT=..;WAITMAX=..;WALL=..;THREADS=..".
std::string RunQualityLine(uint32_t run, const RunQuality& q);
// Appends the line; false (said on stderr) when the file could not be written.
bool AppendRunQuality(const std::string& path, uint32_t run, const RunQuality& q);
// The console line for a run whose longest thread wait exceeded kWaitWarningPercent; empty
// when it did not.
std::string WaitWarning(uint32_t run, const RunQuality& q);

} // namespace chrono
