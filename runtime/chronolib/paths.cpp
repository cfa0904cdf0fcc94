/*
 * Derives the result files' base name and the program's directory from one executable path, which
 * is looked up on first use and then kept.
 */
#include "chronolib/paths.h"

#include "chronolib/paths_platform.h"

#include "platform/environment.h"

namespace chrono {
namespace {

std::string& PathStore()
{
    static std::string path;
    return path;
}

} // namespace

const std::string& ExecutablePath()
{
    std::string& path = PathStore();
    if (path.empty())
        path = platform::ExecutablePath();
    return path;
}

std::string BaseName()
{
    const std::string& path = ExecutablePath();
    // "/opt/a.exe" gives "/opt/a" if IsExeSuffix accepts the ending; a path of four characters or
    // fewer stays whole.
    if (path.size() > 4 && IsExeSuffix(path.substr(path.size() - 4)))
        return path.substr(0, path.size() - 4);
    return path;
}

std::string ExecutableDirectory()
{
    const std::string& path = ExecutablePath();
    // The separator is kept, so callers can append a file name directly.
    const size_t slash = path.find_last_of(kPathSeparators);
    if (slash == std::string::npos)
        return std::string(".") + kPathSeparators[0];
    return path.substr(0, slash + 1);
}

void SetExecutablePathForTesting(const std::string& path) { PathStore() = path; }

} // namespace chrono
