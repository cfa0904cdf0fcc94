// Loading one run of a result set (.tx2 run headers, .txt method lines, .tx3 locations, .nev
// never-called list) into the viewer model, and building every table from it.
#pragma once

#include "viewer/viewer_model.h"

#include <cstdint>

namespace viewer {

// Loads the run `run` (updated to the run actually loaded: the next existing one, or the previous
// one when going back) and builds all tables. 0 on success, a negative LoadCode on failure; the
// model's Status and Messages say what happened.
int32_t LoadRun(ViewerModel& m, int32_t& run, bool cyclesMode, bool firstLoad, bool goingBack);

} // namespace viewer
