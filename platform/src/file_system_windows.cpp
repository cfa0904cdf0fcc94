// Windows: the file operations the runtime libraries use (reading, writing and copying whole
// files, existence), through the C library, which takes the paths in the system code page.
#include "platform/file_system.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// Needs only a path that can be queried; the type checks below all go through this one call.
bool StatOf(const std::string& path, struct _stat64& st) { return ::_stat64(path.c_str(), &st) == 0; }

// Replaces existing content; binary mode also keeps LF bytes from being written as CR LF.
bool WriteBytes(const std::string& path, std::string_view bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; it also flushes
    // buffered bytes, so a write error may show up only here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

ReadStatus ReadRegularFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    struct _stat64 st;
    // The type is checked before the open, so a directory is reported as NotRegular instead of as
    // a failed open.
    if (!StatOf(path, st))
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    if ((st.st_mode & _S_IFMT) != _S_IFREG)
        return ReadStatus::NotRegular;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return ReadStatus::Failed;
    char buffer[65536];
    size_t n;
    // A return of 0 means end of file or an error, and ferror below tells which. On Failed, bytes
    // may hold the part read so far.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? ReadStatus::Failed : ReadStatus::Ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    return ReadRegularFile(path, bytes) == ReadStatus::Ok;
}

bool IsRegularFile(const std::string& path)
{
    struct _stat64 st;
    return StatOf(path, st) && (st.st_mode & _S_IFMT) == _S_IFREG;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) { return WriteBytes(path, bytes); }

bool CopyWholeFile(const std::string& from, const std::string& to, bool failIfExists)
{
    if (failIfExists && FileExists(to))
        return false;
    std::string bytes;
    // The source is read in full before the target is opened, so a failed read leaves the target
    // untouched.
    return ReadWholeFile(from, bytes) && WriteBytes(to, bytes);
}

bool FileExists(const std::string& path)
{
    struct _stat64 st;
    // Whatever is not a directory counts, so this accepts more than IsRegularFile does.
    return StatOf(path, st) && (st.st_mode & _S_IFMT) != _S_IFDIR;
}

bool DirectoryExists(const std::string& path)
{
    struct _stat64 st;
    return StatOf(path, st) && (st.st_mode & _S_IFMT) == _S_IFDIR;
}

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return {};
    // A separator at the very start is kept as the root: "\a" gives "\", not an empty string.
    if (slash == 0)
        return path.substr(0, 1);
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    // A path that ends in a separator gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace platform
