// Environment variables, the same on every platform.
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

std::string GetEnv(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool GetEnv(const char* name, std::string& value)
{
    const char* v = std::getenv(name);
    if (!v)
        return false;
    value = v;
    return true;
}

} // namespace platform
