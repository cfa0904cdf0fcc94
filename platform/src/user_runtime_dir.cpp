/*
 * Picks a per-user directory from the environment or the user id, creates and checks it as
 * owner-only, and maps text to a plain file name.
 */
#include "platform/user_runtime_dir.h"

#include "platform/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::string UserRuntimeDirectory()
{
    const std::string runtime = GetEnv("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/')
        return runtime + "/tempograf";
    return "/tmp/tempograf-" + std::to_string(::getuid());
}

bool PrepareUserRuntimeDirectory(const std::string& dir)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow links, so a symbolic link under this name is refused even when it
    // leads to a directory the user owns.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return false;
    return true;
}

bool IsOwnerOnlyDirectory(const std::string& dir)
{
    struct stat st;
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

std::string SafeFileName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_';
        if (!ok)
            c = '_';
    }
    // ".." becomes "_..", which no longer names the parent directory, and an empty name becomes
    // "_".
    if (safe.empty() || safe[0] == '.')
        safe.insert(safe.begin(), '_');
    return safe;
}

} // namespace platform
