/*
 * Turns typed or chosen paths into the directories an installation uses. Most of it is text work;
 * only NormaliseAndCreate makes directories, and it rewrites its argument even when it then fails.
 */
#include "installer/install_paths.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/ascii_text.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace setup {

std::string DefaultInstallDirectory() { return platform::HomeDirectory() + "/.local/Tempograf"; }

std::string DefaultExampleDirectory() { return platform::HomeDirectory() + "/Tempograf"; }

std::string NormalisePath(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    // The size check keeps a lone "/" as the root.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

bool NormaliseAndCreate(std::string& path)
{
    path = NormalisePath(path);
    if (path.empty() || path.front() != '/')
        return false;
    // Searching from 1 skips the root: "/a/b" gives "/a", then the whole path once no slash is
    // left.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string level = slash == std::string::npos ? path : path.substr(0, slash);
        // EEXIST is tolerated because another process may make the level in between; a plain file
        // at the path's end still fails the final check.
        if (!platform::DirectoryExists(level) && ::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return platform::DirectoryExists(path);
    }
}

std::string ChosenDirectory(const std::string& selected)
{
    if (!selected.empty() && selected.back() == '/')
        return selected + "Tempograf";
    if (selected.size() >= 9 && platform::AsciiUpperCase(selected.substr(selected.size() - 9)) == "TEMPOGRAF")
        return selected;
    return selected + "/Tempograf";
}

std::string ChooserStartPath(const std::string& path)
{
    std::string p = NormalisePath(path);
    // The slash counts here: "/opt/MyTempograf" gets "/Tempograf" appended, while ChosenDirectory
    // keeps it.
    if (p.size() >= 10 && platform::AsciiUpperCase(p.substr(p.size() - 10)) == "/TEMPOGRAF")
        return p;
    return p + "/Tempograf";
}

std::string ApplicationsDirectory()
{
    const std::string data = platform::GetEnv("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG specification asks.
    if (!data.empty() && data.front() == '/')
        return data + "/applications";
    return platform::HomeDirectory() + "/.local/share/applications";
}

} // namespace setup
