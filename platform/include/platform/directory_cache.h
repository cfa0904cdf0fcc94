// File lookups without regard to case from directory listings read once: the instrumentation run
// looks for thousands of include names (many of them for other platforms, existing nowhere) in
// every directory of a long search path, and FindPathCaseInsensitive reads a directory again for
// each name it does not find there.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform {

// The answers are FindPathCaseInsensitive's, taken from listings kept as they were when first
// read. That holds only while nobody else adds or removes names in those directories: the owner
// keeps a cache for one task that does not expect others to change its directories meanwhile, and
// reports each of its own creations and removals with Noted.
class DirectoryCache {
public:
    DirectoryCache();
    ~DirectoryCache();
    DirectoryCache(const DirectoryCache&) = delete;
    DirectoryCache& operator=(const DirectoryCache&) = delete;

    // The file (anything but a directory, symbolic links followed) that name names, '\' read as
    // '/', relative names from baseDir ("." when empty); each component matched exactly first,
    // then without regard to case (the first of several matches in name order). "" when there is
    // none: FindPathCaseInsensitive followed by FileExists.
    std::string FindFile(const std::string& baseDir, const std::string& name);

    // path has been created, replaced or removed by the owner: a listing of its directory that is
    // held (under any spelling of the directory) takes the entry as it is now. True when that
    // changed whether the name exists in a held listing.
    bool Noted(const std::string& path);

    // Listings read so far (for tests and figures).
    int ListingsRead() const { return listingsRead_; }

private:
    struct Listing;
    const Listing& List(const std::string& dir);

    std::unordered_map<std::string, std::shared_ptr<Listing>> byPath_;
    // The same directory under another spelling ("a/b/../c", a link) shares its listing.
    struct IdHash {
        std::size_t operator()(const std::pair<unsigned long, unsigned long>& id) const
        {
            return std::hash<unsigned long>()(id.first) * 31 + std::hash<unsigned long>()(id.second);
        }
    };
    std::unordered_map<std::pair<unsigned long, unsigned long>, std::shared_ptr<Listing>, IdHash> byId_;
    int listingsRead_ = 0;
};

} // namespace platform
