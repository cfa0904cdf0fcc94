// What the runtime's paths take from the platform: the path separators and the executable
// suffix that the result files' base name drops.
#pragma once

#include <string>

namespace chrono {

// True for the ".exe" suffix (on Windows in any case, as the file system compares names).
bool IsExeSuffix(const std::string& lastFour);

#if defined(_WIN32)
inline constexpr const char* kPathSeparators = "\\/";
#else
inline constexpr const char* kPathSeparators = "/";
#endif

} // namespace chrono
