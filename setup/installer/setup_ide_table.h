// The Delphi IDE versions setup registers with: one row per check box of the install page.
// The number is the one the profiler's "/D" parameter and CREATE.LOG use (the profiler's own IDE
// number + 2); the suffix and extension name the link-package file copied into the IDE's bin
// directory.
#pragma once

#include <array>
#include <string>

namespace platform {
class RegistryStore;
}

namespace setup {

struct SetupIde {
    const char* box;     // control name and language key, "D7But"
    const char* caption; // "Delphi 7"
    int number;          // 7
    int group;           // registry group as the profiler's IDE table counts them
    const char* version; // "7.0"
    const char* suffix;  // "70"
    const char* name;    // "7", as the copy-error message names the IDE
    bool assemblies;     // registered under "Known IDE Assemblies" (".dll") instead of packages
};

extern const std::array<SetupIde, 18> SetupIdeTable;

const SetupIde* FindSetupIde(int number);

// "HKEY_CURRENT_USER\Software\Borland\Delphi\7.0": every key setup writes is the user's.
std::string UserIdeKey(const SetupIde& ide);
// The key RootDir is read from (HKEY_LOCAL_MACHINE for the Delphi 5..7 rows).
std::string RootIdeKey(const SetupIde& ide);

// "Navlink70.bpl", "Navlink90.dll".
std::string LinkPackageFile(const SetupIde& ide);

// The IDE's root directory from the registry ('\' read as '/', no trailing '/'); "" when the key
// or RootDir is missing. The path keeps its case: on Linux a changed case is another path.
std::string ReadIdeRoot(const platform::RegistryStore& store, const SetupIde& ide);

// A subdirectory of the root by its Windows name ("Bin", "Lib"), found without regard to case;
// root + "/" + name when there is none.
std::string IdeSubdirectory(const std::string& root, const char* name);

} // namespace setup
