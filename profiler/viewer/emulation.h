// Emulation of another computer: the run recomputed with another clock rate and a speed-index
// factor (a higher index means a slower computer: times are multiplied by the factor).
#pragma once

#include "viewer/loaded_run.h"

namespace viewer {

// other index / local index when both are not 0 and differ, else 0.
double EmulationFactor(double otherIndex, double localIndex);
// Load-pipeline step after the method lines were read (only when emulating).
void ApplyEmulation(LoadedRun& run, const ViewOptions& options);

} // namespace viewer
