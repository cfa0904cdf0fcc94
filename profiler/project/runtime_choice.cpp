/*
 * Settles which runtime target a run uses and looks for that target's files.
 * PlatformDecidesRuntime sorts projects into two groups: in one the platform fixes the target, in
 * the other a given target wins over the one in the options. The file check takes the target as an
 * argument and knows nothing of a conflict.
 */
#include "project/runtime_choice.h"

#include "common/language.h"
#include "platform/file_system.h"
#include "project/ide_table.h"

namespace project {

bool PlatformDecidesRuntime(const ProjectOptions& options)
{
    // Options without a project still carry an IDE number, so the empty directory has to be ruled
    // out separately.
    return PlatformChoice(options.ideNumber) && !IsFreePascalProject(options) && !options.projectDir.empty();
}

RuntimeChoice ChooseRuntimeTarget(const ProjectOptions& options, std::optional<RuntimeTarget> given)
{
    RuntimeChoice choice;
    if (!PlatformDecidesRuntime(options)) {
        choice.target = given.value_or(options.runtimeTarget);
        return choice;
    }
    choice.target = options.platform == TargetPlatform::Win64 ? RuntimeTarget::Win64 : RuntimeTarget::Win32;
    // On a conflict, target still holds the platform's choice, so callers must look at conflict
    // first. Given win32 with platform Win64, the text says platform 64 and suggests --platform
    // 32.
    if (given && *given != choice.target) {
        const bool win64 = choice.target == RuntimeTarget::Win64;
        choice.conflict = std::string("--target ") + RuntimeTargetName(*given) +
                          " does not match the project's platform " + (win64 ? "64" : "32") + ": --platform " +
                          (win64 ? "32" : "64") + " chooses the other";
    }
    return choice;
}

std::string MissingRuntimeFile(const std::string& programDir, RuntimeTarget target)
{
    if (target == RuntimeTarget::Host)
        return {};
    const std::string dir = RuntimeFilesDirectory(programDir, target);
    for (const std::string& name : RuntimeFileNames(target)) {
        if (!platform::FileExists(dir + "/" + name))
            return dir + "/" + name;
    }
    return {};
}

std::string MissingRuntimeText(const std::string& programDir, RuntimeTarget target)
{
    const std::string missing = MissingRuntimeFile(programDir, target);
    if (missing.empty())
        return {};
    return common::LangText("NoRuntime", "Windows runtime not built:") + "\n" + missing + "\n" +
           common::LangText("NoRuntime2", "Tempograf needs a build with MinGW-w64 for Windows programs.");
}

} // namespace project
