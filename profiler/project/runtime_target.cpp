/*
 * Converts runtime targets to and from their words and derives directories and file names from
 * them. The word from RuntimeTargetName doubles as a directory name, so changing it moves the
 * runtime and cross paths and must match ParseRuntimeTarget.
 */
#include "project/runtime_target.h"

#include "platform/file_system.h"

namespace project {

bool ParseRuntimeTarget(std::string_view word, RuntimeTarget& target)
{
    if (word == "win64")
        target = RuntimeTarget::Win64;
    else if (word == "win32")
        target = RuntimeTarget::Win32;
    else
        return false;
    return true;
}

RuntimeTarget RuntimeTargetOfOs(std::string_view targetOS)
{
    std::string lower(targetOS);
    // ParseRuntimeTarget compares exactly, so ASCII capitals are lowered first: 'W' (87) plus 32
    // is 'w' (119).
    for (char& c : lower)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    RuntimeTarget target = RuntimeTarget::Host;
    // An unknown or empty word leaves target untouched, so the Host set above is the result and
    // the return value can be ignored.
    ParseRuntimeTarget(lower, target);
    return target;
}

const char* RuntimeTargetName(RuntimeTarget target)
{
    switch (target) {
    case RuntimeTarget::Win64: return "win64";
    case RuntimeTarget::Win32: return "win32";
    case RuntimeTarget::Host: break;
    }
    return "";
}

std::string RuntimeFilesDirectory(const std::string& programDir, RuntimeTarget target)
{
    if (target == RuntimeTarget::Host)
        return programDir;
    return programDir + "/" + RuntimeTargetName(target);
}

std::string CrossUnitsDirectory(const std::string& programDir, RuntimeTarget target)
{
    if (target == RuntimeTarget::Host)
        return {};
    return platform::DirectoryOf(programDir) + "/cross/" + RuntimeTargetName(target);
}

std::vector<std::string> RuntimeFileNames(RuntimeTarget target)
{
    if (target == RuntimeTarget::Host)
        return {"libchronolib.so", "libeichlib.so", "libsteuerlib.so"};
    return {"Chronolib.dll", "Eichlib.dll", "Steuerlib.dll", "tempograf-control.exe"};
}

} // namespace project
