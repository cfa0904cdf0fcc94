// Windows: the whole-file replacement that the runtime's INI writes use (Steuerlib's window
// position in profile.ini). The new text goes to a temporary file beside the file and is moved
// over it in one step, so that a reader finds the old text or the new one.
#include "platform/safe_rewrite.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace platform {

int ReplaceWholeFile(const std::string& path, std::string_view bytes)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return EINVAL;
    const std::string temporary = path + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                  std::to_string(::GetCurrentThreadId());
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return errno ? errno : EIO;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok && ::MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 0;
    std::remove(temporary.c_str());
    return EIO;
}

} // namespace platform
