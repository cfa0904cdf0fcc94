// Named mutexes as flock'ed lock files (see named_mutex.h).
#include "platform/named_mutex.h"

#include "platform/clock.h"
#include "platform/user_runtime_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

std::string LockDirectory() { return UserRuntimeDirectory(); }

int OpenLockFile(const std::string& name, bool create)
{
    const std::string path = NamedMutex::LockFilePath(name);
    if (!PrepareUserRuntimeDirectory(LockDirectory()))
        return -1;
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    if (create)
        flags |= O_CREAT;
    return ::open(path.c_str(), flags, 0600);
}

bool TryLock(int fd, int op)
{
    for (;;) {
        if (::flock(fd, op | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

std::string NamedMutex::LockFilePath(const std::string& name)
{
    return LockDirectory() + "/" + SafeFileName(name) + ".lock";
}

bool NamedMutex::TryAcquire(const std::string& name)
{
    Release();
    const int fd = OpenLockFile(name, true);
    if (fd < 0)
        return false;
    // Exists() probes with a shared lock for a moment; a second and third try a millisecond
    // later keep such a probe from looking like a holder.
    bool locked = TryLock(fd, LOCK_EX);
    for (int attempt = 0; !locked && attempt < 2; ++attempt) {
        SleepMs(1);
        locked = TryLock(fd, LOCK_EX);
    }
    if (!locked) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::string NamedMutex::UnusableLockDirectory()
{
    const std::string dir = LockDirectory();
    return PrepareUserRuntimeDirectory(dir) ? std::string() : dir;
}

void NamedMutex::Release()
{
    if (fd_ >= 0) {
        // The file stays: deleting it would race with a process that has just opened it.
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

bool NamedMutex::Exists(const std::string& name)
{
    const int fd = OpenLockFile(name, false);
    if (fd < 0)
        return false; // never created: nobody holds it
    const bool free = TryLock(fd, LOCK_SH);
    ::close(fd); // also drops the shared lock just taken
    return !free;
}

} // namespace platform
