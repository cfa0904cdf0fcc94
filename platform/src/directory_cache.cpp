/*
 * Finds files by names whose letter case and slashes may differ from the disk, and keeps the
 * directory listings it reads so that later lookups need not read them again. FindFile walks a
 * name part by part and asks List for each directory on the way. Two maps share the listings, one
 * by path spelling and one by device and inode, so two spellings of a directory see the same
 * entries. A kept listing does not follow the disk by itself: after creating or removing a file,
 * pass its path to Noted, which looks at that entry again.
 */
#include "platform/directory_cache.h"

#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <vector>

namespace platform {

namespace {

enum class Kind : unsigned char { File, Directory, Dangling };

std::string JoinPath(const std::string& dir, const std::string& name)
{
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Listings are kept by the directory as written, without trailing slashes.
std::string DirectoryKey(std::string dir)
{
    // Stops at one character, so that "/" stays "/" while "a//" becomes "a".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir.empty() ? "." : dir;
}

Kind KindOf(const std::string& path)
{
    // stat follows links, so a link to a directory counts as a directory. A failing stat gives
    // Dangling.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Kind::Dangling;
    return S_ISDIR(st.st_mode) ? Kind::Directory : Kind::File;
}

} // namespace

// Both maps hold the same names; Put and Drop change them together, and FindFile relies on that.
struct DirectoryCache::Listing {
    int error = 0; // errno of opening the directory, 0 when it was read
    std::unordered_map<std::string, Kind> exact;
    // Names that differ only in case share a key: "A.txt" and "a.txt" are both under "a.txt", and
    // "A.txt" comes first.
    std::unordered_map<std::string, std::set<std::string>> folded; // in name (byte) order

    void Put(const std::string& name, Kind kind)
    {
        exact[name] = kind;
        folded[FoldNameCase(name)].insert(name);
    }
    void Drop(const std::string& name)
    {
        exact.erase(name);
        auto f = folded.find(FoldNameCase(name));
        if (f != folded.end()) {
            f->second.erase(name);
            // No empty set may stay behind, because FindFile takes the first element of any set it
            // finds.
            if (f->second.empty())
                folded.erase(f);
        }
    }
};

DirectoryCache::DirectoryCache() = default;
DirectoryCache::~DirectoryCache() = default;

// A failed open is kept as well, with its errno, so the same path is not opened again. The
// reference outlives growth of the maps, since they hold pointers to the listings.
const DirectoryCache::Listing& DirectoryCache::List(const std::string& dir)
{
    const std::string key = DirectoryKey(dir);
    if (auto it = byPath_.find(key); it != byPath_.end())
        return *it->second;
    auto listing = std::make_shared<Listing>();
    DIR* d = ::opendir(key.c_str());
    struct stat st {};
    if (!d) {
        listing->error = errno;
    } else if (::fstat(::dirfd(d), &st) == 0) {
        // When the identity is already there, as for "src" after "./src", the new spelling is tied
        // to the listing held and nothing is read.
        auto [known, added] = byId_.emplace(std::make_pair((unsigned long)st.st_dev, (unsigned long)st.st_ino), listing);
        if (!added) {
            ::closedir(d);
            byPath_.emplace(key, known->second);
            return *known->second;
        }
    }
    if (d) {
        ++listingsRead_;
        while (const dirent* e = ::readdir(d)) {
            const std::string entry = e->d_name;
            if (entry == "." || entry == "..")
                continue;
            Kind kind = e->d_type == DT_DIR ? Kind::Directory : Kind::File;
            // Only links and entries of unreported type cost a stat; the others are settled by
            // d_type.
            if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
                kind = KindOf(JoinPath(key, entry));
            listing->Put(entry, kind);
        }
        ::closedir(d);
    }
    return *byPath_.emplace(key, std::move(listing)).first->second;
}

std::string DirectoryCache::FindFile(const std::string& baseDir, const std::string& name)
{
    std::string rel = name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    if (rel.empty())
        return {};
    std::vector<std::string> parts;
    // Empty parts are dropped: "a//b/" gives "a" and "b".
    for (std::size_t pos = 0; pos <= rel.size();) {
        std::size_t next = rel.find('/', pos);
        if (next == std::string::npos)
            next = rel.size();
        if (next > pos)
            parts.push_back(rel.substr(pos, next - pos));
        pos = next + 1;
    }
    std::string current = rel[0] == '/' ? "/" : baseDir.empty() ? "." : baseDir;
    Kind last = Kind::Directory;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // Listings leave these two out, so they go into the path unchecked and the system resolves
        // them.
        if (part == "." || part == "..") {
            current = JoinPath(current, part);
            last = Kind::Directory;
            continue;
        }
        const Listing& listing = List(current);
        // ENOTDIR arises when an earlier part turned out to be a file.
        if (listing.error == ENOENT || listing.error == ENOTDIR)
            return {};
        if (listing.error != 0) {
            // A directory that may be searched but not read (no read permission): only the
            // names themselves can be tried.
            std::string rest;
            for (std::size_t k = i; k < parts.size(); ++k)
                rest = rest.empty() ? parts[k] : rest + "/" + parts[k];
            const std::string found = FindPathCaseInsensitive(current, rest);
            return !found.empty() && FileExists(found) ? found : std::string();
        }
        // An exact name that leads nowhere (a dangling link) gives way to other spellings, as
        // FindPathCaseInsensitive's existence test does.
        if (auto e = listing.exact.find(part); e != listing.exact.end() && e->second != Kind::Dangling) {
            current = JoinPath(current, part);
            last = e->second;
            continue;
        }
        auto f = listing.folded.find(FoldNameCase(part));
        if (f == listing.folded.end())
            return {};
        const std::string& entry = *f->second.begin();
        current = JoinPath(current, entry);
        last = listing.exact.at(entry);
    }
    // A name that ends at a directory, such as "/" or "..", finds nothing.
    return last == Kind::File ? current : std::string();
}

// Returns true only when the entry appeared or vanished in a held listing; a file merely rewritten
// gives false.
bool DirectoryCache::Noted(const std::string& path)
{
    const std::string dir = DirectoryKey(DirectoryOf(path));
    const std::string entry = FileNameOf(path);
    if (entry.empty())
        return false;
    // A directory listed under this spelling is known without a look at the disk; another
    // spelling of a listed one is found by its identity.
    Listing* held = nullptr;
    if (auto known = byPath_.find(dir); known != byPath_.end()) {
        if (known->second->error != 0)
            return false; // not read: nothing held to change
        held = known->second.get();
    } else {
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0)
            return false;
        auto it = byId_.find(std::make_pair((unsigned long)st.st_dev, (unsigned long)st.st_ino));
        if (it == byId_.end())
            return false;
        held = it->second.get();
    }
    Listing& listing = *held;
    const bool before = listing.exact.count(entry) > 0;
    struct stat lst {};
    // lstat, because a dangling link is still an entry, just as readdir reports it.
    const bool now = ::lstat(path.c_str(), &lst) == 0;
    if (now) {
        listing.Put(entry, S_ISLNK(lst.st_mode) ? KindOf(path) : S_ISDIR(lst.st_mode) ? Kind::Directory : Kind::File);
    } else {
        listing.Drop(entry);
    }
    return before != now;
}

} // namespace platform
