/*
 * Finds the executable through /proc/self/exe and derives from that path the directory and base
 * name for the runtime's files. The path is kept after the first successful read; a failed read
 * leaves it empty and is tried again on the next call.
 */
#include "chronolib/paths.h"

#include <climits>
#include <unistd.h>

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
    if (path.empty()) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        // readlink writes no terminating zero, so the length has to come from its result.
        if (n > 0)
            path.assign(buf, size_t(n));
    }
    return path;
}

std::string BaseName()
{
    const std::string& path = ExecutablePath();
    // A file named just ".exe" without a directory keeps its name.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0)
        return path.substr(0, path.size() - 4);
    return path;
}

std::string ExecutableDirectory()
{
    const std::string& path = ExecutablePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

void SetExecutablePathForTesting(const std::string& path)
{
    PathStore() = path;
}

} // namespace chrono
