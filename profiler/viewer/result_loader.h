// Loading one run of a result set (.tx2 run headers, .txt method lines, .tx3 locations, .nev
// never-called list) into the viewer model, and building every table from it.
#pragma once

#include "viewer/load_failure.h"
#include "viewer/viewer_session.h"

#include <cstdint>

namespace viewer {

// Loads the run `run` (updated to the run actually loaded: the next existing one, or the previous
// one when going back) and builds all tables. kLoadOk on success, else the failure; the model's
// Status and Messages say what happened.
LoadCode LoadRun(ViewerSession& m, int32_t& run, bool cyclesMode, bool firstLoad, bool goingBack);

} // namespace viewer
