/*
 * Turns the identity of a project directory into a mutex name, tries once to acquire that mutex
 * and answers a failure with the message to show.
 */
#include "instrumenter/project_lock.h"

#include <cstdint>
#include <sys/stat.h>

namespace instrumenter {

std::string ProjectLock::Name(const std::string& projectDir)
{
    struct stat st;
    if (::stat(projectDir.c_str(), &st) == 0)
        return "TempografProject-" + std::to_string(uint64_t(st.st_dev)) + "-" + std::to_string(uint64_t(st.st_ino));
    // A directory that is not there has no sources to guard; its name still keys one lock.
    uint64_t hash = 14695981039346656037ull;
    // FNV-1a over the path bytes. Here two spellings of one path give two names, unlike the inode
    // form.
    for (unsigned char c : projectDir)
        hash = (hash ^ c) * 1099511628211ull;
    return "TempografProject-path-" + std::to_string(hash);
}

std::string ProjectLock::Take(const std::string& projectDir, const RunLog& texts)
{
    if (mutex_.TryAcquire(Name(projectDir)))
        return {};
    // Asked after the failed attempt, to tell an unusable directory from a lock that is held.
    const std::string unusable = platform::NamedMutex::UnusableLockDirectory();
    if (!unusable.empty())
        return texts.Text("RunLockDir", "The lock directory is not usable (it must be a directory of your own):") +
               " " + unusable;
    return texts.Text("RunBusy", "Another run is working on this project, try again when it has ended:") + " " +
           projectDir;
}

} // namespace instrumenter
