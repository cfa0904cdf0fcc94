/*
 * Finds installed IDEs through the registry store and picks the one to start with. A registry key
 * leads to a root directory, which counts only if its bin directory passes the package check;
 * BuildIdeList runs that test over IdeTable, and SelectIdeIndex then chooses a row of the
 * resulting list. Each lookup opens its own RegistryStore, so no state is kept between calls.
 */
#include "project/ide_install.h"

#include <cctype>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "project/ide_table.h"
#include "common/settings.h"

namespace project {

namespace fs = std::filesystem;

namespace {

// forceCurrentUser puts even a machine-wide group under HKEY_CURRENT_USER; ReadIdeLibraryPath
// needs that, while FindIdeRoot follows the group.
std::string FullIdeKey(const std::string& version, int group, bool forceCurrentUser)
{
    const bool machine = IdeKeyIsMachineWide(group) && !forceCurrentUser;
    return std::string(machine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") + IdeRegistryKey(group, version);
}

bool HasNavigationPackage(const std::string& root)
{
    const std::string bin = platform::FindPathCaseInsensitive(root, "bin");
    if (bin.empty() || !platform::DirectoryExists(bin))
        return false;
    std::error_code ec;
    // The error_code overloads keep an unreadable directory from throwing; an error ends the loop
    // and the package counts as absent.
    for (fs::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= 7 && strncasecmp(name.c_str(), "Navlink", 7) == 0 && !it->is_directory(ec))
            return true;
    }
    return false;
}

} // namespace

std::string ReadRootDirectory(const platform::RegistryStore& store, const std::string& fullKey)
{
    std::string root;
    if (!store.ReadValue(fullKey, "RootDir", root))
        return {};
    for (char& c : root) {
        if (c == '\\')
            c = '/';
    }
    // Stopping at one character keeps a root of "/" intact, while "C:\Delphi7\" ends up as
    // "C:/Delphi7".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::string FindIdeRoot(const std::string& version, int group)
{
    platform::RegistryStore store(common::RegistryPath());
    std::string root = ReadRootDirectory(store, FullIdeKey(version, group, false));
    if (root.empty() || !HasNavigationPackage(root))
        return {};
    return root;
}

std::string ReadIdeLibraryPath(const std::string& version, int group)
{
    platform::RegistryStore store(common::RegistryPath());
    const std::string key = FullIdeKey(version, group, true) + "\\Library";
    std::string path;
    if (store.ReadValue(key, "Search Path", path) && !path.empty())
        return path;
    // An empty value also leads here, not just a missing one, so an empty Search Path does not
    // hide the Win32 one.
    path.clear();
    if (!store.ReadValue(key + "\\Win32", "Search Path", path))
        return {};
    return path;
}

std::vector<IdeListEntry> BuildIdeList()
{
    std::vector<IdeListEntry> list;
    for (const IdeInfo& ide : IdeTable) {
        if (!FindIdeRoot(ide.version, ide.group).empty())
            list.push_back({ide.listText, ide.number});
    }
    // Keeps the list from ever being empty, so callers can index its first entry.
    if (list.empty())
        list.push_back({IdeTable[0].listText, IdeTable[0].number});
    return list;
}

std::size_t SelectIdeIndex(const std::vector<IdeListEntry>& list, int registryVersion, const std::string& cmdIdeText)
{
    // An empty list gives 0 as well, so the caller must rule it out before indexing.
    if (list.size() <= 1)
        return 0;
    int n = registryVersion;
    // A Linux project path may begin with "/D" too ("/Data/App.dpr"): a text with a further '/' is
    // a path, not an IDE parameter.
    if (cmdIdeText.size() >= 2 && cmdIdeText[0] == '/' && cmdIdeText[1] == 'D' &&
        cmdIdeText.find('/', 1) == std::string::npos) {
        // The rest must be a number; anything else selects nothing (0).
        const std::string rest = cmdIdeText.substr(2);
        std::size_t i = 0;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-'))
            ++i;
        bool number = i < rest.size();
        for (std::size_t k = i; k < rest.size(); ++k)
            number = number && std::isdigit(static_cast<unsigned char>(rest[k]));
        // At most nine digits reach stoi, so the value fits an int and it cannot throw. "/D7"
        // gives 7, "/D" and "/Data" give 0.
        n = number && rest.size() - i < 10 ? std::stoi(rest) : 0;
    }
    // Stored 7 looks for IDE number 5. A stored 0 looks for -2, which no table row has, so the
    // first entry is taken.
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (list[k].number == n - 2)
            return k;
    }
    return 0;
}

int SelectStartupIde(const std::vector<IdeListEntry>& list, const std::string& cmdIdeText)
{
    // SelectIdeIndex returns 0 for an empty list too, and indexing with it would read past the
    // end.
    if (list.empty())
        return kDefaultIdeNumber;
    return list[SelectIdeIndex(list, common::ReadRegInt("VERSION", 3), cmdIdeText)].number;
}

} // namespace project
