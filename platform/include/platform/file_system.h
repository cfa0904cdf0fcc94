// File operations that the profiler needs beyond <filesystem>, with plain results: bool for
// success, no exceptions. Paths are UTF-8 byte strings with '/' separators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Reads a file that must be a regular file (symbolic links followed). A FIFO, device or
// directory is never opened in a way that could block or read without end. After Failed, errno
// tells why.
enum class ReadStatus { Ok, Missing, NotRegular, Failed };
ReadStatus ReadRegularFile(const std::string& path, std::string& bytes);
// Why a read failed, for a message that names the file ("the file does not exist"); call it
// right after the read, while errno still tells.
std::string ReadFailureText(ReadStatus status);
// ReadRegularFile without the reason: false for anything but a readable regular file.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// True when path (symbolic links followed) is a regular file.
bool IsRegularFile(const std::string& path);
// The same, and from the same look whether it is write-protected (IsWriteProtected).
bool IsRegularFile(const std::string& path, bool& writeProtected);
// Creates or truncates the file (mode 0666 minus umask for a new file).
bool WriteWholeFile(const std::string& path, std::string_view bytes);
// ReplaceWholeFile (safe_rewrite.h) as a yes or no: the whole new text at once, a link kept a
// link, the file's permission bits, owner and group kept.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);
// The file that a write through path should replace so that a symbolic link stays a link: the
// final target of a chain of links (also when it does not exist yet), else path itself. 0 or an
// errno value (ELOOP for a chain that does not end).
int FollowLinks(const std::string& path, std::string& target);
// Copies contents and permission bits; false when `to` exists and failIfExists is set.
bool CopyWholeFile(const std::string& from, const std::string& to, bool failIfExists = false);
// Copies contents, permission bits and modification time into a temporary file beside `to` and
// renames it over `to`: whoever looks at `to` finds the old file or the whole new one, never a
// part, also when the copy fails or the process dies (a killed copy leaves only its temporary).
bool CopyFileAtomically(const std::string& from, const std::string& to);

bool FileExists(const std::string& path); // anything that is not a directory
bool DirectoryExists(const std::string& path);

// Last modification time with its nanoseconds.
struct FileTime {
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};
bool GetFileTime(const std::string& path, FileTime& time);
bool SetFileTime(const std::string& path, const FileTime& time); // leaves the access time alone
// Adds (or with a negative value subtracts) whole seconds.
FileTime AddSeconds(FileTime time, int64_t seconds);

// Write protection is the owner's write bit.
bool IsWriteProtected(const std::string& path);
bool SetWriteProtected(const std::string& path, bool protect);

// Finds a file or directory named in a source or option file: '\' is read as '/'; a relative
// name is taken from baseDir. Each component is matched exactly first, then without regard to
// case (ASCII and Latin-1 letters; the first of several matches in name order). Returns the path
// as it exists on disk, or "" when there is none.
std::string FindPathCaseInsensitive(const std::string& baseDir, const std::string& name);
// The name as FindPathCaseInsensitive compares it: ASCII and Latin-1 letters in lower case.
std::string FoldNameCase(const std::string& name);

// Free bytes for an unprivileged user on the file system holding path (statvfs).
bool FreeDiskSpace(const std::string& path, uint64_t& bytes);

// Directory part and name part of a path ("/a/b.pas" -> "/a", "b.pas"; "b.pas" -> "", "b.pas").
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);

} // namespace platform
