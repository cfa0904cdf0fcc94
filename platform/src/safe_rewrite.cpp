#include "platform/safe_rewrite.h"

#include "platform/file_system.h"

#include "write_all.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Creates "<target>.tmp-" + six random characters exclusively (the pattern that recovery knows
// as an unfinished copy). The kernel takes the umask off `mode`. The descriptor, or -1 (errno).
int CreateTemporary(const std::string& target, mode_t mode, std::string& name)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return -1;
        name = target + ".tmp-";
        for (unsigned char r : random)
            name += kLetters[r % (sizeof kLetters - 1)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// A new temporary file beside target holding bytes. With `like` it gets like's permission bits,
// owner and group (ownerKept false when this process may not give them) and, with `time`, that
// modification time; without, the mode of a new file. 0 or errno; on failure nothing is left.
int WriteTemporary(const std::string& target, const struct stat* like, const struct timespec* time,
                   std::string_view bytes, std::string& name, bool& ownerKept)
{
    const int fd = CreateTemporary(target, like ? 0600 : 0666, name);
    if (fd < 0)
        return errno;
    ownerKept = true;
    int err = 0;
    if (like) {
        struct stat own;
        if (::fstat(fd, &own) == 0 && (own.st_uid != like->st_uid || own.st_gid != like->st_gid))
            ownerKept = ::fchown(fd, like->st_uid, like->st_gid) == 0;
        // After the owner: a change of owner clears the set-id bits.
        err = ::fchmod(fd, like->st_mode & 07777) == 0 ? 0 : errno;
    }
    if (err == 0)
        err = WriteAllBytes(fd, bytes);
    if (err == 0 && time) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, *time};
        (void)::futimens(fd, times);
    }
    err = CloseChecked(fd, err);
    if (err != 0)
        ::unlink(name.c_str());
    return err;
}

// The file a path names once its symbolic links are followed (the path itself when it is none);
// a dangling link gives the name it points to. ELOOP after 40 links.

} // namespace

int MakeBackupCopy(const std::string& path, const std::string& backup)
{
    struct stat probe;
    if (::lstat(backup.c_str(), &probe) == 0)
        return EEXIST;
    std::string bytes;
    switch (ReadRegularFile(path, bytes)) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: return ENOENT;
    case ReadStatus::NotRegular: return EINVAL;
    case ReadStatus::Failed: return errno != 0 ? errno : EIO;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;

    // A backup left behind belongs to the file's owner, not to whoever ran the profiler.
    std::string name;
    bool ownerKept = true;
    int err = WriteTemporary(backup, &st, &st.st_mtim, bytes, name, ownerKept);
    if (err == 0) {
        err = MoveNoReplace(name, backup);
        if (err != 0)
            ::unlink(name.c_str());
    }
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

int ReplaceWholeFile(const std::string& path, std::string_view bytes)
{
    std::string target;
    if (const int err = FollowLinks(path, target); err != 0)
        return err;
    struct stat st;
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists && !S_ISREG(st.st_mode))
        return EINVAL;
    // A rename would leave the other hard links with the old text.
    if (exists && st.st_nlink > 1)
        return OverwriteInPlace(target, bytes);
    std::string name;
    bool ownerKept = true;
    const int err = WriteTemporary(target, exists ? &st : nullptr, nullptr, bytes, name, ownerKept);
    if (err == EACCES && exists)
        return OverwriteInPlace(target, bytes); // a file we may write in a directory we may not
    if (err != 0)
        return err;
    if (!ownerKept) {
        ::unlink(name.c_str());
        return OverwriteInPlace(target, bytes);
    }
    if (::rename(name.c_str(), target.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(name.c_str());
        return renameErr;
    }
    return 0;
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
