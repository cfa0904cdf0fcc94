// Environment variables, user identity and the program's own location.
#include "platform/environment.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::string DirectoryPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // A file directly under the root keeps the slash: "/init" gives "/", not an empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool PasswdEntry(std::string& name, std::string& home)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit.
    if (size <= 0)
        size = 16384;
    std::vector<char> buf(static_cast<size_t>(size));
    struct passwd pw;
    struct passwd* result = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves result null.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) != 0 || !result)
        return false;
    // The fields of pw point into buf, so they are copied before it goes.
    name = pw.pw_name ? pw.pw_name : "";
    home = pw.pw_dir ? pw.pw_dir : "";
    return true;
}

} // namespace

// The password database goes before the environment here; HomeDirectory asks in the opposite
// order.
std::string UserName()
{
    std::string name, home;
    if (PasswdEntry(name, home) && !name.empty())
        return name;
    name = GetEnv("USER");
    if (name.empty())
        name = GetEnv("LOGNAME");
    return name;
}

std::string ExecutablePath()
{
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the length it returns bounds the string.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string ExecutableDirectory() { return DirectoryPart(ExecutablePath()); }

std::string ModuleDirectory(const void* addressInModule)
{
    Dl_info info;
    if (::dladdr(addressInModule, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    std::string file = info.dli_fname;
    char resolved[PATH_MAX];
    // Resolves links, so a library reached through a link gives the directory of the real file.
    if (::realpath(file.c_str(), resolved))
        file = resolved;
    if (file.find('/') == std::string::npos) // the main program is reported by its bare name
        return ExecutableDirectory();
    return DirectoryPart(file);
}

std::string HomeDirectory()
{
    std::string home = GetEnv("HOME");
    if (!home.empty())
        return home;
    std::string name;
    // The result may be ignored: on failure home is still empty.
    PasswdEntry(name, home);
    return home;
}

} // namespace platform
