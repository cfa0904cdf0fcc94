// What the installation copies from the setup directory. Later deliverables (user guides,
// further language files) add a line here; a pattern that matches nothing is skipped.
#pragma once

#include <string>
#include <vector>

namespace setup {

// Patterns copied into the install directory, in this order.
const std::vector<std::string>& InstallFilePatterns();

// The example project: its files, found in the setup directory's subfolder below, copied into
// the example directory's PROFILE-ME folder.
inline constexpr const char* kExampleSourceFolder = "examples/profile-me";
const std::vector<std::string>& ExampleFilePatterns();

inline constexpr const char* kSetupProgram = "setup";

// The Windows runtime's directories (win64/, win32/) beside setup that a build with MinGW-w64
// made, each copied into the same directory of the installation, where the installed profiler
// takes a Windows program's DLLs from. Only the files a run copies beside the testee.
struct RuntimeFolder {
    std::string from; // in the setup directory
    std::string to;   // in the install directory
    std::vector<std::string> files;
};
std::vector<RuntimeFolder> WindowsRuntimeFolders(const std::string& setupDir, const std::string& installDir);

} // namespace setup
