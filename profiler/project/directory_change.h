// After a change of the build configuration, an instrumented testee may be built into another
// directory or from other sources than the ones instrumented. The main window warns once per
// program run; this decides when.
#pragma once

#include "project/project_options.h"

namespace project {

// The warning, its lines joined with carriage returns.
extern const char* const kDirectoryChangeMessage;

// True when proflst.asc existed in the testee's directory before the change and the output
// directory (only when proflst.asc is not in the new one), the library path, the search path or
// the excluded directories differ between the two readings.
bool DirectorySettingsChanged(const ProjectOptions& before, const ProjectOptions& after);

} // namespace project
