// Path-list rules over a separator character (see path_list.h).
#include "project/path_list.h"

#include "platform/ascii_text.h"
#include "platform/environment.h"
#include "platform/registry_store.h"
#include "common/settings.h"

namespace project {
namespace {

// Control characters count as blanks too, so tabs and line breaks are trimmed. Without the cast,
// bytes above 0x7F would be negative where char is signed and pass as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Goes on behind the inserted text, so matches that form across it stay for another call. `from`
// must not be empty: it would match at every position and the loop would not end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

std::string WithoutTrailingSeparators(std::string dir, char sep)
{
    while (dir.size() > 1 && dir.back() == sep)
        dir.pop_back();
    return dir;
}

// Keeps empty pieces, and an empty list gives one empty piece, so Join restores a ';'-separated
// list exactly.
std::vector<std::string> Split(const std::string& list, char by)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = list.find(by, start);
        out.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += ';';
        out += parts[i];
    }
    return out;
}

std::string NormalizeOnce(std::string s, char sep)
{
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    while (b < s.size() && s[b] == ';')
        ++b;
    s.erase(0, b);
    while (!s.empty() && IsBlank(s.back()))
        s.pop_back();
    size_t pos;
    while ((pos = s.find(";;")) != std::string::npos)
        s.erase(pos, 1);
    while (!s.empty() && s.back() == ';')
        s.pop_back();
    while (!s.empty() && s.back() == sep)
        s.pop_back();
    // One pass takes one separator before each ';': "a//;b" becomes "a/;b", and the repeat in
    // NormalizePathList removes the other.
    ReplaceAll(s, std::string(1, sep) + ";", ";");
    return s;
}

} // namespace

std::vector<std::string> PathListEntries(const std::string& list)
{
    std::vector<std::string> out;
    for (std::string& entry : Split(list, ';')) {
        std::size_t b = 0;
        std::size_t e = entry.size();
        while (b < e && (entry[b] == ' ' || entry[b] == '\t'))
            ++b;
        while (e > b && (entry[e - 1] == ' ' || entry[e - 1] == '\t'))
            --e;
        if (e > b)
            out.push_back(entry.substr(b, e - b));
    }
    return out;
}

std::string NormalizePathList(const std::string& list, char sep)
{
    // The steps once can leave work for themselves ("C:\B\ ;" loses the ";", then the blank,
    // then the separator), so they run until nothing changes.
    std::string s = list;
    // A pass can only shorten the text, so the loop comes to an end.
    for (;;) {
        std::string next = NormalizeOnce(s, sep);
        if (next == s)
            return s;
        s = std::move(next);
    }
}

// Works on the copy p and assigns path only on success. A plain name such as "src" passes through
// unchanged; MakeAbsolute puts the base before it.
bool ResolveRelative(std::string& path, const std::string& projectDir, char sep)
{
    const std::string b = WithoutTrailingSeparators(projectDir, sep);
    const std::string up = std::string("..") + sep;
    const std::string here = std::string(".") + sep;
    if (path.size() < 2) {
        if (path == ".")
            path = b;
        return true;
    }
    if (path == "..") {
        const size_t last = b.rfind(sep);
        if (last == std::string::npos || b.size() == 1)
            return false; // the project directory has no parent to name
        // The parent of a top-level directory is the root itself, so its separator is kept: "/app"
        // gives "/", not "".
        path = b.substr(0, last == 0 ? 1 : last);
        return true;
    }
    std::string p = path;
    if (p.compare(0, up.size(), up) == 0) {
        const size_t last = b.rfind(sep);
        // Only the first ".." is taken from the base here. With the base "/home/me/app", "../../x"
        // becomes "/home/me/../x", and the loop below resolves the rest.
        p = (last == std::string::npos ? b : b.substr(0, last)) + p.substr(2);
    } else if (p.compare(0, here.size(), here) == 0) {
        p = b + p.substr(1);
    }
    // "name\..\" cancels out.
    const std::string marker = std::string(1, sep) + up;
    size_t pos;
    while ((pos = p.find(marker)) != std::string::npos) {
        const size_t nameStart = pos == 0 ? std::string::npos : p.rfind(sep, pos - 1);
        const size_t from = nameStart == std::string::npos ? 0 : nameStart + 1;
        const std::string name = p.substr(from, pos - from);
        if (name.empty() || name == ".." || (name.size() == 2 && name[1] == ':'))
            return false; // above the root: leave the path as it was
        // Erases the name together with the marker behind it: in "/home/me/../x" pos is 8 and from
        // is 6, so six characters go and "/home/x" remains.
        p.erase(from, pos + marker.size() - from);
    }
    if (p.compare(0, up.size(), up) == 0)
        return false;
    // Remaining ".\" (as a whole component) go.
    const std::string dot = std::string(1, sep) + here;
    while ((pos = p.find(dot)) != std::string::npos)
        p.erase(pos + 1, 2);
    if (p.compare(0, here.size(), here) == 0)
        p.erase(0, 2);
    path = p;
    return true;
}

std::string MakeAbsolute(const std::string& path, const std::string& projectDir, char sep)
{
    // A relative entry is taken from the project directory whatever its length ("A" too).
    if (path.empty() || (path.size() >= 2 && (path[1] == ':' || (path[0] == sep && path[1] == sep))))
        return path;
    if (path[0] == sep) {
        // Windows: the project's drive; POSIX: already absolute.
        if (sep == '\\' && projectDir.size() >= 2 && projectDir[1] == ':')
            return projectDir.substr(0, 2) + path;
        return path;
    }
    // The value of a leading macro may itself be an absolute path, so no base is put before it.
    if (path.compare(0, 2, "$(") == 0)
        return path;
    const std::string base = WithoutTrailingSeparators(projectDir, sep);
    // After the trimming only a base that is the root alone still ends in a separator; "/" and "a"
    // give "/a", not "//a".
    if (!base.empty() && base.back() == sep)
        return base + path;
    return base + sep + path;
}

// The entries are changed in a copy, so one that fails returns the list as it came, including
// entries already resolved. "src/../lib" is first shortened to "lib" and then gets the project
// directory. Empty entries stay empty and keep their place.
std::string ResolvePathList(const std::string& list, const std::string& projectDir, char sep)
{
    std::vector<std::string> entries = Split(list, ';');
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string& e = entries[i];
        if (i > 0) {
            size_t b = 0;
            while (b < e.size() && e[b] == ' ')
                ++b;
            e.erase(0, b);
        }
        if (!ResolveRelative(e, projectDir, sep))
            return list;
        e = MakeAbsolute(e, projectDir, sep);
    }
    return Join(entries);
}

std::string ExpandEnvMacros(const std::string& path, const MacroSources& sources)
{
    std::string s = path;
    // A value may itself hold "$(", which the next pass expands; the bound stops a variable
    // that names itself.
    for (int replaced = 0; replaced < 64; ++replaced) {
        // Searching from the start each time finds a macro that the last value brought in.
        const size_t start = s.find("$(");
        if (start == std::string::npos)
            break;
        const size_t close = s.find(')', start + 2);
        if (close == std::string::npos)
            break;
        const std::string name = s.substr(start + 2, close - start - 2);
        std::string value = sources.environment ? sources.environment(name) : platform::GetEnv(name.c_str());
        if (value.empty() && sources.ideVariable)
            value = sources.ideVariable(name);
        // The test comes before the trimming, so a value of blanks alone counts as defined and
        // expands to nothing.
        if (!value.empty()) {
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
        } else {
            if (sources.undefined)
                sources.undefined(name);
            // "!(" does not match the search for "$(", so an undefined name is reported once for
            // each occurrence and the loop moves on to the next macro.
            value = "!(" + name + ")";
        }
        s.replace(start, close + 1 - start, value);
    }
    return s;
}

std::function<std::string(const std::string&)> IdeVariableReader(const std::string& ideEnvKey)
{
    if (ideEnvKey.empty())
        return {};
    // The reader is called after this function has returned, so it captures its own copy of the
    // key.
    const std::string key = "HKEY_CURRENT_USER\\" + ideEnvKey;
    return [key](const std::string& name) {
        std::string value;
        platform::RegistryStore(common::RegistryPath()).ReadValue(key, name, value);
        return value;
    };
}

// Deletes from the match onward, so the ';' before the entry stays and separates its neighbours:
// "a;$(BDS)/lib;b" without "$(BDS)/" becomes "a;b". An empty item removes nothing.
std::string RemovePathEntries(const std::string& list, const std::string& item)
{
    std::string s = list;
    if (item.empty())
        return s;
    size_t pos;
    while ((pos = platform::FindNoCase(s, item)) != std::string::npos) {
        const size_t semi = s.find(';', pos);
        s.erase(pos, semi == std::string::npos ? std::string::npos : semi + 1 - pos);
    }
    return s;
}

std::string RemoveSubstIdeDirs(const std::string& list, const std::string& ideRootDir,
                               const std::function<std::string(char)>& driveTarget)
{
    std::vector<std::string> kept;
    bool dropped = false;
    const std::string root = platform::AsciiUpperCase(ideRootDir);
    for (const std::string& entry : Split(list, ';')) {
        if (entry.empty())
            continue;
        // With an empty root the folder names alone would be searched for, and the user's own
        // "\SOURCE" directories would match.
        if (entry.size() >= 2 && entry[1] == ':' && driveTarget && !root.empty()) {
            std::string target = driveTarget(entry[0]);
            if (!target.empty() && target.compare(0, 8, "\\Device\\") != 0) {
                if (target.compare(0, 4, "\\??\\") == 0)
                    target.erase(0, 4);
                const std::string real = platform::AsciiUpperCase(target + entry.substr(2));
                bool ide = false;
                for (const char* sub : {"\\SOURCE", "\\OCX", "\\OBJREPOS", "\\LIB"})
                    ide = ide || real.find(root + sub) != std::string::npos;
                if (ide) {
                    dropped = true;
                    continue;
                }
            }
        }
        kept.push_back(entry);
    }
    // kept lacks the empty entries skipped above, so joining it would alter a list from which
    // nothing was dropped.
    return dropped ? Join(kept) : list;
}

} // namespace project
