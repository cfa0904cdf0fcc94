// What a run's times are worth, appended beside the results as its NAME.txq line
// (formats/run_quality.h): the calls measured, the correction each of them lost and the
// calibration's spread of it, and how long the measured threads waited for a processor.
#pragma once

#include "formats/run_quality.h"

#include <cstdint>
#include <string>

namespace chrono {

// Counts the calling thread's wait for a processor from now on; once per thread, later calls
// do nothing. Called where a thread first takes part in measuring (never on the measuring path).
void NoteMeasuredThread();
// Starts the wait and wall-clock accounting of the next run.
void StartRunQuality();
// The run's figures so far (its calls given by the caller); restarts the wait accounting.
formats::RunQuality TakeRunQuality(uint32_t run, int64_t calls);
// Appends the run's line; false (said on stderr) when the file could not be written.
bool AppendRunQuality(const std::string& path, const formats::RunQuality& q);
// The console line for a run that waited long enough to be warned of; empty otherwise.
std::string WaitWarning(const formats::RunQuality& q);

} // namespace chrono
