// Which runtime a measured program gets: the host's shared libraries, or the DLLs of a Windows
// target that Free Pascal cross-compiles for. A build tree keeps the Windows runtime in
// bin/<target>/ beside the profiler and the target's Free Pascal units in cross/<target>/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace project {

enum class RuntimeTarget { Host, Win64, Win32 };

// "win64" or "win32" (the words of --target); false for anything else.
bool ParseRuntimeTarget(std::string_view word, RuntimeTarget& target);
// The Windows target a Lazarus build mode names (TargetOS win64 or win32, in any case); the host
// for any other or none.
RuntimeTarget RuntimeTargetOfOs(std::string_view targetOS);
// "win64", "win32"; "" for the host.
const char* RuntimeTargetName(RuntimeTarget target);
// Where the target's runtime files lie: programDir itself for the host, programDir/<target>.
std::string RuntimeFilesDirectory(const std::string& programDir, RuntimeTarget target);
// The target's Free Pascal units and fpc.cfg: cross/<target> beside programDir ("" for the host).
std::string CrossUnitsDirectory(const std::string& programDir, RuntimeTarget target);
// The files copied beside the testee: libchronolib.so, libeichlib.so, libsteuerlib.so; or
// Chronolib.dll, Eichlib.dll, Steuerlib.dll and the control client tempograf-control.exe.
std::vector<std::string> RuntimeFileNames(RuntimeTarget target);

} // namespace project
