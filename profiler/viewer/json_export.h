// A page of the loaded run as JSON for scripts and CI: numbers as numbers, every time in CPU
// cycles and in seconds, the run header, the clock rate and the total runtime; with a history
// comparison each method's change, with a regression check its verdict. The field names are
// stable (the README lists them); a new field may be added, none is renamed.
#pragma once

#include "viewer/grid_model.h"
#include "viewer/regression_check.h"
#include "viewer/loaded_run.h"

#include <string>

namespace viewer {

// `table` is the page's command-line name (details, rt, rt-g, ..., classes, units, start,
// never) and `grid` the page as shown, in its row order. `check` may be null.
std::string ReportJson(const LoadedRun& run, const ViewOptions& options, const std::string& table,
                       const GridModel& grid, const RegressionCheck* check);

} // namespace viewer
