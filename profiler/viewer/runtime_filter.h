// Removal of methods whose average own runtime lies below a threshold, after the unit, class and
// top tables were built; call-graph entries naming them then point at the "filtered" placeholder.
#pragma once

#include "viewer/loaded_run.h"
#include "viewer/status_texts.h"
#include "viewer/view_options.h"

namespace viewer {

// The records are moved up over the removed ones; the status panel says what happens.
void RuntimeFilter(LoadedRun& run, const ViewOptions& options, StatusTexts& texts);

} // namespace viewer
