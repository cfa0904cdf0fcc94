// Calling contexts for tools outside the profiler: the folded-stack text of flame graph
// scripts, speedscope's file format, and the tree as part of the JSON export. Threads are
// merged by path; times are converted from cycles with the run's clock rate.
#pragma once

#include "viewer/context_file.h"
#include "viewer/json_writer.h"
#include "viewer/routine_locations.h"

#include <map>
#include <string>
#include <vector>

namespace viewer {

// One line per path with a non-zero value: "A;B;C VALUE\n", VALUE the path's own (net) time in
// whole nanoseconds, or its calls when `calls` is set. Paths in depth-first order.
std::string FoldedStacks(const ContextRun& run, const RoutineNames& names, double clockMHz, bool calls);

// A speedscope file: one sampled profile per run (weights in nanoseconds of own time, one
// sample per path), frames shared by all runs with their source file and line when known.
// `clockMHz` holds each run's rate; a run without one uses `fallbackMHz`.
std::string SpeedscopeFile(const std::vector<ContextRun>& runs, const RoutineNames& names,
                           const std::unordered_map<int32_t, RoutineLocation>& locations,
                           const std::map<int32_t, double>& clockMHz, double fallbackMHz, const std::string& title);

// The value of the JSON export's "calling_contexts" key for the loaded run of `resultFile`:
// null when the result has no calling contexts for that run, else the budget, the overflow
// and the threads' merged tree as a flat list of nodes (each with its parent's index).
void ContextTreeJson(JsonWriter& j, const std::string& resultFile, int32_t run, double clockMHz);

} // namespace viewer
