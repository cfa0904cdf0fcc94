#include "chronolib/paths_platform.h"

#include <climits>
#include <unistd.h>

namespace chrono {

std::string ProcessExecutablePath()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

bool IsExeSuffix(const std::string& lastFour)
{
    return lastFour == ".exe";
}

} // namespace chrono
