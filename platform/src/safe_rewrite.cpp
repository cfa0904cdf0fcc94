#include "platform/safe_rewrite.h"

#include "platform/file_system.h"

#include "write_all.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

int CloseChecked(int fd, int err)
{
    if (::close(fd) != 0 && err == 0)
        err = errno;
    return err;
}

// Moves a file without ever replacing an existing target. Returns 0 or errno.
int MoveNoReplace(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // File systems without the flag: a hard link fails on an existing target.
    if (::link(from.c_str(), to.c_str()) == 0)
        return ::unlink(from.c_str()) == 0 ? 0 : errno;
    if (errno == EEXIST)
        return EEXIST;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

int MakeBackupCopy(const std::string& path, const std::string& backup)
{
    struct stat probe;
    if (::lstat(backup.c_str(), &probe) == 0)
        return EEXIST;
    std::string bytes;
    switch (ReadRegularFile(path, bytes)) {
    case ReadStatus::Ok:
        break;
    case ReadStatus::Missing:
        return ENOENT;
    case ReadStatus::NotRegular:
        return EINVAL;
    case ReadStatus::Failed:
        return errno != 0 ? errno : EIO;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;

    std::string tmpl = backup + ".tmp-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = ::fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
    // A backup left behind belongs to the file's owner, not to whoever ran the profiler.
    if (err == 0 && ::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0))
        (void)::fchown(fd, st.st_uid, st.st_gid);
    if (err == 0)
        err = WriteAllBytes(fd, bytes);
    if (err == 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        (void)::futimens(fd, times);
    }
    err = CloseChecked(fd, err);
    if (err == 0)
        err = MoveNoReplace(name.data(), backup);
    if (err != 0)
        ::unlink(name.data());
    return err;
}

int OverwriteInPlace(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    struct stat st;
    int err = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (err == 0 && !S_ISREG(st.st_mode))
        err = EINVAL;
    if (err == 0)
        err = WriteAllBytes(fd, bytes);
    if (err == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0)
        err = errno;
    return CloseChecked(fd, err);
}

int RestoreFromBackup(const std::string& path, const std::string& backup)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return errno;
        return MoveNoReplace(backup, path);
    }
    if (!IsRegularFile(path))
        return EINVAL;
    std::string bytes;
    if (ReadRegularFile(backup, bytes) != ReadStatus::Ok)
        return errno != 0 ? errno : EIO;
    FileTime time;
    const bool timed = GetFileTime(backup, time);
    if (const int err = OverwriteInPlace(path, bytes); err != 0)
        return err;
    if (timed)
        SetFileTime(path, time);
    return ::unlink(backup.c_str()) == 0 ? 0 : errno;
}

int CreateNewFile(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int err = WriteAllBytes(fd, bytes);
    err = CloseChecked(fd, err);
    if (err != 0)
        ::unlink(path.c_str());
    return err;
}

} // namespace platform
