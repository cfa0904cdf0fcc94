// The input of a run as the main window's buttons and the command line start it: the project as
// read, the option values with the program's language, the pause between files from profiler.cfi
// and this program start's stamp.
#pragma once

#include "instrumenter/instrumentation_run.h"

#include <string>

namespace instrumenter {

// programDir is where the runtime files are copied from (the profiler's own directory, or its
// subdirectory of the project's Windows target).
RunInput MakeRunInput(RunMode mode, const project::ProjectOptions& project, const RunSettings& settings,
                      const std::string& programDir);

} // namespace instrumenter
