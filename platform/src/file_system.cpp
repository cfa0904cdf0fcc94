// POSIX file operations with plain bool results.
#include "platform/file_system.h"
#include "platform/safe_rewrite.h"

#include "write_all.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

bool WriteAll(int fd, std::string_view bytes) { return WriteAllBytes(fd, bytes) == 0; }

// Follows links, so a dangling link does not exist here.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

// ASCII and Latin-1 (U+00C0..U+00DE) letters folded to lower case, byte string in UTF-8.
std::string FoldNameCase(const std::string& s)
{
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = uint8_t(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = char(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto d = uint8_t(out[i + 1]);
            // É is C3 89 and becomes C3 A9. 0x97 is left out because adding 0x20 would turn × into
            // ÷.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) // À..Þ except ×
                out[i + 1] = char(d + 0x20);
            // The second byte belongs to this letter and is passed over; the length of the string
            // never changes.
            ++i;
        }
    }
    return out;
}

// On Failed, errno is that of the call that failed, kept across close, and bytes holds whatever
// was read until then.
ReadStatus ReadRegularFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type is checked before any read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return ReadStatus::Failed;
    }
    // A directory can be opened for reading too, so it is turned away here.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::NotRegular;
    }
    // Read straight into the string, sized for the file as it is now and grown when it grows
    // meanwhile; the read that returns 0 ends it.
    std::size_t used = 0;
    // The extra byte leaves room for the read that reports the end: a file of 100 bytes gets 101,
    // is read in full, and the next read returns 0 without growing the buffer. Files that report
    // size 0 may still have content, as in /proc, and start with 65536.
    bytes.resize(st.st_size > 0 ? std::size_t(st.st_size) + 1 : 65536);
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            bytes.resize(used);
            errno = error;
            return ReadStatus::Failed;
        }
        if (n == 0)
            break;
        used += std::size_t(n);
    }
    bytes.resize(used);
    ::close(fd);
    return ReadStatus::Ok;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsRegularFile(const std::string& path, bool& writeProtected)
{
    struct stat st;
    const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Looks only at the owner's write bit, not at whether this process may write. The flag is
    // false when the path is no regular file.
    writeProtected = regular && (st.st_mode & S_IWUSR) == 0;
    return regular;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    return ReadRegularFile(path, bytes) == ReadStatus::Ok;
}

// Truncates the file in place, so a failure can leave it partly written. ReplaceFileAtomically is
// the call that replaces it as a whole.
bool WriteWholeFile(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool ok = WriteAll(fd, bytes);
    // close stands first so that it runs even after a failed write, and its own error counts as
    // well.
    return ::close(fd) == 0 && ok;
}

namespace {

// Writes bytes with the given mode (and modification time) to a temporary file in path's
// directory and renames it over path; the temporary goes again on any failure.
bool WriteThroughTemporary(const std::string& path, std::string_view bytes, mode_t mode, const struct timespec* mtime)
{
    // The temporary lies beside path because rename works only within one file system.
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp creates the file with mode 0600; fchmod then sets the exact mode, which the umask
    // does not reduce.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
    if (ok && mtime) {
        // Set after the writing, which would otherwise move the modification time again. The
        // access time is left as it is.
        const struct timespec times[2] = {{0, UTIME_OMIT}, *mtime};
        ok = ::futimens(fd, times) == 0;
    }
    // Closed before the rename, so that an error reported only at close still leaves the old file
    // in place.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(name.data(), path.c_str()) == 0;
    if (!ok)
        ::unlink(name.data());
    return ok;
}

} // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes)
{
    return ReplaceWholeFile(path, bytes) == 0;
}

// The copy takes over the permission bits and the modification time; CopyWholeFile takes over only
// the bits.
bool CopyFileAtomically(const std::string& from, const std::string& to)
{
    std::string bytes;
    struct stat st;
    if (::stat(from.c_str(), &st) != 0 || !ReadWholeFile(from, bytes))
        return false;
    return WriteThroughTemporary(to, bytes, st.st_mode & 07777, &st.st_mtim);
}

// Returns 0 or an errno value. On 0, target is the first path in the chain that is not a link, and
// it need not exist. Only the last component is followed.
int FollowLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer);
        if (n < 0)
            return errno;
        // A completely filled buffer may hold a cut-off link.
        if (size_t(n) >= sizeof buffer)
            return ENAMETOOLONG;
        const std::string link(buffer, size_t(n));
        const std::string dir = DirectoryOf(target);
        // A relative link counts from the directory of the link: "a/l" pointing to "f" gives
        // "a/f".
        target = link.front() == '/' || dir.empty() ? link : dir + "/" + link;
    }
    // Forty links in a row are taken for a loop.
    return ELOOP;
}

bool CopyWholeFile(const std::string& from, const std::string& to, bool failIfExists)
{
    if (failIfExists && Exists(to))
        return false;
    std::string bytes;
    struct stat st;
    if (::stat(from.c_str(), &st) != 0 || !ReadWholeFile(from, bytes))
        return false;
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes);
    // A new file stays at 0600 until its content is written and only then gets the source's mode.
    ok = ::fchmod(fd, st.st_mode & 07777) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// Anything but a directory counts, devices and pipes too; IsRegularFile is narrower.
bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool GetFileTime(const std::string& path, FileTime& time)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    time.seconds = int64_t(st.st_mtim.tv_sec);
    time.nanoseconds = int32_t(st.st_mtim.tv_nsec);
    return true;
}

bool SetFileTime(const std::string& path, const FileTime& time)
{
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = time_t(time.seconds);
    ts[1].tv_nsec = time.nanoseconds;
    return ::utimensat(AT_FDCWD, path.c_str(), ts, 0) == 0;
}

FileTime AddSeconds(FileTime time, int64_t seconds)
{
    time.seconds += seconds;
    return time;
}

bool IsWriteProtected(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool SetWriteProtected(const std::string& path, bool protect)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    // Only the owner's bit changes: unprotecting 0444 gives 0644.
    mode = protect ? (mode & ~mode_t(S_IWUSR)) : (mode | S_IWUSR);
    return ::chmod(path.c_str(), mode) == 0;
}

// Each part is first tried as written, and a directory is read only when that fails. Unlike
// DirectoryCache::FindFile, this keeps nothing between calls and also returns directories.
std::string FindPathCaseInsensitive(const std::string& baseDir, const std::string& name)
{
    std::string rel = name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    if (rel.empty())
        return {};
    std::string current;
    if (rel[0] == '/')
        current = "/";
    else
        current = baseDir.empty() ? "." : baseDir;

    size_t pos = 0;
    while (pos < rel.size()) {
        size_t next = rel.find('/', pos);
        if (next == std::string::npos)
            next = rel.size();
        const std::string part = rel.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty())
            continue;
        const std::string joined = current.empty() || current.back() == '/' ? current + part : current + "/" + part;
        if (part == "." || part == ".." || Exists(joined)) {
            current = joined;
            continue;
        }
        DIR* dir = ::opendir(current.c_str());
        if (!dir)
            return {};
        const std::string want = FoldNameCase(part);
        std::vector<std::string> matches;
        while (const dirent* e = ::readdir(dir)) {
            const std::string entry = e->d_name;
            if (entry != "." && entry != ".." && FoldNameCase(entry) == want)
                matches.push_back(entry);
        }
        ::closedir(dir);
        if (matches.empty())
            return {};
        // readdir has no fixed order. Sorting makes the choice among several spellings repeatable,
        // and the same as the first of the cache's folded set.
        std::sort(matches.begin(), matches.end());
        current = current.back() == '/' ? current + matches.front() : current + "/" + matches.front();
    }
    // Parts "." and ".." were added without a test, so the whole path is checked once more.
    return Exists(current) ? current : std::string();
}

bool FreeDiskSpace(const std::string& path, uint64_t& bytes)
{
    struct statvfs sv;
    if (::statvfs(path.c_str(), &sv) != 0)
        return false;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes.
    bytes = uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
    return true;
}

// "a/b" gives "a", "/a" gives "/", and a bare name gives an empty string, which DirectoryKey reads
// as the current directory.
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A path that ends in a slash has an empty file name, which Noted turns away.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace platform
