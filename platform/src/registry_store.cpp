// The registry as a REGEDIT4 text file (see registry_store.h for the rules).
#include "platform/registry_store.h"

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace platform {
namespace {

// data stays in file form, so kinds of value this code does not interpret, such as hex, are
// written back as they were read. Quote and DataText convert between that form and plain text.
struct Value {
    std::string name; // "" for the default value "@"
    bool isDefault = false;
    std::string data; // the text after '=' as written in the file
};

// name is the full path without outer backslashes. Keys form a flat list, and the tree exists only
// through their common prefixes, which IsBelow tests.
struct Key {
    std::string name;
    std::vector<Value> values;
};

struct Store {
    std::vector<Key> keys;
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

// True when `name` lies below `key` ("A\B\C" below "a\b"); `rest` gets the part after "key\".
bool IsBelow(std::string_view name, std::string_view key, std::string_view* rest = nullptr)
{
    // A longer name is not enough: "AB" is not below "A", because the character after the prefix
    // must be a backslash. At least one character must follow it.
    if (name.size() <= key.size() + 1 || name[key.size()] != '\\')
        return false;
    if (!SameName(name.substr(0, key.size()), key))
        return false;
    if (rest)
        *rest = name.substr(key.size() + 1);
    return true;
}

// Brings names to the form that Parse stores, so that comparisons work: "\A\B\" becomes "A\B".
std::string CleanKey(const std::string& key)
{
    std::string k = key;
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    while (!k.empty() && k.front() == '\\')
        k.erase(0, 1);
    return k;
}

// Escaping line breaks keeps each value on one line, which Parse depends on. Unquote reverses
// these four escapes.
std::string Quote(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

// Reads a quoted string starting at s[i] == '"'; i ends after the closing quote.
bool Unquote(std::string_view s, size_t& i, std::string& out)
{
    out.clear();
    ++i;
    while (i < s.size()) {
        const char c = s[i++];
        if (c == '"')
            return true;
        if (c == '\\' && i < s.size()) {
            const char e = s[i++];
            switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: out += '\\'; out += e;
            }
        } else {
            out += c;
        }
    }
    return false;
}

// The value's text: strings unescaped, dword in decimal, other forms as written.
std::string DataText(const std::string& data)
{
    if (!data.empty() && data.front() == '"') {
        size_t i = 0;
        std::string out;
        Unquote(data, i, out);
        return out;
    }
    // The digits are hexadecimal: "dword:0000000a" gives "10". The length check requires something
    // after the six characters of the prefix.
    if (data.size() > 6 && SameName(std::string_view(data).substr(0, 6), "dword:")) {
        const unsigned long v = std::strtoul(data.c_str() + 6, nullptr, 16);
        return std::to_string(static_cast<uint32_t>(v));
    }
    return data;
}

// Parses the store; false with the failing line number when the text is not a store.
bool Parse(const std::string& bytes, Store& store, int& badLine)
{
    // After a failure the store may hold the keys read so far; Load clears it in that case.
    store.keys.clear();
    std::string_view text = bytes;
    // A UTF-8 byte order mark would otherwise make the header comparison fail.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    bool header = false;
    size_t pos = 0;
    int lineNo = 0;
    std::string pending; // a value line continued with a trailing backslash
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        // A last line without LF ends at the end of the text; pos then passes text.size() and the
        // loop stops.
        if (lf == std::string_view::npos)
            lf = text.size();
        std::string_view line = text.substr(pos, lf - pos);
        pos = lf + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Continuations are handled before the checks for blanks, comments and headers, so the
        // next line belongs to the value whatever it looks like.
        if (!pending.empty()) {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            pending += line;
            if (!pending.empty() && pending.back() == '\\') {
                pending.pop_back();
                continue;
            }
            // This is still the value that began the continuation, since no key or value is added
            // while pending is filled.
            store.keys.back().values.back().data = pending;
            pending.clear();
            continue;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == ';')
            continue;
        line.remove_prefix(first);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        // The first line that is neither blank nor a comment must be one of these two headers.
        // Serialize writes the first form in either case.
        if (!header) {
            if (line != "REGEDIT4" && line != "Windows Registry Editor Version 5.00") {
                badLine = lineNo;
                return false;
            }
            header = true;
            continue;
        }
        if (line.front() == '[') {
            // "[]" is too short to name a key, and "[-" marks a key deletion in registry files,
            // which has no meaning in a store.
            if (line.back() != ']' || line.size() < 3 || line[1] == '-') {
                badLine = lineNo;
                return false;
            }
            store.keys.push_back(Key{CleanKey(std::string(line.substr(1, line.size() - 2))), {}});
            continue;
        }
        // A value needs a key above it; the back() calls below rely on this.
        if (store.keys.empty()) {
            badLine = lineNo;
            return false;
        }
        Value v;
        size_t i = 0;
        if (line.front() == '@') {
            v.isDefault = true;
            i = 1;
        } else if (line.front() == '"') {
            // On success i stands just after the closing quote of the name, where the search for
            // '=' goes on.
            if (!Unquote(line, i, v.name)) {
                badLine = lineNo;
                return false;
            }
        } else {
            badLine = lineNo;
            return false;
        }
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] != '=') {
            badLine = lineNo;
            return false;
        }
        ++i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        v.data = std::string(line.substr(i));
        if (!v.data.empty() && v.data.front() == '"') {
            size_t j = 0;
            std::string dummy;
            // The string must close exactly at the end of the line: for "a"b the scan stops at 3
            // while the size is 4, so the line is refused.
            if (!Unquote(v.data, j, dummy) || j != v.data.size()) {
                badLine = lineNo;
                return false;
            }
        } else if (v.data.empty()) {
            badLine = lineNo;
            return false;
        }
        store.keys.back().values.push_back(std::move(v));
        // Only unquoted data continues: "hex:01,\" followed by "  02" becomes "hex:01,02". data is
        // not empty here, so back() and front() are valid.
        if (store.keys.back().values.back().data.back() == '\\' && store.keys.back().values.back().data.front() != '"') {
            pending = store.keys.back().values.back().data;
            pending.pop_back();
        }
    }
    // The text ended in the middle of a continuation; the value keeps what was collected, without
    // the trailing backslash.
    if (!pending.empty())
        store.keys.back().values.back().data = pending;
    // Text with only comments also fails for lack of a header, while an empty or blank file counts
    // as an empty store.
    if (!header && text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        badLine = 1;
        return false;
    }
    return true;
}

// Writes only what Store holds, in its order: comments are not carried over, and a continued value
// comes out on one line.
std::string Serialize(const Store& store)
{
    std::string out = "REGEDIT4\n";
    for (const Key& k : store.keys) {
        out += "\n[" + k.name + "]\n";
        for (const Value& v : k.values)
            out += (v.isDefault ? std::string("@") : Quote(v.name)) + "=" + v.data + "\n";
    }
    return out;
}

// A store that does not parse is reported once per path and process.
void ReportBroken(const std::string& path, int line)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // insert reports whether the path is new, so the test and the marking are one step under
        // the lock, and two threads cannot both report.
        if (!reported.insert(path).second)
            return;
    }
    std::fprintf(stderr,
                 "Tempograf: the registry store %s cannot be read (line %d); its values are "
                 "ignored, and the file is kept as a copy before it is next written\n",
                 path.c_str(), line);
}

// Loads the store; a missing file is empty. `broken` tells a file that exists but does not parse.
bool Load(const std::string& path, Store& store, bool& broken)
{
    broken = false;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        store.keys.clear();
        // False means the file is there but could not be read. Modify then stops, so unreadable
        // data is not replaced by an empty store.
        return !FileExists(path);
    }
    int badLine = 0;
    if (!Parse(bytes, store, badLine)) {
        ReportBroken(path, badLine);
        store.keys.clear();
        // Still a success: readers see an empty store, and Modify makes a copy before it writes.
        broken = true;
    }
    return true;
}

bool MakeDirectories(const std::string& dir)
{
    if (dir.empty() || DirectoryExists(dir))
        return true;
    const std::string parent = DirectoryOf(dir);
    // Parents are created first. The comparison with dir ends the recursion for a path that is its
    // own parent, such as the root.
    if (!parent.empty() && parent != dir && !MakeDirectories(parent))
        return false;
    // EEXIST covers another process creating the directory between the check above and this call.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string BrokenCopyName(const std::string& path)
{
    const LocalTime t = GetLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, ".broken-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string name = path + stamp;
    // The stamp is exact to the second, so a further copy within the same second gets "-2", then
    // "-3".
    for (int n = 2; FileExists(name); ++n)
        name = path + stamp + "-" + std::to_string(n);
    return name;
}

// Runs `change` on the store under the lock and writes the result back.
template <typename Change>
bool Modify(const std::string& storePath, Change change)
{
    // A store that the user keeps as a link (to a dotfiles repository, say) stays a link: its
    // target is what is locked and replaced.
    std::string path;
    // storePath is empty when DefaultRegistryPath finds no home directory. FollowLinks must run
    // before DirectoryOf, because it fills in path.
    if (storePath.empty() || FollowLinks(storePath, path) != 0 || !MakeDirectories(DirectoryOf(path)))
        return false;
    // The lock needs a file of its own: the rename below puts a new file at path, and a lock on
    // the old one would not hold back a process that opens the new one.
    const std::string lockPath = path + ".lock";
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(lockFd);
            return false;
        }
    }
    Store store;
    bool broken = false;
    // Loading happens under the lock, so a change that another process has just written is part of
    // what gets written back.
    bool ok = Load(path, store, broken);
    // If the copy cannot be made, nothing is written and the unparsable file stays as it is.
    if (ok && broken)
        ok = CopyWholeFile(path, BrokenCopyName(path), true);
    // change returns false when there is nothing to write. That is no failure, so deleting a
    // missing value or key still returns true.
    if (ok && change(store)) {
        // Temporary file in the same directory, 0600 from the start, renamed over the store.
        std::string tmpl = path + ".XXXXXX";
        // mkostemp writes the final name into its argument, so it needs a writable buffer with a
        // terminating zero.
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        ok = fd >= 0;
        if (ok) {
            const std::string bytes = Serialize(store);
            ok = ::fchmod(fd, 0600) == 0;
            size_t done = 0;
            while (ok && done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                // write may take only part of the data; done moves on by what was accepted, and
                // the loop sends the rest.
                ok = n > 0;
                if (ok)
                    done += size_t(n);
            }
            // close stands first so that the descriptor is closed after a failed write too, and
            // its own error still prevents the rename.
            ok = ::close(fd) == 0 && ok;
            // Within one directory the rename replaces the store in a single step, so readers,
            // which take no lock, see either the old file or the new one, never a half-written
            // one.
            ok = ok && ::rename(name.data(), path.c_str()) == 0;
            if (!ok)
                ::unlink(name.data());
        }
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return ok;
}

// Returns the first match. The pointer is valid only until store.keys grows or shrinks.
Key* FindKey(Store& store, const std::string& key)
{
    for (Key& k : store.keys) {
        if (SameName(k.name, key))
            return &k;
    }
    return nullptr;
}

bool IsDefaultName(const std::string& name) { return name.empty() || name == "@"; }

Value* FindValue(Key& key, const std::string& name)
{
    for (Value& v : key.values) {
        // The default value is found by its flag, under the name "" or "@"; other names are
        // compared without regard to ASCII case.
        if (IsDefaultName(name) ? v.isDefault : (!v.isDefault && SameName(v.name, name)))
            return &v;
    }
    return nullptr;
}

// The data of one value as the file holds it; false when the store cannot be read or lacks it.
bool StoredData(const std::string& path, const std::string& key, const std::string& name, std::string& data)
{
    Store store;
    bool broken;
    if (!Load(path, store, broken))
        return false;
    Key* k = FindKey(store, CleanKey(key));
    Value* v = k ? FindValue(*k, name) : nullptr;
    if (!v)
        return false;
    data = std::move(v->data);
    return true;
}

} // namespace

// Takes the first source that is set: the program's own variable, the XDG configuration directory,
// then .config in the home directory. Empty means that no place was found.
std::string DefaultRegistryPath()
{
    std::string v = GetEnv("TEMPOGRAF_REGISTRY");
    if (!v.empty())
        return v;
    v = GetEnv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG specification asks; it would make the
    // store depend on the current directory.
    if (!v.empty() && v.front() == '/')
        return v + "/tempograf/registry.reg";
    v = HomeDirectory();
    if (v.empty())
        return {};
    return v + "/.config/tempograf/registry.reg";
}

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

// An empty path_ is resolved at each call, so a change of the environment takes effect on an
// existing object.
std::string RegistryStore::Path() const { return path_.empty() ? DefaultRegistryPath() : path_; }

bool RegistryStore::ReadValue(const std::string& key, const std::string& name, std::string& value) const
{
    std::string data;
    if (!StoredData(Path(), key, name, data))
        return false;
    value = DataText(data);
    return true;
}

bool RegistryStore::WriteValue(const std::string& key, const std::string& name, const std::string& value)
{
    return WriteValues(key, {{name, value}});
}

// Values are stored as quoted strings and written together, in one locked rewrite of the file.
bool RegistryStore::WriteValues(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values)
{
    std::vector<std::pair<std::string, std::string>> data;
    data.reserve(values.size());
    for (const auto& [name, value] : values)
        data.push_back({name, Quote(value)});
    return WriteData(key, data);
}

bool RegistryStore::WriteDwordValue(const std::string& key, const std::string& name, uint32_t value)
{
    char data[32];
    // Eight hexadecimal digits, padded with zeros: 10 is stored as "dword:0000000a", which
    // DataText turns back into "10".
    std::snprintf(data, sizeof data, "dword:%08x", value);
    return WriteData(key, {{name, data}});
}

// Expects data already in file form, quoted or with its type prefix, since it goes after the '='
// unchanged.
bool RegistryStore::WriteData(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values)
{
    const std::string clean = CleanKey(key);
    if (clean.empty())
        return false;
    return Modify(Path(), [&](Store& store) {
        Key* k = FindKey(store, clean);
        if (!k) {
            store.keys.push_back(Key{clean, {}});
            // The pointer is taken after push_back, which may move the keys. It stays valid in the
            // loop, where only k->values grows.
            k = &store.keys.back();
        }
        for (const auto& [name, data] : values) {
            Value* v = FindValue(*k, name);
            if (!v) {
                Value nv;
                nv.isDefault = IsDefaultName(name);
                nv.name = nv.isDefault ? std::string() : name;
                k->values.push_back(std::move(nv));
                v = &k->values.back();
            }
            // An existing value keeps its place and the spelling of its name; its type follows the
            // new data.
            v->data = data;
        }
        return true;
    });
}

bool RegistryStore::IsDwordValue(const std::string& key, const std::string& name) const
{
    std::string data;
    return StoredData(Path(), key, name, data) && data.size() > 6 &&
           SameName(std::string_view(data).substr(0, 6), "dword:");
}

bool RegistryStore::DeleteValue(const std::string& key, const std::string& name)
{
    const std::string clean = CleanKey(key);
    return Modify(Path(), [&](Store& store) {
        Key* k = FindKey(store, clean);
        Value* v = k ? FindValue(*k, name) : nullptr;
        if (!v)
            return false; // nothing to change, nothing to write
        // v points into k->values, so its distance from data() is the index to erase.
        k->values.erase(k->values.begin() + (v - k->values.data()));
        return true;
    });
}

bool RegistryStore::DeleteKey(const std::string& key)
{
    const std::string clean = CleanKey(key);
    if (clean.empty())
        return false;
    return Modify(Path(), [&](Store& store) {
        const size_t before = store.keys.size();
        // Subkeys go with the key: deleting "A" removes "A" and "A\B" but leaves "AB".
        std::erase_if(store.keys, [&](const Key& k) { return SameName(k.name, clean) || IsBelow(k.name, clean); });
        return store.keys.size() != before;
    });
}

bool RegistryStore::KeyExists(const std::string& key) const
{
    Store store;
    bool broken;
    if (!Load(Path(), store, broken))
        return false;
    const std::string clean = CleanKey(key);
    for (const Key& k : store.keys) {
        // A key also exists when only something below it is listed: "[A\B]" alone makes "A" exist.
        if (SameName(k.name, clean) || IsBelow(k.name, clean))
            return true;
    }
    return false;
}

std::vector<std::string> RegistryStore::SubKeys(const std::string& key) const
{
    std::vector<std::string> out;
    Store store;
    bool broken;
    if (!Load(Path(), store, broken))
        return out;
    const std::string clean = CleanKey(key);
    for (const Key& k : store.keys) {
        std::string_view rest;
        if (!IsBelow(k.name, clean, &rest))
            continue;
        // Only the next level is returned: for "A", the key "A\B\C" gives "B", even without an
        // entry for "A\B". Without a further backslash, find returns npos and the whole rest is
        // taken.
        const std::string child(rest.substr(0, rest.find('\\')));
        bool known = false;
        for (const std::string& c : out)
            known = known || SameName(c, child);
        // Several deeper keys can share one child, which is listed once in its first spelling.
        if (!known)
            out.push_back(child);
    }
    return out;
}

std::vector<std::string> RegistryStore::ValueNames(const std::string& key) const
{
    std::vector<std::string> out;
    Store store;
    bool broken;
    if (!Load(Path(), store, broken))
        return out;
    if (Key* k = FindKey(store, CleanKey(key))) {
        // The default value appears as "@", a name that ReadValue and DeleteValue accept for it.
        for (const Value& v : k->values)
            out.push_back(v.isDefault ? std::string("@") : v.name);
    }
    return out;
}

} // namespace platform
