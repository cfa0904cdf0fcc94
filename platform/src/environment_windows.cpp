// Windows: environment, the user's logon name and the program's own location.
#include "platform/environment.h"

#include <windows.h>

#include <vector>

namespace platform {
namespace {

// A null module means the program's own executable.
std::string ModuleFile(HMODULE module)
{
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameA(module, buf.data(), DWORD(buf.size()));
        if (n == 0)
            return {};
        // A path that does not fit is cut and n equals the buffer size, so only a smaller n is a
        // whole path. Otherwise the buffer doubles and the call is repeated.
        if (n < buf.size())
            return std::string(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}

std::string DirectoryPart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string UserName()
{
    // GetUserName is in advapi32; the logon session's variable says the same.
    std::string name = GetEnv("USERNAME");
    if (name.empty())
        name = GetEnv("USER");
    return name;
}

std::string ExecutablePath() { return ModuleFile(nullptr); }

std::string ExecutableDirectory() { return DirectoryPart(ExecutablePath()); }

std::string ModuleDirectory(const void* addressInModule)
{
    HMODULE module = nullptr;
    // The first flag makes the call take the pointer as an address inside the module instead of a
    // name. The second leaves the reference count alone, so there is no handle to release.
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCSTR>(addressInModule), &module))
        return {};
    return DirectoryPart(ModuleFile(module));
}

std::string HomeDirectory() { return GetEnv("USERPROFILE"); }

} // namespace platform
