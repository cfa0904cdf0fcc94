// The Pascal files of a source tree (Free Pascal's own sources by default), for the whole-tree
// check and the scanner benchmark.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace scanner_bench {

// The first directory below /usr/share/fpcsrc (Debian's fpc-source), or "".
inline std::string DefaultFpcSourceTree()
{
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/fpcsrc", ec)) {
        if (e.is_directory(ec))
            return e.path().string();
    }
    return {};
}

// Every .pas, .pp and .inc file below root, sorted.
inline std::vector<std::string> PascalFiles(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string ext = it->path().extension().string();
        if (ext == ".pas" || ext == ".pp" || ext == ".inc")
            files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace scanner_bench
