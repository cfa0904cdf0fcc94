/*
 * Copies the matching files of one directory in two passes: names are gathered and sorted first,
 * then copied and recorded one by one.
 */
#include "installer/file_copy.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <vector>

#include "platform/file_system.h"

namespace setup {

namespace fs = std::filesystem;

bool CopyMatchingFiles(SetupRun& run, const std::string& fromDir, const std::string& pattern, const std::string& toDir,
                       int* copied)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fromDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // FNM_PERIOD keeps "*" from matching a name that begins with a dot.
        if (it->is_regular_file(ec) && ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0)
            names.push_back(name);
    }
    // Directory order is unspecified; sorting fixes the order of copies and log records.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string from = fromDir + "/" + name;
        const std::string to = toDir + "/" + name;
        // Through a temporary name: an interrupted install leaves no partial program.
        if (!platform::CopyFileAtomically(from, to))
            return false;
        // Recorded after the copy succeeded, so a failed file gets no record.
        run.createLog.Add(to);
        if (copied)
            ++*copied;
    }
    return true;
}

} // namespace setup
