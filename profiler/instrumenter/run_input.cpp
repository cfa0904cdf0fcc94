/*
 * Gathers the caller's mode, project and settings into one RunInput, replacing the settings'
 * language with the program's current one.
 */
#include "instrumenter/run_input.h"

#include "common/language.h"
#include "common/settings.h"

namespace instrumenter {

RunInput MakeRunInput(RunMode mode, const project::ProjectOptions& project, const RunSettings& settings,
                      const std::string& programDir)
{
    RunInput input;
    input.mode = mode;
    input.project = project;
    input.settings = settings;
    input.settings.language = common::GetLanguage();
    input.programDir = programDir;
    input.target = project.runtimeTarget;
    // profiler.cfi's PAUSE, halved above 2: a run waits twice per file.
    int pause = common::ReadCfgInt("PAUSE", 0);
    // Integer division rounds down: 5 becomes 2 and 3 becomes 1, while 2 stays 2.
    if (pause > 2)
        pause /= 2;
    input.pauseMs = pause;
    input.stamp = ProgramRunStamp();
    return input;
}

} // namespace instrumenter
