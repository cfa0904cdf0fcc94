// Which IDEs are installed, where, and their library paths, from the registry store. An IDE
// counts as installed only when its bin directory holds the navigation package (a file whose
// name starts with "Navlink") that the setup program puts there.
#pragma once

#include <string>
#include <vector>

namespace platform {
class RegistryStore;
}

namespace project {

// RootDir of a full IDE key as a path ('\\' read as '/', no trailing separator); "" when missing.
std::string ReadRootDirectory(const platform::RegistryStore& store, const std::string& fullKey);

// The IDE's root directory (no trailing separator), or "" when the key, the value RootDir or the
// navigation package is missing.
std::string FindIdeRoot(const std::string& version, int group);

// "Search Path" under HKEY_CURRENT_USER\<IDE key>\Library, else under ...\Library\Win32; "".
std::string ReadIdeLibraryPath(const std::string& version, int group);

struct IdeListEntry {
    std::string text; // "Delphi 2010"
    int number;       // IDE number
};

// The installed IDEs in table order; "Delphi 3.0" (number 1) alone when none is installed.
std::vector<IdeListEntry> BuildIdeList();

// The entry selected at start-up: the only one; else the one whose stored number (IDE number + 2)
// is the registry VERSION, overridden by a "/D<n>" text from the command line (a text that is not
// a number gives 0); the first entry when that IDE is not in the list. cmdIdeText is the text to
// examine: the IDE parameter when the command line had one but no mode switch, the project
// path when it had no IDE parameter, empty otherwise (a mode switch leaves VERSION in charge).
std::size_t SelectIdeIndex(const std::vector<IdeListEntry>& list, int registryVersion, const std::string& cmdIdeText);

// SelectIdeIndex with VERSION read from the registry (default 3); the IDE number selected.
int SelectStartupIde(const std::vector<IdeListEntry>& list, const std::string& cmdIdeText);

} // namespace project
