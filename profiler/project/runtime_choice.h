// Which runtime a run copies beside the testee, decided once for the main window and the command
// line: a Delphi project of an IDE with the 32/64 choice (Delphi XE2 and later) is always a Windows
// program, built for the platform chosen; any other project keeps its option file's target (a
// Lazarus build mode's Windows TargetOS) or the host's, unless --target names one.
#pragma once

#include "project/project_options.h"
#include "project/runtime_target.h"

#include <optional>
#include <string>

namespace project {

// A Delphi project whose platform (Win32 / Win64) decides the runtime.
bool PlatformDecidesRuntime(const ProjectOptions& options);

struct RuntimeChoice {
    RuntimeTarget target = RuntimeTarget::Host;
    // Not empty when --target names another Windows target than the platform chosen: the usage
    // error to show, nothing is run.
    std::string conflict;
};

// given: --target, unset when the command line names none (and always for the window).
RuntimeChoice ChooseRuntimeTarget(const ProjectOptions& options, std::optional<RuntimeTarget> given);

// The first of the target's runtime files missing where the run copies them from (a build
// without MinGW-w64 has no Windows DLLs): its full path, "" when every one is there. The host's
// shared libraries are built with the profiler and never reported.
std::string MissingRuntimeFile(const std::string& programDir, RuntimeTarget target);
// The same as the text a run refuses with, in the program's language; "" when nothing is missing.
std::string MissingRuntimeText(const std::string& programDir, RuntimeTarget target);

} // namespace project
