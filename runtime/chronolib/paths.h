// Where the runtime finds its options and writes its files: beside the process's executable.
#pragma once

#include <string>

namespace chrono {

// The executable's full path (the process's, not the library's).
const std::string& ExecutablePath();
// The executable path without a trailing ".exe" (the whole path when it has none).
std::string BaseName();
// The executable's directory with a trailing '/'.
std::string ExecutableDirectory();
// Lets the unit tests stand in for an executable in a directory of their own.
void SetExecutablePathForTesting(const std::string& path);

} // namespace chrono
