// The Free Pascal command line that builds an instrumented project as its option file describes
// it, for users, Makefiles and CI to run.
#pragma once

#include "project/project_options.h"
#include "project/runtime_target.h"

#include <string>
#include <vector>

namespace project {

// "fpc", -dPROFILE, the mode, the project's defines, -Fu/-Fi/-Fl per search-path entry, the
// runtime's directory (where the interface unit lies), -FU, -FE and -o, the option file's further
// options, and the program file. A Delphi option file gives Delphi mode and its symbols.
// For a Windows target, the compiler is told the target and reads only the configuration file in
// crossDir, which names the target's units (-n @crossDir/fpc.cfg -Twin64; for win32 also -Pi386
// and -Xp with crossDir's cross compiler).
std::vector<std::string> FpcBuildArguments(const ProjectOptions& options, const std::string& runtimeDir,
                                           RuntimeTarget target = RuntimeTarget::Host, const std::string& crossDir = {});

// The arguments as one line for a POSIX shell: each quoted when it holds anything but plain
// path characters.
std::string ShellCommandLine(const std::vector<std::string>& arguments);

} // namespace project
